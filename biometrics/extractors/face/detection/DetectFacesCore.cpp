// The detection run over all detectors of a Face block.
#include "biometrics/extractors/face/detection/DetectFacesCore.h"

#include "biometrics/extractors/face/detection/DetectionWorkingImage.h"
#include "biometrics/extractors/face/detection/DetectorScan.h"
#include "biometrics/extractors/face/detection/FaceMerging.h"
#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using y::face::WindowMapping;

// Windows may hang over the working image by up to a third of its size on each side.
constexpr double marginShare = 0.33;

YInt32 marginOf(YUInt32 side) { return static_cast<YInt32>(std::trunc(marginShare * side + 0.5)); }

struct IntegralFree {
    void operator()(YUInt32* cells) const { IntegralImageFree(cells); }
};

// A FaceCandidate list of capacity 16 that doubles, freed with its holder.
struct CandidateList {
    YList list{};
    YResult init() { return Y_LIST_INIT(list, FaceCandidate, 16); }
    ~CandidateList() { YListFree(&list); }
};

YResult checkArguments(HYImage pImage, const FaceBlock* pParams, const YList* pFaces)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pParams);
    if (pParams->ClassifierCount <= 0) return y::raiseOutOfRange(L"pParams->ClassifierCount");
    if (pParams->Classifiers == nullptr) return y::raiseNull(L"pParams->Classifiers");
    Y_CHECK_NOT_NULL(pFaces);
    // A classifier without trained tables has no scanner to run and no Normalizer to
    // divide scores by.
    for (YInt32 c = 0; c < pParams->ClassifierCount; ++c) {
        const CascadeClassifier* detector = pParams->Classifiers[c];
        if (detector == nullptr || detector->Scanner == nullptr || detector->Normalizer == 0)
            return y::raiseInvalid(L"pParams->Classifiers");
    }
    return Y_OK;
}

// The padded integral image of the working image, with its sizes and margins.
struct WorkingIntegral {
    std::unique_ptr<YUInt32, IntegralFree> cells;
    YUInt32 width = 0;
    YUInt32 height = 0;
    YInt32 marginX = 0;
    YInt32 marginY = 0;
};

YResult buildIntegral(HYImage image, WorkingIntegral* pIntegral)
{
    const YImage& fields = *y::images::imageOf(image);
    WorkingIntegral& integral = *pIntegral;
    integral.marginX = marginOf(fields.width);
    integral.marginY = marginOf(fields.height);
    YUInt32* cells = nullptr;
    Y_RETURN_IF_FAILED(IntegralImageCreate(image, integral.marginX, integral.marginY, &cells));
    integral.cells.reset(cells);
    // The block was allocated, so both sizes fit 32 bits.
    integral.width = fields.width + 2 * static_cast<YUInt32>(integral.marginX) + 1;
    integral.height = fields.height + 2 * static_cast<YUInt32>(integral.marginY) + 1;
    return Y_OK;
}

// A detector's best-scoring window, found when any window passed its first stage.
struct BestWindow {
    FaceCandidate face;
    bool found;
};

// The run after its arguments and working image are in place.
class DetectionRun {
public:
    DetectionRun(const FaceBlock& block, YBool earlyStop, YList& faces) : block_(block), faces_(faces)
    {
        earlyStop_.enabled = earlyStop != 0;
    }

    // The integral image dies with the run: the detectors keep their scales for the next
    // frame of the same size but no reference to freed cells, so that a scan without a
    // new bind fails instead of reading them.
    ~DetectionRun()
    {
        for (YInt32 c = 0; c < block_.ClassifierCount; ++c) block_.Classifiers[c]->Integral = nullptr;
    }
    DetectionRun(const DetectionRun&) = delete;
    DetectionRun& operator=(const DetectionRun&) = delete;

