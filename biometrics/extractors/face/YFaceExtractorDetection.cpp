// The extractor's detection interface: all faces of an image, the best one, and the
// facial features (refined roll and eyes) of a face.
#include "biometrics/extractors/face/FaceExtractorArguments.h"
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/FaceSelection.h"
#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/eyes/LocateEyes.h"
#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"
#include "core/YCheck.h"

#include <memory>

namespace {

struct ListFree {
    void operator()(YList* list) const { YListFree(list); }
};

// The candidates of one detection run over the extractor's Face block.
class DetectionRun {
public:
    YResult run(FaceExtractor& extractor, HYImage hImage, YBool earlyStop)
    {
        Y_RETURN_IF_FAILED(Y_LIST_INIT(candidates_, FaceCandidate, Y_LIST_MIN_CAPACITY));
        holder_.reset(&candidates_);
        return DetectFacesCore(hImage, &extractor.Face, earlyStop, &candidates_);
    }

    const FaceCandidate* items() const { return Y_LIST_ITEMS(candidates_, FaceCandidate); }
    YInt32 count() const { return candidates_.Count; }

private:
    YList candidates_{};
    std::unique_ptr<YList, ListFree> holder_;
};

YResult checkExtractorAndImage(HYFaceExtractor hExtractor, HYImage hImage)
{
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    return CheckFaceImage(hImage);
}

} // namespace

extern "C" {

YResult YFaceExtractorDetectFaces(HYFaceExtractor hExtractor, HYImage hImage, YInt32* pFaceCount,
                                  YDetectedFace** pArFaces)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkExtractorAndImage(hExtractor, hImage));
    Y_CHECK_NOT_NULL(pFaceCount);
    Y_CHECK_NOT_NULL(pArFaces);
    *pFaceCount = 0;
    *pArFaces = nullptr;
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    DetectionRun detection;
    Y_RETURN_IF_FAILED(detection.run(extractor, hImage, Y_FALSE));
    return SelectDetectedFaces(detection.items(), detection.count(), extractor.Face.ConfidenceThreshold,
                               extractor.Face.FavorLargestFace, pArFaces, pFaceCount);
}

YResult YFaceExtractorDetectFace(HYFaceExtractor hExtractor, HYImage hImage, YBool* pDetected, YDetectedFace* pFace)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkExtractorAndImage(hExtractor, hImage));
    Y_CHECK_NOT_NULL(pDetected);
    Y_CHECK_NOT_NULL(pFace);
    *pDetected = Y_FALSE;
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    DetectionRun detection;
    Y_RETURN_IF_FAILED(detection.run(extractor, hImage, extractor.Face.FavorLargestFace));
    const bool found =
        BestDetectedFace(detection.items(), detection.count(), extractor.Face.ConfidenceThreshold, pFace);
    *pDetected = found ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YFaceExtractorDetectFacialFeatures(HYFaceExtractor hExtractor, HYImage hImage, const YDetectedFace* pFace,
                                           YFaceDetectionDetails* pDetectionDetails)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkExtractorAndImage(hExtractor, hImage));
    Y_CHECK_NOT_NULL(pFace);
    Y_CHECK_NOT_NULL(pDetectionDetails);
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    YFaceDetectionDetails& details = *pDetectionDetails;
    details.FaceAvailable = Y_TRUE;
    details.Face = *pFace;
    details.EyesAvailable = Y_FALSE;

    YFaceRotation& rotation = details.Face.Rotation;
    YFaceRotation refined = rotation;
    Y_RETURN_IF_FAILED(
        RefineFaceRoll(hImage, &details.Face, &extractor.Eyes, &refined.Yaw, &refined.Pitch, &refined.Roll));
    rotation = refined;
    Y_RETURN_IF_FAILED(LocateEyes(hImage, &details.Face, rotation.Yaw, rotation.Pitch, rotation.Roll,
                                  &extractor.Eyes, &details.FirstEye, &details.SecondEye,
                                  &details.FirstEyeConfidence, &details.SecondEyeConfidence));
    details.EyesAvailable = details.FirstEyeConfidence > 0 || details.SecondEyeConfidence > 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // extern "C"
