/*
 * Makes templates with exact matcher scores, single-entry work items and a log of raised events.
 * Score fixtures run the real matcher: a binary search varies how many bits of a block agree until
 * the wanted score is met. Work items take over the pointers passed in, while the log copies what
 * a record shows at the moment of the raise, since the record may change afterwards.
 */
#include "track_fixtures.h"

#include "biometrics/matchers/YMatcher.h"
#include "biometrics/matchers/fusion_templates.h"
#include "biometrics/templates/YFaceRecord.h"
#include "core/YObject.h"

#include <stdexcept>

namespace ytest {

Matches scoresAndIds(const std::vector<YsedMatch>& matches)
{
    Matches pairs;
    for (const YsedMatch& match : matches) pairs.emplace_back(match.Score, reinterpret_cast<uintptr_t>(match.TemplateId));
    return pairs;
}

HYFaceTemplate makeFaceTemplate(const Bytes& block, YByte quality)
{
    // The object is loaded from saved bytes, and the quality is then set on its first record, so
    // the bytes themselves keep their own quality.
    const Bytes saved = faceTemplateOf(block);
    HYFaceTemplate faceTemplate = nullptr;
    HYFaceRecord record = nullptr;
    if (YFaceTemplateCreateFromMemory(saved.data(), saved.size(), 0, nullptr, &faceTemplate) < 0 ||
        YFaceTemplateGetRecord(faceTemplate, 0, &record) < 0 || YFaceRecordSetQuality(record, quality) < 0)
        throw std::runtime_error("no face template");
    return faceTemplate;
}

namespace {

YInt32 scoreOf(HYMatcher matcher, const Bytes& probe, const Bytes& gallery)
{
    YInt32 score = -1;
    if (YMatcherVerify(matcher, probe.data(), savedSize(probe), gallery.data(), savedSize(gallery), nullptr, &score) <
        0)
        throw std::runtime_error("no score");
    return score;
}

} // namespace

Bytes blockScoring(const Bytes& block, BlockRole role, YInt32 score)
{
    // A search for zero would accept every middle and settle on half the bits agreeing, which is
    // not an unrelated block.
    if (score == 0) return randomBlock(extractorBlockSize, 977);
    HYMatcher matcher = nullptr;
    if (YMatcherCreate(&matcher) < 0) throw std::runtime_error("no matcher");
    const Bytes fixed = faceTemplateOf(block);
    auto scoreOfBits = [&](int bits) {
        const Bytes other = faceTemplateAgreeingOn(block, bits);
        return role == BlockRole::Probe ? scoreOf(matcher, fixed, other) : scoreOf(matcher, other, fixed);
    };
    // The score grows with the agreeing bits: the fewest bits that reach it.
    int low = extractorBlockBits / 2;
    int high = extractorBlockBits;
    // Low closes in on the fewest bits that reach the score. If 11 bits were needed between 8 and
    // 16, middle 12 would lower high to 12, middle 10 would raise low to 11, and middle 11 would
    // end the search.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (scoreOfBits(middle) >= score)
            high = middle;
        else
            low = middle + 1;
    }
    // The score can jump past the target between two bit counts, and the upper bound is never
    // tried inside the loop, so the result is measured once more and must match exactly.
    const YInt32 reached = scoreOfBits(low);
    YObjectFree(matcher);
    if (reached != score) throw std::runtime_error("score not reachable");
    return blockAgreeingOn(block, low);
}

Bytes galleryTemplateScoring(const Bytes& probeBlock, YInt32 score)
{
    return faceTemplateOf(blockScoring(probeBlock, BlockRole::Probe, score));
}

TrackRecord* makeWorkItem(const YFaceRectangle& rectangle, HYFaceTemplate faceTemplate, FrameRecord* frame,
                          YInt32 bestMatchCapacity)
{
    TrackRecord* item = nullptr;
    if (TrackRecordCreate(1, bestMatchCapacity, &item) < 0) throw std::runtime_error("no work item");
    TrackEntry& entry = item->entries[0];
    entry.detectionDetails.FaceAvailable = Y_TRUE;
    entry.detectionDetails.Face.Rectangle = rectangle;
    entry.faceTemplate = faceTemplate;
    entry.extractionStatus = faceTemplate != nullptr ? 1 : 2;
    entry.frame = frame;
    if (frame != nullptr) {
        entry.image = frame->image;
        entry.grayscaleImage = frame->grayscaleImage;
    }
    item->entryCount = 1;
    return item;
}

YResult EventLog::record(void* context, YInt32 kind, void* record)
{
    auto* log = static_cast<EventLog*>(context);
    const auto* track = static_cast<const TrackRecord*>(record);
    LoggedEvent event;
    event.kind = kind;
    event.record = track;
    // A snapshot has a parent, which identifies the track it was taken from; a record without one
    // is the track itself.
    event.track = track->parent != nullptr ? track->parent : track;
    event.trackIndex = track->trackIndex;
    event.entryCount = track->entryCount;
    event.latestBestMatchCount = track->latestBestMatchCount;
    event.extractor = track->faceExtractor;
    // An empty track has no latest entry, and its index would be -1, so the event's defaults stay
    // in place.
    if (track->entryCount > 0) {
        const YInt32 latest = track->entryCount - 1;
        const YsedMatch* matches = entryBestMatches(*track, latest);
        event.latestBestMatches.assign(matches, matches + track->latestBestMatchCount);
        event.latestTemplate = track->entries[latest].faceTemplate;
        event.latestExtractionStatus = track->entries[latest].extractionStatus;
    }
    event.trackBestMatches.assign(track->trackBestMatches, track->trackBestMatches + track->trackBestMatchCount);
    // The event is built before locking, so concurrent raises wait only for the append. A raise
    // chosen to fail is still logged.
    std::lock_guard guard(log->lock_);
    log->events_.push_back(std::move(event));
    return kind == log->failKind_ ? Y_ERROR_OUT_OF_MEMORY : 0;
}

std::vector<LoggedEvent> EventLog::all() const
{
    std::lock_guard guard(lock_);
    return events_;
}

std::vector<LoggedEvent> EventLog::ofKind(YInt32 kind) const
{
    std::vector<LoggedEvent> found;
    // Filtering works on a copy that all() takes under the lock. Locking here as well would
    // deadlock, because the mutex is not recursive.
    for (const LoggedEvent& event : all()) {
        if (event.kind == kind) found.push_back(event);
    }
    return found;
}

void EventLog::clear()
{
    std::lock_guard guard(lock_);
    events_.clear();
}

} // namespace ytest
