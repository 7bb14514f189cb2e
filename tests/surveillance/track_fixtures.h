// Work items, face templates, watch-list templates of a chosen score and an event log
// for the tracking and identification stage tests.
#pragma once

#include "biometrics/matchers/face_blocks.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "surveillance/StageEvents.h"
#include "surveillance/TrackRecord.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace ytest {

// The best-match capacity of the test stages' records.
constexpr YInt32 kTestBestMatches = 10;

// Matches as (score, template id) pairs, for comparisons.
using Matches = std::vector<std::pair<YInt32, uintptr_t>>;
Matches scoresAndIds(const std::vector<YsedMatch>& matches);

// A one-record, one-block face template object of block, its record's quality set.
HYFaceTemplate makeFaceTemplate(const Bytes& block, YByte quality = 255);

// A block whose one-block face template the fusion matcher (default settings) scores
// exactly score against the template of block: as the gallery when block is the probe's,
// as the probe when block is the gallery's. Score 0 gives an impostor.
enum class BlockRole { Probe, Gallery };
Bytes blockScoring(const Bytes& block, BlockRole role, YInt32 score);

// The saved gallery template that scores exactly score against the probe of probeBlock.
Bytes galleryTemplateScoring(const Bytes& probeBlock, YInt32 score);

// A one-face work item at rectangle, owning faceTemplate (may be NULL) and one reference
// of frame (may be NULL), with extraction status 1 when it has a template, else 2.
TrackRecord* makeWorkItem(const YFaceRectangle& rectangle, HYFaceTemplate faceTemplate = nullptr,
                          FrameRecord* frame = nullptr, YInt32 bestMatchCapacity = kTestBestMatches);

// What an event showed of its record when it was raised.
struct LoggedEvent {
    YInt32 kind = 0;
    const TrackRecord* record = nullptr;
    const TrackRecord* track = nullptr; // the track: the record, or the snapshot's parent
    YInt32 trackIndex = -1;
    YInt32 entryCount = 0;
    YInt32 latestBestMatchCount = 0;
    std::vector<YsedMatch> latestBestMatches;
    std::vector<YsedMatch> trackBestMatches;
    HYFaceExtractor extractor = nullptr;
    HYFaceTemplate latestTemplate = nullptr;
    YInt32 latestExtractionStatus = 0;
};

// Records every raised event; raises may come from several threads.
class EventLog {
public:
    StageEvents events() { return StageEvents{&EventLog::record, this}; }
    // Raises of this kind are recorded and then fail with -4, as a failed details object would.
    void failKind(YInt32 kind) { failKind_ = kind; }
    std::vector<LoggedEvent> all() const;
    std::vector<LoggedEvent> ofKind(YInt32 kind) const;
    size_t countOf(YInt32 kind) const { return ofKind(kind).size(); }
    void clear();

private:
    static YResult record(void* context, YInt32 kind, void* record);
    mutable std::mutex lock_;
    YInt32 failKind_ = 0;
    std::vector<LoggedEvent> events_;
};

} // namespace ytest
