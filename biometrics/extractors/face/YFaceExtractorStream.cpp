// Extraction from a stream of frames: one template from a run of frames of one person,
// with an optional liveness check that refuses a photograph held still in front of the
// camera.
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/StreamLivenessTemplate.h"
#include "biometrics/extractors/face/StreamParameterGuards.h"
#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageInternal.h"

#include <algorithm>

namespace {

using y::images::ObjectHolder;

// Only Active and Duration change. The lists, the frame counter and the worst status stay as they
// are, and with Active off nextFrame refuses further frames until YFaceExtractorExtractStart is
// called again.
void endStream(FaceStreamState& state)
{
    state.Active = Y_FALSE;
    state.Duration = -1;
}

// Room for one more entry in each list, so that the three grow together or not at all.
YResult reserveStoredFrame(FaceStreamState& state)
{
    // Only capacity is asked for and the counts stay the same, so a failure at any of the three
    // steps adds no entry.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(state.Frames, HYImage, state.Frames.Count + 1));
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(state.Details, YFaceDetectionDetails, state.Details.Count + 1));
    return Y_LIST_ENSURE_CAPACITY(state.Templates, HYObject, state.Templates.Count + 1);
}

YResult appendTemplate(FaceStreamState& state, ObjectHolder& extracted)
{
    // Room is made while the holder still owns the template. Once release() has been called only
    // the local handle is left, so the add that follows must not fail for want of space. In the
    // liveness path the room is already reserved; the plain path depends on this line.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(state.Templates, HYObject, state.Templates.Count + 1));
    HYObject hTemplate = extracted.release();
    return Y_LIST_ADD(state.Templates, HYObject, &hTemplate);
}

// With the liveness check a frame keeps a copy of its image, its details and a one-block
// template of the frontal variant alone.
YResult extractForLiveness(HYFaceExtractor hExtractor, HYImage hImage, const YFaceDetectionDetails& details,
                           YInt32* pStatus)
{
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    HYFaceTemplate hTemplate = nullptr;
    {
        // Written past the before-set hook, which refuses writes while the stream runs.
        const HeldTemplateSize held(extractor.Extract);
        // The four values equal the Small row of translationTypes: centre 0, corner and side -1.
        // The inner scope ends right after the extraction, so the guard covers that call and
        // nothing that follows.
        extractor.Extract.TemplateSize = YFEX_TEMPLATE_SIZE_SMALL;
        extractor.Extract.CenterTranslType = 0;
        extractor.Extract.CornerTranslType = -1;
        extractor.Extract.SideTranslType = -1;
        Y_RETURN_IF_FAILED(YFaceExtractorExtract(hExtractor, hImage, &details, pStatus, &hTemplate));
    }
    // A frame that yields no template is no error. It returns before anything is stored, so the
    // three lists keep equal counts and entry i of each belongs to the same frame.
    if (*pStatus != yesTemplateExtracted) return Y_OK;
    ObjectHolder extracted(hTemplate);
    FaceStreamState& state = extractor.StreamState;
    // Reserving before the image is cloned means that the three adds below find their room ready,
    // so no list is left one entry behind the others.
    Y_RETURN_IF_FAILED(reserveStoredFrame(state));
    HYImage hCopy = nullptr;
    // The stored frame is needed until the last one has come in, while hImage belongs to the
    // caller, who may change or free it after this call.
    Y_RETURN_IF_FAILED(YImageClone(hImage, &hCopy));
    Y_RETURN_IF_FAILED(Y_LIST_ADD(state.Frames, HYImage, &hCopy));
    Y_RETURN_IF_FAILED(Y_LIST_ADD(state.Details, YFaceDetectionDetails, &details));
    return appendTemplate(state, extracted);
}

YResult extractFrame(HYFaceExtractor hExtractor, HYImage hImage, const YFaceDetectionDetails& details,
                     YInt32* pStatus)
{
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    if (extractor.Stream.UseLivenessCheck) return extractForLiveness(hExtractor, hImage, details, pStatus);
    HYFaceTemplate hTemplate = nullptr;
    Y_RETURN_IF_FAILED(YFaceExtractorExtract(hExtractor, hImage, &details, pStatus, &hTemplate));
    if (*pStatus != yesTemplateExtracted) return Y_OK;
    ObjectHolder extracted(hTemplate);
    return appendTemplate(extractor.StreamState, extracted);
}

// Detection, facial features and extraction of one frame; *pStatus is the frame's status.
YResult runFrame(HYFaceExtractor hExtractor, HYImage hImage, YFaceDetectionDetails* pDetectionDetails,
                 YInt32* pStatus)
{
    YBool detected = Y_FALSE;
    YDetectedFace face{};
    Y_RETURN_IF_FAILED(YFaceExtractorDetectFace(hExtractor, hImage, &detected, &face));
    pDetectionDetails->FaceAvailable = detected;
    // A frame without a face still returns Y_OK. It counts towards the duration and the stream
    // goes on, as a failing result would end it.
    if (!detected) {
        *pStatus = yesFaceNotDetected;
        return Y_OK;
    }
    pDetectionDetails->Face = face;
    Y_RETURN_IF_FAILED(YFaceExtractorDetectFacialFeatures(hExtractor, hImage, &face, pDetectionDetails));
    return extractFrame(hExtractor, hImage, *pDetectionDetails, pStatus);
}

