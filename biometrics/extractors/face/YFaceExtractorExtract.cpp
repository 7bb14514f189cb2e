// The extractor's extraction entry points: the template of one face from its detection
// details, and detection, facial features and extraction chained for the best face.
#include "biometrics/extractors/face/ExtractFaceRecordCore.h"
#include "biometrics/extractors/face/FaceExtractorArguments.h"
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/features/FaceTemplateCompression.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

namespace {

using y::images::ObjectHolder;

// A template of one record filled by the extraction pipeline; *pStatus is its status.
YResult extractTemplate(const ExtractionBlock& params, HYImage hImage, const YFaceDetectionDetails& details,
                        YInt32* pStatus, ObjectHolder& extracted)
{
    HYFaceTemplate hTemplate = nullptr;
    Y_RETURN_IF_FAILED(YFaceTemplateCreate(&hTemplate));
    extracted.reset(hTemplate);
    HYFaceRecord hRecord = nullptr;
    Y_RETURN_IF_FAILED(YFaceTemplateAddRecord(hTemplate, 0, &hRecord));
    return ExtractFaceRecordCore(&params, hImage, &details, pStatus, hRecord);
}

} // namespace

extern "C" {

YResult YFaceExtractorExtract(HYFaceExtractor hExtractor, HYImage hImage,
                              const YFaceDetectionDetails* pDetectionDetails, YInt32* pStatus,
                              HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pStatus);
    *pStatus = yesNone;
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    Y_RETURN_IF_FAILED(CheckFaceImage(hImage));
    Y_CHECK_NOT_NULL(pDetectionDetails);
    Y_CHECK_NOT_NULL(pHTemplate);
    if (!pDetectionDetails->FaceAvailable && !pDetectionDetails->EyesAvailable) {
        return y::raise(Y_ERROR_ARGUMENT,
                        L"Face of facial features locations are not present in the detection details");
    }
    const ExtractionBlock& params = faceExtractorOf(hExtractor)->Extract;
    ObjectHolder extracted;
    YInt32 status = yesNone;
    Y_RETURN_IF_FAILED(extractTemplate(params, hImage, *pDetectionDetails, &status, extracted));
    *pStatus = status;
    if (status != yesTemplateExtracted) {
        *pHTemplate = nullptr;
        return Y_OK;
    }
    if (params.Compress) {
        HYFaceTemplate hCompressed = nullptr;
        Y_RETURN_IF_FAILED(FaceTemplateCompress(extracted.get(), params.CompressedTemplateSize, &hCompressed));
        extracted.reset(hCompressed);
    }
    *pHTemplate = extracted.release();
    return Y_OK;
}

YResult YFaceExtractorDetectAndExtract(HYFaceExtractor hExtractor, HYImage hImage,
                                       YFaceDetectionDetails* pDetectionDetails, YInt32* pStatus,
                                       HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pDetectionDetails);
    Y_CHECK_NOT_NULL(pStatus);
    Y_CHECK_NOT_NULL(pHTemplate);
    *pStatus = yesNone;
    pDetectionDetails->FaceAvailable = Y_FALSE;
    pDetectionDetails->EyesAvailable = Y_FALSE;
    YBool detected = Y_FALSE;
    YDetectedFace face{};
    Y_RETURN_IF_FAILED(YFaceExtractorDetectFace(hExtractor, hImage, &detected, &face));
    if (!detected) {
        *pStatus = yesFaceNotDetected;
        *pHTemplate = nullptr;
        return Y_OK;
    }
    Y_RETURN_IF_FAILED(YFaceExtractorDetectFacialFeatures(hExtractor, hImage, &face, pDetectionDetails));
    if (!pDetectionDetails->EyesAvailable) {
        *pStatus = yesEyesNotDetected;
        *pHTemplate = nullptr;
        return Y_OK;
    }
    return YFaceExtractorExtract(hExtractor, hImage, pDetectionDetails, pStatus, pHTemplate);
}

} // extern "C"