    YResult run(const y::face::WorkingImage& working, const WorkingIntegral& integral)
    {
        mapping_ = {integral.marginX, integral.marginY, static_cast<YInt32>(working.shrinkFactor)};
        const auto f = static_cast<YSingle>(working.shrinkFactor);
        minScale_ = working.shrinkFactor > 1 ? block_.MinScale / f : block_.MinScale;
        maxScale_ = working.shrinkFactor > 1 ? block_.MaxScale / f : block_.MaxScale;
        Y_RETURN_IF_FAILED(raw_.init());
        Y_RETURN_IF_FAILED(bests_.allocate(static_cast<uint64_t>(block_.ClassifierCount), true));
        for (YInt32 c = 0; c < block_.ClassifierCount; ++c) Y_RETURN_IF_FAILED(runDetector(c, integral));
        if (faces_.Count == 0) return appendBestWindow();
        if (faces_.Count >= 2) return mergeAllDetectors();
        return Y_OK;
    }

private:
    YResult runDetector(YInt32 c, const WorkingIntegral& integral)
    {
        CascadeClassifier& detector = *block_.Classifiers[c];
        Y_RETURN_IF_FAILED(CascadeClassifierSetImage(&detector, integral.width, integral.height,
                                                     static_cast<YUInt32>(integral.marginX),
                                                     static_cast<YUInt32>(integral.marginY), integral.cells.get(),
                                                     minScale_, block_.ImageRatioStep, maxScale_));
        YListClear(&raw_.list);
        BestWindow& best = bests_[static_cast<size_t>(c)];
        const YUInt32 strongScore = FaceEarlyStopThreshold(detector.Normalizer, block_.ConfidenceThreshold);
        Y_RETURN_IF_FAILED(y::face::scanDetector(detector, strongScore, earlyStop_, raw_.list, best.face));
        if (raw_.list.Count > 0) {
            FaceCandidate* windows = Y_LIST_ITEMS(raw_.list, FaceCandidate);
            for (YInt32 i = 0; i < raw_.list.Count; ++i) windows[i] = y::face::faceOfWindow(windows[i], mapping_, detector);
            Y_RETURN_IF_FAILED(MergeFaceDetections(&raw_.list, &faces_, mergeWindowsMode));
        }
        // A window's running score is above 0 once it passed a stage; a record that no
        // window wrote keeps Score 0.
        best.found = best.face.Score != 0;
        if (best.found) best.face = y::face::faceOfWindow(best.face, mapping_, detector);
        return Y_OK;
    }

    // No window was accepted: the best-scoring window of all detectors, the earliest on
    // ties. When no window of any detector passed its first stage there is none: its
    // zero record would make a face of no size.
    YResult appendBestWindow()
    {
        const FaceCandidate* chosen = nullptr;
        for (YInt32 c = 0; c < block_.ClassifierCount; ++c) {
            const BestWindow& best = bests_[static_cast<size_t>(c)];
            if (best.found && (chosen == nullptr || best.face.Score > chosen->Score)) chosen = &best.face;
        }
        return chosen != nullptr ? YListAdd(&faces_, sizeof(FaceCandidate), chosen, L"(*pFaces).Count") : Y_OK;
    }

    // The faces of all detectors merged once more; the merged faces replace them.
    YResult mergeAllDetectors()
    {
        CandidateList merged;
        Y_RETURN_IF_FAILED(merged.init());
        Y_RETURN_IF_FAILED(MergeFaceDetections(&faces_, &merged.list, mergeFacesMode));
        std::memcpy(faces_.Items, merged.list.Items, static_cast<size_t>(merged.list.Count) * sizeof(FaceCandidate));
        faces_.Count = merged.list.Count;
        return Y_OK;
    }

    const FaceBlock& block_;
    YList& faces_;
    y::face::EarlyStop earlyStop_;
    WindowMapping mapping_{};
    YSingle minScale_ = 0;
    YSingle maxScale_ = 0;
    CandidateList raw_;
    ScratchArray<BestWindow> bests_;
};

} // namespace

YResult DetectFacesCore(HYImage pImage, const FaceBlock* pParams, YBool earlyStop, YList* pFaces)
{
    Y_RETURN_IF_FAILED(checkArguments(pImage, pParams, pFaces));
    y::face::WorkingImage working;
    Y_RETURN_IF_FAILED(y::face::prepareWorkingImage(pImage, *pParams, &working));
    WorkingIntegral integral;
    Y_RETURN_IF_FAILED(buildIntegral(working.image, &integral));
    DetectionRun run(*pParams, earlyStop, *pFaces);
    return run.run(working, integral);
}