// The result of the stream, with the last frame.
YResult finishStream(HYFaceExtractor hExtractor, YInt32* pBaseFrameIndex, HYFaceTemplate* pHTemplate,
                     YInt32* pStatus)
{
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    const FaceStreamState& state = extractor.StreamState;
    // A template outweighs any trouble in earlier frames. Without one, the caller gets the larger
    // of this status and the worst frame status, so the reason noted during the stream is not
    // lost.
    YInt32 status = yesNone;
    if (extractor.Stream.UseLivenessCheck) {
        Y_RETURN_IF_FAILED(StreamLivenessTemplate(hExtractor, pBaseFrameIndex, pHTemplate, &status));
    } else if (state.Templates.Count == 0) {
        status = yesNoTemplateFromStream;
    } else {
        // This index counts templates, not frames, and frames without a template leave no entry in
        // the list, so it is not passed on. The last frame is reported instead: 9 for a stream of
        // 10 frames.
        YInt32 baseTemplateIndex = 0;
        Y_RETURN_IF_FAILED(YFaceExtractorGeneralize(hExtractor, state.Templates.Count,
                                                    Y_LIST_ITEMS(state.Templates, HYObject), &status,
                                                    &baseTemplateIndex, pHTemplate));
        *pBaseFrameIndex = state.FrameCounter - 1;
    }
    *pStatus = status == yesTemplateExtracted ? status : std::max(state.WorstStatus, status);
    return Y_OK;
}

YResult nextFrame(HYFaceExtractor hExtractor, HYImage hImage, YFaceDetectionDetails* pDetectionDetails,
                  YInt32* pBaseFrameIndex, HYFaceTemplate* pHTemplate, YInt32* pStatus)
{
    Y_CHECK_NOT_NULL(pDetectionDetails);
    Y_CHECK_NOT_NULL(pBaseFrameIndex);
    Y_CHECK_NOT_NULL(pHTemplate);
    Y_CHECK_NOT_NULL(pStatus);
    FaceStreamState& state = faceExtractorOf(hExtractor)->StreamState;
    if (!state.Active) return y::raise(Y_ERROR_INVALID_OPERATION, L"Extraction from stream is not initialized");
    *pBaseFrameIndex = -1;
    *pHTemplate = nullptr;
    *pStatus = yesNone;
    pDetectionDetails->FaceAvailable = Y_FALSE;
    pDetectionDetails->EyesAvailable = Y_FALSE;

    // Counted before the frame is processed, so the first frame is number 1. With a duration of 3,
    // the third call finds the counter equal to it and finishes the stream.
    ++state.FrameCounter;
    YInt32 frameStatus = yesNone;
    Y_RETURN_IF_FAILED(runFrame(hExtractor, hImage, pDetectionDetails, &frameStatus));
    // Statuses are compared as numbers, so the order of their values decides which one counts as
    // worst.
    if (frameStatus > yesTemplateExtracted) state.WorstStatus = std::max(state.WorstStatus, frameStatus);
    // Until the last frame the caller sees yesNone, no template and a base index of -1; the
    // frame's own status goes into WorstStatus only.
    if (state.FrameCounter != state.Duration) return Y_OK;
    Y_RETURN_IF_FAILED(finishStream(hExtractor, pBaseFrameIndex, pHTemplate, pStatus));
    endStream(state);
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFaceExtractorExtractStart(HYFaceExtractor hExtractor, YInt32 durationInFrames)
{
    YErrorClear();
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    if (durationInFrames <= 0) return y::raiseOutOfRange(L"durationInFrames");
    FaceStreamState& state = faceExtractorOf(hExtractor)->StreamState;
    // A stream that is still running is not refused but replaced, since the state is reset
    // whatever it held.
    FaceStreamStateReset(&state);
    state.FrameCounter = 0;
    state.Duration = durationInFrames;
    state.WorstStatus = yesNone;
    // From here on checkNoStream refuses parameter writes and nextFrame accepts frames.
    state.Active = Y_TRUE;
    return Y_OK;
}

YResult YFaceExtractorExtractNextEx(HYFaceExtractor hExtractor, HYImage hImage,
                                    YFaceDetectionDetails* pDetectionDetails, YInt32* pBaseFrameIndex,
                                    HYFaceTemplate* pHTemplate, YInt32* pStatus)
{
    YErrorClear();
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    const YResult result = nextFrame(hExtractor, hImage, pDetectionDetails, pBaseFrameIndex, pHTemplate, pStatus);
    // Any failure past the handle check ends the stream; its lists keep what they hold.
    if (result < 0) endStream(faceExtractorOf(hExtractor)->StreamState);
    return result;
}

// YFaceExtractorExtractNextEx refuses a null index pointer, so a local takes the base frame index
// and is then dropped.
YResult YFaceExtractorExtractNext(HYFaceExtractor hExtractor, HYImage hImage,
                                  YFaceDetectionDetails* pDetectionDetails, HYFaceTemplate* pHTemplate,
                                  YInt32* pStatus)
{
    YInt32 baseFrameIndex = -1;
    return YFaceExtractorExtractNextEx(hExtractor, hImage, pDetectionDetails, &baseFrameIndex, pHTemplate, pStatus);
}

} // extern "C"
