/*
 * Ends a stream extraction that uses the liveness check. The templates stored for the frames are
 * compared to obtain a score; if it reaches the threshold, the frames that agree best are
 * extracted again and their templates generalised into the result. Frames, details and templates
 * are parallel lists in which one index means one frame, so their counts must match before any
 * step runs. A stream that fails the check or yields no template is reported through the status,
 * with a successful return code.
 */
#include "biometrics/extractors/face/StreamLivenessTemplate.h"

#include "biometrics/extractors/face/BackgroundStability.h"
#include "biometrics/extractors/face/StreamParameterGuards.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

using y::images::ObjectHolder;

// The only block of a template of one record with one block; NULL for any other shape.
const YByte* onlyBlock(HYFaceTemplate hTemplate, YInt32* pLength)
{
    // The returned pointer refers to memory of the record, so it is usable only while the template
    // lives. The length is written only when a block is returned.
    YInt32 records = 0;
    if (YFaceTemplateGetRecordCount(hTemplate, &records) < 0 || records != 1) return nullptr;
    HYFaceRecord hRecord = nullptr;
    if (YFaceTemplateGetRecord(hTemplate, 0, &hRecord) < 0) return nullptr;
    const YFaceRecord* pRecord = y::templates::faceRecordOf(hRecord);
    if (pRecord->Subrecords.Count != 1) return nullptr;
    *pLength = pRecord->blockSize;
    return static_cast<const YByte*>(y::templates::faceRecordBlocks(pRecord)[0]);
}

// The blocks of the stored one-block templates, all of one non-zero length; -7 otherwise.
YResult storedBlocks(const YList& templates, std::vector<const YByte*>& blocks, YInt32* pLength)
{
    const HYObject* items = Y_LIST_ITEMS(templates, HYObject);
    YInt32 common = 0;
    for (YInt32 i = 0; i < templates.Count; ++i) {
        YInt32 length = 0;
        const YByte* block = onlyBlock(items[i], &length);
        // The agreement matrix compares all blocks over a single length, so a block of another
        // length cannot be admitted. The first block sets the length that the others must match.
        if (block == nullptr || length <= 0 || (i > 0 && length != common)) return y::raise(Y_ERROR_INVALID_OPERATION);
        common = length;
        blocks.push_back(block);
    }
    *pLength = common;
    return Y_OK;
}

// The chosen frames extracted again with the extractor's current parameters; the
// templates of status 1 are collected.
YResult reextract(HYFaceExtractor hExtractor, const FaceStreamState& state, const std::vector<YInt32>& chosen,
                  std::vector<ObjectHolder>& collected)
{
    const HYImage* frames = Y_LIST_ITEMS(state.Frames, HYImage);
    const YFaceDetectionDetails* details = Y_LIST_ITEMS(state.Details, YFaceDetectionDetails);
    collected.reserve(chosen.size()); // a template once extracted is never dropped
    for (YInt32 index : chosen) {
        YInt32 status = yesNone;
        HYFaceTemplate hTemplate = nullptr;
        // An error code ends the whole run, whereas a frame that merely yields no template is left
        // out and the loop goes on.
        Y_RETURN_IF_FAILED(YFaceExtractorExtract(hExtractor, frames[index], &details[index], &status, &hTemplate));
        if (status == yesTemplateExtracted) collected.emplace_back(hTemplate);
    }
    return Y_OK;
}

