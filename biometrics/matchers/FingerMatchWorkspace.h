// The working memory of one finger (or palm) record matcher and the comparison of a
// prepared probe sub-record with a gallery sub-record.
//
// A workspace holds the probe's and the current gallery record's reusable record
// objects and the probe's prepared sub-records; the matrices, lists and codes of the
// comparison are taken at first use, sized to the pair compared, and kept for the
// next comparison unless they grew beyond largeMatrixCells.
//
// One comparison fills one sub-record slot of the matcher's details: its score and
// consistentPairCount always, and its pairs, centre, rotation and translation when
// details are filled.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerMatcherParams.h"
#include "biometrics/matchers/FingerMinutiaeParts.h"
#include "biometrics/matchers/FingerNeighborhood.h"
#include "biometrics/matchers/FingerWorkArray.h"
#include "biometrics/matchers/YFingerMatchingDetails.h"
#include "biometrics/templates/YFingerRecord.h"

#include <cstdint>

namespace y::matchers {

// A pair of sub-records above this many matrix cells (gallery x probe minutiae) is
// refused before anything is allocated; storage above largeMatrixCells is given back
// after the comparison.
constexpr int64_t maxMatrixCells = int64_t{1} << 24;
constexpr int64_t largeMatrixCells = int64_t{1} << 22;

constexpr int minutiaTypeCount = 4;

// The minutiae of one type in prepared order, with the first of each direction.
struct MinutiaTypeList {
    YInt32 first;
    YInt32 end;
    YInt32 directionStart[256]; // first minutia whose direction is k or more, else end
};

// A probe sub-record ready for comparisons. The probe record's minutiae are sorted in
// place, so prepared position j is the record's minutia j; recordIndex gives the
// index it had in the record read.
struct PreparedSubRecord {
    bool present = false;
    YFingerSubRecord* subRecord = nullptr;
    YInt32 count = 0;
    MinutiaTypeList lists[minutiaTypeCount];
    WorkArray<YInt32> recordIndex;
    WorkArray<NeighborhoodCode> codes; // current method only
    MinutiaeParts parts;
};

// One kept pair: prepared probe position, gallery minutia index, value.
struct MinutiaPairEntry {
    YInt32 probe;
    YInt32 gallery;
    YInt32 value;
};

struct FingerMatchWorkspace {
    bool palm = false;
    bool sse2 = false; // the processor runs the SSE2 kernel
    HYFingerRecord probeRecord = nullptr;
    HYFingerRecord galleryRecord = nullptr;
    YInt32 probeRidgeCountsType = 0; // as read, before conversion
    YInt32 galleryRidgeCountsType = 0;
    bool probeForOlderMethod = false;
    PreparedSubRecord probe[YFINGERR_SUB_RECORD_COUNT];

    NeighborhoodCode galleryCode;
    MinutiaeParts galleryParts;
    WorkArray<YInt32> similarity; // gallery rows x probe columns
    WorkArray<YInt32> support;
    WorkArray<YByte> kept;        // the older method's cells within the found rotation
    WorkArray<YInt32> rowChoice;  // per gallery minutia
    WorkArray<YInt32> rowBest;
    WorkArray<YInt32> columnChoice; // per probe minutia
    WorkArray<YInt32> columnBest;
    WorkArray<MinutiaPairEntry> pairs;
    WorkArray<MinutiaPairEntry> localPairs;
};

// A workspace for a finger or palm matcher: its two reusable records, nothing else.
YResult createFingerMatchWorkspace(bool palm, FingerMatchWorkspace** ppWorkspace);
void freeFingerMatchWorkspace(FingerMatchWorkspace* pWorkspace);

// Reads a saved record into the probe's (probe true) or the gallery's record with the
// matcher's read flags, remembers its ridge-counts type as read and brings it to
// four-sector (UseFourNeighbors) or eight-sector lists with indexes.
YResult loadFingerRecord(FingerMatchWorkspace& workspace, bool probe, const void* pBuffer, YSizeType bufferSize,
                         const FingerMatcherParams& params);

// The neighbour slots of a record's lists after loading: 4 or 8.
YInt32 slotCountOf(const YFingerRecord& record);

// The first steps of using a sub-record, probe and gallery alike: decoded, ridge counts
// forgotten unless UseNeighborRidgeCounts, quality forgotten unless
// UseSubRecordQualities.
YResult prepareSubRecordMasks(YFingerSubRecord& subRecord, const FingerMatcherParams& params);

// Prepares the probe record's present sub-records for the method params select.
YResult prepareProbe(FingerMatchWorkspace& workspace, const FingerMatcherParams& params);

// Compares prepared probe sub-record probeIndex with sub-record galleryIndex of the
// gallery record into slot. fillDetails: the caller wants details (they are written
// when FillAdvancedMatchDetails is also set); the slot's pairs then need room for the
// pairs found (at most the smaller minutia count), else -12. A pair of sub-records
// above maxMatrixCells: -12 before anything is allocated.
YResult compareSubRecords(FingerMatchWorkspace& workspace, const FingerMatcherParams& params, YByte maximalRotation,
                          int probeIndex, int galleryIndex, bool fillDetails, YFingerSubRecordMatchingDetails& slot);

} // namespace y::matchers
