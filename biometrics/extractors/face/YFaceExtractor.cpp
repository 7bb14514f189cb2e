// The face extractor object: its type, creation with the frontal-face classifier, the
// shared filter banks, the stream lists and the default parameters, and freeing.
#include "biometrics/extractors/face/FaceClassifiers.h"
#include "biometrics/extractors/face/FaceDetectorSet.h"
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/FaceFeatureBanks.h"
#include "core/YCheck.h"

namespace {

void freeFaceExtractor(HYObject hExtractor);

} // namespace

Y_DEFINE_TYPE(YFaceExtractor, YObjectTypeDescriptor, Y_FALSE, FaceExtractor, freeFaceExtractor, 0, nullptr,
              &faceExtractorParameterBlock)

namespace {

YResult acquireBanks(ExtractionBlock& extract)
{
    extract.Geometry = faceFeatureGeometry;
    FaceFeatureBanks banks{};
    Y_RETURN_IF_FAILED(FaceFeatureBanksAcquire(&banks));
    extract.CoarseBank = banks.Coarse;
    extract.FineBank = banks.Fine;
    return Y_OK;
}

void releaseBanks(ExtractionBlock& extract)
{
    FaceFeatureBanks banks{extract.CoarseBank, extract.FineBank};
    FaceFeatureBanksRelease(&banks);
    extract.CoarseBank = nullptr;
    extract.FineBank = nullptr;
}

YResult createStreamLists(FaceStreamState& state)
{
    Y_RETURN_IF_FAILED(Y_LIST_INIT(state.Frames, HYImage, Y_LIST_MIN_CAPACITY));
    Y_RETURN_IF_FAILED(Y_LIST_INIT(state.Details, YFaceDetectionDetails, Y_LIST_MIN_CAPACITY));
    return Y_LIST_INIT(state.Templates, HYObject, Y_LIST_MIN_CAPACITY);
}

// Everything that setting the defaults does not make: they run last.
YResult buildFaceExtractor(FaceExtractor* pExtractor)
{
    Y_RETURN_IF_FAILED(CreateFrontalFaceClassifier(&pExtractor->Eyes.FrontalFaceClassifier));
    Y_RETURN_IF_FAILED(acquireBanks(pExtractor->Extract));
    Y_RETURN_IF_FAILED(createStreamLists(pExtractor->StreamState));
    return FaceExtractorSetDefaults(pExtractor);
}

void freeFaceExtractor(HYObject hExtractor)
{
    FaceExtractor* pExtractor = faceExtractorOf(hExtractor);
    FaceDetectorsFree(&pExtractor->Face);
    CascadeClassifierFree(pExtractor->Eyes.FrontalFaceClassifier);
    releaseBanks(pExtractor->Extract);
    FaceStreamState& state = pExtractor->StreamState;
    FaceStreamStateReset(&state);
    YListFree(&state.Frames);
    YListFree(&state.Details);
    YListFree(&state.Templates);
    YObjectFreeInstance(hExtractor);
}

} // namespace

extern "C" {

YResult YFaceExtractorCreate(HYFaceExtractor* pHExtractor)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHExtractor);
    *pHExtractor = nullptr;
    HYObject hExtractor = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFaceExtractorTypeDescriptor(), &hExtractor));
    const YResult result = buildFaceExtractor(faceExtractorOf(hExtractor));
    if (result < 0) {
        YObjectFree(hExtractor);
        return result;
    }
    *pHExtractor = hExtractor;
    return Y_OK;
}

} // extern "C"
