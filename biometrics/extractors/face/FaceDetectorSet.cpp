/*
 * Chooses how many rotated face detectors a roll range needs, which scales they scan, and replaces
 * a face block's detectors to match. A rebuild prepares the complete new set aside and swaps it in
 * after the last step that can fail, so an error leaves the block with its old detectors and
 * settings. The block owns the array and the classifiers in it.
 */
#include "biometrics/extractors/face/FaceDetectorSet.h"

#include "biometrics/extractors/face/FaceClassifiers.h"
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "data/face_cascades/FaceClassifierTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr YInt32 singleDetectorDeviation = 15;
constexpr YInt32 firstTurnedDeviation = 16;
constexpr YInt32 deviationPerDetectorPair = 30;
constexpr YInt32 mostDetectorPairs = 4;

// A detector array being built: frees what it holds unless released.
class DetectorArray {
public:
    ~DetectorArray()
    {
        for (YInt32 i = 0; i < count_; ++i) CascadeClassifierFree(items_[i]);
        YMemFree(items_);
    }

    YResult allocate(YInt32 count)
    {
        void* block = nullptr;
        // Zeroed so that slots not yet filled hold null rather than garbage if building stops
        // halfway and the destructor walks the array.
        Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(CascadeClassifier*) * static_cast<size_t>(count), &block));
        items_ = static_cast<CascadeClassifier**>(block);
        count_ = count;
        return Y_OK;
    }

    // Returns the slot itself, so a creation routine can write its pointer straight into the
    // array.
    CascadeClassifier*& operator[](YInt32 i) { return items_[i]; }

    CascadeClassifier** release()
    {
        CascadeClassifier** items = items_;
        items_ = nullptr;
        // With the count at 0 the destructor frees none of the classifiers handed over.
        count_ = 0;
        return items;
    }

private:
    CascadeClassifier** items_ = nullptr;
    YInt32 count_ = 0;
};

} // namespace

FaceDetectorSettings FaceDetectorSettingsOf(const FaceBlock& block)
{
    return {block.MinIod, block.MaxIod, block.MaxRollAngleDeviation, block.ImageRatioStep};
}

YInt32 FaceDetectorCount(YInt32 maxRollAngleDeviation)
{
    // Up to 15 degrees one detector is enough. Then 16 to 45 gives 3, 46 to 75 gives 5, and so on
    // up to 11 for 136 to 165; from 166 the whole table is used.
    if (maxRollAngleDeviation <= singleDetectorDeviation) return 1;
    const YInt32 pairs = (maxRollAngleDeviation - firstTurnedDeviation) / deviationPerDetectorPair;
    return pairs > mostDetectorPairs ? faceClassifierRowCount : 2 * pairs + 3;
}

FaceScaleRange FaceDetectorScaleRange(YUInt32 windowWidth, YInt32 minIod, YInt32 maxIod, YSingle step)
{
    // Integer division: a window 24 wide gives 8 and one 26 wide also gives 8. The window must be
    // at least 3 wide, or the logarithms below divide by zero.
    const double d = windowWidth / 3;
    const double logStep = std::log(static_cast<double>(step));
    // Rounds outward to whole powers of the step, for a step above 1. With d = 8, step 2 and
    // distances 40 to 400, the ratios 5 and 50 give exponents 2 and 6, so scales 4 to 64. The
    // epsilon keeps a ratio that is an exact power from slipping one step further out.
    const double minExponent = std::floor(std::log((minIod + interocularEpsilon) / d) / logStep);
    const double maxExponent = std::ceil(std::log((maxIod - interocularEpsilon) / d) / logStep);
    return {static_cast<YSingle>(std::pow(static_cast<double>(step), minExponent)),
            static_cast<YSingle>(std::pow(static_cast<double>(step), maxExponent))};
}

YResult FaceDetectorsRebuild(FaceBlock* pBlock, const FaceDetectorSettings& settings)
{
    Y_CHECK_NOT_NULL(pBlock);
    // The image size is carried over from the present first detector, so it must be read before
    // the old set is freed.
    const bool hasDetector = pBlock->ClassifierCount > 0 && pBlock->Classifiers != nullptr &&
                             pBlock->Classifiers[0] != nullptr;
    const YUInt32 width = hasDetector ? pBlock->Classifiers[0]->CreatedWidth : defaultDetectorImageWidth;
    const YUInt32 height = hasDetector ? pBlock->Classifiers[0]->CreatedHeight : defaultDetectorImageHeight;

    const YInt32 count = std::min(FaceDetectorCount(settings.MaxRollAngleDeviation), faceClassifierRowCount);
    DetectorArray detectors;
    Y_RETURN_IF_FAILED(detectors.allocate(count));
    FaceScaleRange range{};
    for (YInt32 i = 0; i < count; ++i) {
        const ClassifierDescriptor& row = FaceClassifierTable[i];
        Y_RETURN_IF_FAILED(CreateTableClassifier(row, width, height, &detectors[i]));
        // Each detector gets the range for its own window width; the value left after the loop,
        // that of the last row, is what the block records.
        range = FaceDetectorScaleRange(row.WindowWidth, settings.MinIod, settings.MaxIod, settings.ImageRatioStep);
        Y_RETURN_IF_FAILED(CascadeClassifierSetScaleRange(detectors[i], range.Min, settings.ImageRatioStep, range.Max));
    }

    // Nothing below can fail, so the old set can go.
    FaceDetectorsFree(pBlock);
    pBlock->ClassifierCount = count;
    pBlock->Classifiers = detectors.release();
    pBlock->MinIod = settings.MinIod;
    pBlock->MaxIod = settings.MaxIod;
    pBlock->MaxRollAngleDeviation = settings.MaxRollAngleDeviation;
    pBlock->ImageRatioStep = settings.ImageRatioStep;
    pBlock->MinScale = range.Min;
    pBlock->MaxScale = range.Max;
    return Y_OK;
}

void FaceDetectorsFree(FaceBlock* pBlock)
{
    // Accepts a block without an array. Clearing the pointer and the count afterwards keeps a
    // later rebuild or free from touching released classifiers.
    for (YInt32 i = 0; pBlock->Classifiers != nullptr && i < pBlock->ClassifierCount; ++i)
        CascadeClassifierFree(pBlock->Classifiers[i]);
    YMemFree(pBlock->Classifiers);
    pBlock->Classifiers = nullptr;
    pBlock->ClassifierCount = 0;
}