YResult livenessTemplate(HYFaceExtractor hExtractor, YInt32* pBaseFrameIndex, HYFaceTemplate* pHTemplate,
                         YInt32* pStatus)
{
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    const FaceStreamState& state = extractor.StreamState;
    const YInt32 n = state.Templates.Count;
    AgreementMatrix matrix;
    YDouble score = 0;
    Y_RETURN_IF_FAILED(StoredFramesLiveness(state, matrix, &score));
    // A score equal to the threshold passes. Since scores are never negative, a threshold of 0
    // lets every stream through.
    if (score < extractor.Stream.LivenessThreshold) {
        *pStatus = yesLivenessCheckFailed;
        return Y_OK;
    }

    // Capping the count at n keeps it within what the chooser accepts when the stream is shorter
    // than BestRecordCount.
    const std::vector<YInt32> chosen =
        ChooseAgreeingFrames(matrix.entries(), n, std::min(extractor.Stream.BestRecordCount, n));
    // This changes the extractor itself, because the extraction calls below take their parameters
    // from it. It must therefore come before the frames are extracted again.
    extractor.Extract.CheckFaceQuality = Y_FALSE;
    std::vector<ObjectHolder> collected;
    Y_RETURN_IF_FAILED(reextract(hExtractor, state, chosen, collected));
    if (collected.empty()) {
        *pStatus = yesNoTemplateFromStream;
        return Y_OK;
    }
    // The chosen frames are merged into one record.
    extractor.Stream.MaxRecordsPerTemplate = 1;
    // These are plain copies of the handles; the collected holders must stay alive until the
    // generalisation has returned.
    std::vector<HYFaceTemplate> handles;
    for (const ObjectHolder& held : collected) handles.push_back(held.get());
    // Required by the call but not passed on: the caller receives the index of the stream's last
    // frame instead. If the generalisation fails, the base frame index keeps the -1 set at the
    // start.
    YInt32 baseTemplateIndex = 0;
    Y_RETURN_IF_FAILED(YFaceExtractorGeneralize(hExtractor, static_cast<YInt32>(handles.size()), handles.data(),
                                                pStatus, &baseTemplateIndex, pHTemplate));
    *pBaseFrameIndex = state.FrameCounter - 1;
    return Y_OK;
}

} // namespace

YResult StoredFramesLiveness(const FaceStreamState& state, AgreementMatrix& matrix, YDouble* pScore)
{
    // The count comes from the templates alone, so the caller must ensure that the details and
    // frames lists hold at least as many entries.
    const YInt32 n = state.Templates.Count;
    std::vector<const YByte*> blocks;
    YInt32 length = 0;
    // This must precede the fill, which divides by the block length; with at least one template,
    // success here means a length above 0.
    Y_RETURN_IF_FAILED(storedBlocks(state.Templates, blocks, &length));
    Y_RETURN_IF_FAILED(matrix.fill(blocks.data(), n, length));
    const YFaceDetectionDetails* details = Y_LIST_ITEMS(state.Details, YFaceDetectionDetails);
    std::vector<YFaceRectangle> rectangles;
    for (YInt32 i = 0; i < n; ++i) rectangles.push_back(details[i].Face.Rectangle);
    const YInt32 stability = BackgroundStability(Y_LIST_ITEMS(state.Frames, HYImage), rectangles.data(), n);
    *pScore = StreamLivenessScore(matrix.entries(), n, stability);
    return Y_OK;
}

YResult StreamLivenessTemplate(HYFaceExtractor hExtractor, YInt32* pBaseFrameIndex, HYFaceTemplate* pHTemplate,
                               YInt32* pStatus)
{
    FaceExtractor& extractor = *faceExtractorOf(hExtractor);
    // Constructed before any step alters the extractor's parameters, and destroyed on every way
    // out of this function, after those steps have ended.
    const HeldReextractionSettings held(extractor);
    *pStatus = yesNone;
    *pBaseFrameIndex = -1;
    *pHTemplate = nullptr;
    const FaceStreamState& state = extractor.StreamState;
    // The stream must have received exactly its planned number of frames. The equal list counts
    // are what allow later steps to use a template's index for its frame and details.
    if (!extractor.Stream.UseLivenessCheck || state.FrameCounter != state.Duration ||
        state.Frames.Count != state.Templates.Count || state.Details.Count != state.Templates.Count) {
        return y::raise(Y_ERROR_INVALID_OPERATION);
    }
    // Without stored templates there is nothing to compare, so the call succeeds with the status
    // yesNone and no template.
    if (state.Templates.Count == 0) return Y_OK;
    // The vectors used below can throw when memory runs out; catching that here turns it into an
    // error code for the caller.
    try {
        return livenessTemplate(hExtractor, pBaseFrameIndex, pHTemplate, pStatus);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}
