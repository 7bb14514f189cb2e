// The subject template of a track event: the one template the application enrols into
// its watch list for the track's subject.
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YCheck.h"
#include "core/YObject.h"
#include "surveillance/EventDetails.h"
#include "surveillance/EventDispatcher.h"
#include "surveillance/TrackRecord.h"
#include "surveillance/YSurveillanceEventDetails.h"

namespace {

// A track identified above this score takes only the faces that matched its best
// subject; fixed, whatever the matching threshold.
constexpr YInt32 kTrackScoreForSelection = 50;
// The score (or more) at which a face counts as a match of that subject.
constexpr YInt32 kEntryScoreForSelection = 50;

// The chosen templates, still the track's.
struct TemplateList {
    YList items{};
    ~TemplateList() { YListFree(&items); }
    YInt32 count() const { return items.Count; }
    const HYFaceTemplate* data() const { return Y_LIST_ITEMS(items, HYFaceTemplate); }
};

bool matchesSubject(const TrackRecord& track, YInt32 index, const YsedMatch& subject)
{
    if (track.bestMatchCapacity < 1) return false;
    const YsedMatch& first = entryBestMatches(track, index)[0];
    return first.Score >= kEntryScoreForSelection && first.TemplateId == subject.TemplateId;
}

// The templates of the track's faces, in face order: all of them, or, when the track's
// best match scores above 50, those of the faces that matched the same template with 50
// or more.
YResult chooseTemplates(const TrackRecord& track, TemplateList& chosen)
{
    chosen.items.GrowDelta = 16;
    const bool identified = track.trackBestMatchCount > 0 && track.bestMatchCapacity > 0 &&
                            track.trackBestMatches[0].Score > kTrackScoreForSelection;
    for (YInt32 index = 0; index < track.entryCount; ++index) {
        const HYFaceTemplate hTemplate = track.entries[index].faceTemplate;
        if (hTemplate == nullptr) continue;
        if (identified && !matchesSubject(track, index, track.trackBestMatches[0])) continue;
        Y_RETURN_IF_FAILED(Y_LIST_ADD(chosen.items, HYFaceTemplate, &hTemplate));
    }
    return 0;
}

// Generalises the chosen templates on the track slot's extractor (which carries the
// enrollment settings) and compresses the result when enrollment templates are smaller.
YResult makeSubjectTemplate(const TrackRecord& track, const TemplateList& chosen, YInt32 enrollmentSize,
                            YInt32 identificationSize, HYFaceTemplate* pHTemplate)
{
    YInt32 status = 0;
    YInt32 baseIndex = 0;
    HYFaceTemplate hGeneralized = nullptr;
    Y_RETURN_IF_FAILED(YFaceExtractorGeneralize(track.faceExtractor, chosen.count(), chosen.data(), &status, &baseIndex,
                                                &hGeneralized));
    if (enrollmentSize >= identificationSize) {
        *pHTemplate = hGeneralized;
        return 0;
    }
    const YResult result = YFaceExtractorCompress(hGeneralized, enrollmentSize, pHTemplate);
    YObjectFree(hGeneralized);
    return result;
}

} // namespace

extern "C" YResult YsedGetSubjectTemplate(HYSurveillanceEventDetails hDetails, HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHTemplate);
    *pHTemplate = nullptr;
    Y_CHECK_HANDLE(hDetails, YSurveillanceEventDetailsTypeDescriptor());
    const SurveillanceEventDetails& details = *eventDetailsOf(hDetails);
    const YInt32 enrollmentSize = *details.dispatcher->enrollmentTemplateSize;
    const YInt32 identificationSize = *details.dispatcher->identificationTemplateSize;
    if (enrollmentSize > identificationSize)
        return y::raise(Y_ERROR_INVALID_OPERATION,
                        L"Subject template is available only when enrollment template size <= identification "
                        L"template size");
    const TrackRecord* track = static_cast<const TrackRecord*>(details.record);
    if (track->tag != kTrackRecordTag) return y::raise(Y_ERROR_INVALID_OPERATION, L"Event does not contain such field");

    TemplateList chosen;
    Y_RETURN_IF_FAILED(Y_LIST_INIT(chosen.items, HYFaceTemplate, 16));
    Y_RETURN_IF_FAILED(chooseTemplates(*track, chosen));
    if (chosen.count() == 0) return 0;
    return makeSubjectTemplate(*track, chosen, enrollmentSize, identificationSize, pHTemplate);
}
