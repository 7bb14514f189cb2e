// Generalisation: three to ten records of one finger merged into one record whose
// minutiae are those most impressions agree on, at their mean positions and directions
// in the frame of the record that agrees best with the others (the base).
#pragma once

#include "biometrics/matchers/YFingerMatchingDetails.h"
#include "biometrics/templates/YFingerRecord.h"

#include <vector>

namespace y::finger {

constexpr YInt32 minGeneralizedRecords = 3;
constexpr YInt32 maxGeneralizedRecords = 10;

struct SavedRecord {
    const void* data;
    YSizeType size;
};

// comparisons[j * n + k] (j != k): record j compared as probe with record k as gallery,
// with the matched pairs and the gallery-to-probe transform of every sub-record kind.
struct ComparisonTable {
    YInt32 n;
    const YFingerMatchingDetails* const* comparisons;
    const YFingerMatchingDetails& at(YInt32 probe, YInt32 gallery) const { return *comparisons[probe * n + gallery]; }
};

// A new record of the base's kind, size and resolutions with its position, impression
// type, pattern class, minutia format, G and quality: the header a generalised record
// takes from its base, and a light or small record from its source.
YResult CreateRecordWithHeaderOf(const YFingerRecord& base, HYFingerRecord* pHRecord);

// Appends the source's cores, deltas and double cores to the target's lists and gives
// it a copy of the source's block orientations when it has any: what a generalised
// record takes from its base, and a light or small record from its source.
YResult CopySingularPoints(const YFingerRecord& source, YFingerRecord& target);

// The base: the record whose comparison scores, as probe and as gallery, sum highest
// (the lowest index on ties); -1 when some comparison scored 0 or no sum is positive.
YInt32 ChooseBaseRecord(const ComparisonTable& table);

// The generalised record (NULL and base -1 when there is none: an outcome, not an
// error), a new record with the base's size, resolutions and fields. A minutia is kept
// when at least two thirds of the records hold it; a sub-record keeps at most its
// kind's minutia limit, the earlier chains first. -12 for n outside 3..10; the records'
// and memory errors, with no record handed out.
YResult GeneralizeFingerRecords(const SavedRecord* records, const ComparisonTable& table, HYFingerRecord* pHRecord,
                                YInt32* pBaseIndex);

// One record index per input record (-1 where the minutia is missing) for every
// minutia of a generalised sub-record.
using MinutiaIndices = std::vector<std::vector<YInt32>>;

// Consolidates the sub-records of one kind into the generalised sub-record.
YResult ConsolidateMinutiae(YInt32 kind, const std::vector<YFingerRecord*>& records, YInt32 base,
                            const ComparisonTable& table, YFingerRecord& generalized, MinutiaIndices& indices);

// Each neighbour slot of the generalised sub-record takes the ridge count most of the
// records give between the two minutiae (the smallest on ties); without votes it keeps
// its count.
void VoteRidgeCounts(YFingerSubRecord& generalized, const std::vector<YFingerRecord*>& records, YInt32 kind,
                     const MinutiaIndices& indices);

} // namespace y::finger
