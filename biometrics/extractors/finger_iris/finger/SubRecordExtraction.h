// The minutiae of one sub-record from one binary image: thinning, skeleton repair,
// detection, filtering and truncation, ridge counts; and the exchange of minutiae
// between a sub-record found on the ridges and its twin found on the valleys.
#pragma once

#include "biometrics/extractors/finger_iris/finger/FingerExtractorParams.h"
#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::finger {

constexpr YInt32 endingType = 1;
constexpr YInt32 bifurcationType = 2;

// What a sub-record's extraction reads besides its binary image, which it thins in
// place. The quality and G sources may be NULL; the work image is overwritten.
struct SubRecordSources {
    YInt32 w;
    YInt32 h;
    ridges::RowArray binary;
    const YByte* const* orientations;
    const YByte* const* qualitySource;
    const YByte* const* gSource;
    ridges::RowArray work;
};

struct SubRecordRules {
    bool updateMode;        // no detection: the sub-record's minutiae are kept
    YInt32 maxMinutiae;     // truncation limit
    YInt32 limX;            // the largest coordinates a minutia may take
    YInt32 limY;
    bool swapTypes;         // the skeleton is the valleys': endings and bifurcations exchange
    bool filterAndTruncate; // bad-minutiae removal and truncation right after detection
};

// Thins the binary image and repairs the skeleton; in extract mode detects the minutiae
// into the sub-record (qualities, curvatures and G values as the record's minutia format
// asks) and, when asked, filters and truncates them; counts the ridges to the neighbours
// when the record has a ridge-counts type. With swapTypes the types are exchanged before
// the ridge counts (update mode: the stored types, so the counts see the skeleton's own)
// and after them.
YResult ExtractSubRecord(const SubRecordSources& sources, YFingerRecord& record, YFingerSubRecord& subRecord,
                         const Params& params, const SubRecordRules& rules);
YResult ExtractSubRecordLight(const SubRecordSources& sources, YFingerRecord& record, YFingerSubRecord& subRecord,
                              const LightParams& params, const SubRecordRules& rules);

// Exchanges endings (1) and bifurcations (2) on every minutia; other types stay.
void SwapMinutiaTypes(YFingerSubRecord& subRecord);

// Keeps the first maxMinutiae minutiae and neighbour entries.
void TruncateSubRecord(YFingerSubRecord& subRecord, YInt32 maxMinutiae);

// Each of the two keeps its own minutiae of type t and takes over the other's minutiae
// of every other type (copies with empty neighbour entries, after its own). Neighbour
// entries are not moved: they are rebuilt when the final ridge-counts type is set.
YResult ExchangeMinutiaeByType(YFingerSubRecord& subRecord, YFingerSubRecord& inverted, YInt32 t);

// What the merge of a sub-record and its inverted twin needs besides the two.
struct MergeRules {
    YInt32 w;
    YInt32 h;
    const YByte* const* orientations;
    YInt32 minutiaType;
    YInt32 maxMinutiae;
    YInt32 limX;
    YInt32 limY;
};

// ExchangeMinutiaeByType, then on each of the two the bad-minutiae removal and the
// truncation that the extraction skipped.
YResult MergeInvertedSubRecords(const Params& params, YFingerSubRecord& subRecord, YFingerSubRecord& inverted,
                                const MergeRules& rules);
YResult MergeInvertedSubRecordsLight(const LightParams& params, YFingerSubRecord& subRecord,
                                     YFingerSubRecord& inverted, const MergeRules& rules);

} // namespace y::finger
