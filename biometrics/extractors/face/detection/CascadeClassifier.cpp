// Creating a classifier, binding its trained tables and freeing it.
#include "biometrics/extractors/face/detection/CascadeClassifierInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace {

// The score that the normaliser maps to 1024 x 100 percent.
constexpr YUInt32 normalizedFullScore = 102400;

// (sum of the stages' largest sums + 50) / 102400, in uint32 arithmetic: a score s then
// normalises to about 1024 times its percentage of the largest reachable score.
YUInt32 normalizerOf(const YUInt32* totalErrors, YUInt32 stageCount)
{
    YUInt32 total = 0;
    for (YUInt32 s = 0; s < stageCount; ++s) total += totalErrors[s];
    return (total + 50) / normalizedFullScore;
}

} // namespace

YResult CascadeClassifierCreate(YUInt32 createdWidth, YUInt32 createdHeight, CascadeClassifier** ppClassifier)
{
    Y_CHECK_NOT_NULL(ppClassifier);
    void* block = nullptr;
    const YResult result = YMemAllocZeroed(sizeof(CascadeClassifier), &block);
    if (result < 0) {
        *ppClassifier = nullptr;
        return result;
    }
    auto* classifier = static_cast<CascadeClassifier*>(block);
    classifier->CreatedWidth = createdWidth;
    classifier->CreatedHeight = createdHeight;
    // Windows may hang over the image by up to an eighth of its size on each side.
    classifier->MarginX = createdWidth >> 3;
    classifier->MarginY = createdHeight >> 3;
    classifier->IntegralWidth = createdWidth + 2 * classifier->MarginX + 1;
    classifier->IntegralHeight = createdHeight + 2 * classifier->MarginY + 1;
    *ppClassifier = classifier;
    return Y_OK;
}

YResult CascadeClassifierInit(CascadeClassifier* pClassifier, YInt16 angle, YUInt32 windowWidth,
                              YUInt32 windowHeight, YUInt32 featureCount, YUInt32 stageCount,
                              const YUInt32* pFeatureCounts, const YUInt32* pThresholds, const YUInt32* pTotalErrors,
                              const CalcFeature* pCalcFeatures, const HiddenFeature* pHiddenFeatures,
                              CascadeClassifierScanner scanner, YUInt32 reserved1, YUInt32 reserved2)
{
    Y_CHECK_NOT_NULL(pClassifier);
    Y_CHECK_NOT_NULL(pFeatureCounts);
    Y_CHECK_NOT_NULL(pThresholds);
    Y_CHECK_NOT_NULL(pTotalErrors);
    Y_CHECK_NOT_NULL(pCalcFeatures);
    Y_CHECK_NOT_NULL(pHiddenFeatures);
    CascadeClassifier& classifier = *pClassifier;
    classifier.Angle = angle;
    classifier.WindowWidth = windowWidth;
    classifier.WindowHeight = windowHeight;
    classifier.FeatureCount = featureCount;
    classifier.StageCount = stageCount;
    classifier.FeatureCounts = pFeatureCounts;
    classifier.Thresholds = pThresholds;
    classifier.TotalErrors = pTotalErrors;
    classifier.Normalizer = normalizerOf(pTotalErrors, stageCount);
    classifier.CalcFeatures = pCalcFeatures;
    classifier.HiddenFeatures = pHiddenFeatures;
    classifier.Scanner = scanner != nullptr ? scanner : CascadeClassifierScan;
    classifier.Reserved1 = reserved1;
    classifier.Reserved2 = reserved2;
    return Y_OK;
}

YResult CascadeClassifierFree(CascadeClassifier* pClassifier)
{
    if (pClassifier == nullptr) return Y_OK;
    y::face::releaseScales(*pClassifier);
    YMemFree(pClassifier);
    return Y_OK;
}
