// Everything a finger record holds, taken through its public functions, so that two
// records (one saved and read back) can be compared part by part.
#pragma once

#include "finger_record_saved.h"

#include <string>
#include <vector>

// These printers sit in the global namespace beside the record types because GoogleTest finds
// PrintTo by argument-dependent lookup; inside ytest they would be missed and a failed comparison
// would dump raw bytes.
inline void PrintTo(const YFingerCore& c, std::ostream* os)
{
    *os << "{x " << c.x << ", y " << c.y << ", angle " << c.angle << "}";
}

inline void PrintTo(const YFingerDelta& d, std::ostream* os)
{
    *os << "{x " << d.x << ", y " << d.y << ", angles " << d.angle1 << " " << d.angle2 << " " << d.angle3 << "}";
}

inline void PrintTo(const YFingerDoubleCore& d, std::ostream* os) { *os << "{x " << d.x << ", y " << d.y << "}"; }

namespace ytest {

struct SubRecordSnapshot {
    YByte quality = 0;
    std::vector<YFingerMinutia> minutiae;
    // Parallel to minutiae: neighbors[m] is the list of minutiae[m], and is empty when that
    // minutia has none.
    std::vector<std::vector<YFingerMinutiaNeighbor>> neighbors;
};

struct RecordSnapshot {
    // Compared by position, so a reported mismatch at element 7 means the record's quality.
    std::vector<int> fields; // sizes, position, kinds, quality, G, CBEFF, flags, types
    std::vector<SubRecordSnapshot> subRecords;
    std::vector<YFingerCore> cores;
    std::vector<YFingerDelta> deltas;
    std::vector<YFingerDoubleCore> doubleCores;
    // The leading dimensions keep grids of equal cell count apart: 2 x 6 and 3 x 4 both have 12
    // cells but differ in the first byte.
    std::vector<YByte> grid; // boWidth, boHeight, then the cells
};

template <typename Point>
std::vector<Point> pointsOf(const YList& list)
{
    // Items is untyped, so Point must be the list's real element type, or the stride and the
    // fields read are wrong. A Count of 0 gives an empty vector.
    const auto* points = static_cast<const Point*>(list.Items);
    return std::vector<Point>(points, points + list.Count);
}

// Brings every sub-record up to date (decoding it), then takes what it holds.
inline RecordSnapshot snapshotOf(const FingerRecordHolder& record)
{
    RecordSnapshot snapshot;
    const YFingerRecord& fields = fingerRecordFields(record);
    snapshot.fields = {fields.width,
                       fields.height,
                       fields.horzResolution,
                       fields.vertResolution,
                       fields.position,
                       fields.impressionType,
                       fields.patternClass,
                       fields.quality,
                       fields.g,
                       fields.cbeffProductType,
                       fields.subRecordFlags,
                       fields.ridgeCountsType,
                       fields.minutiaFormat};
    // Visits every sub-record slot, whatever subRecordFlags says, so contents left in an absent
    // one are compared too.
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        const HYFingerSubRecord hSubRecord = subRecordHandle(record, i);
        // Must come before the reads below, which take the sub-record's current state. A failure
        // is reported but does not stop the snapshot.
        EXPECT_EQ(YFingerSubRecordUpdate(hSubRecord), 0);
        SubRecordSnapshot sub;
        sub.quality = fields.subRecords[i].quality;
        sub.minutiae = minutiaeOf(hSubRecord);
        for (YInt32 m = 0; m < static_cast<YInt32>(sub.minutiae.size()); ++m)
            sub.neighbors.push_back(neighborsOf(hSubRecord, m));
        snapshot.subRecords.push_back(sub);
    }
    snapshot.cores = pointsOf<YFingerCore>(fields.Cores);
    snapshot.deltas = pointsOf<YFingerDelta>(fields.Deltas);
    snapshot.doubleCores = pointsOf<YFingerDoubleCore>(fields.DoubleCores);
    snapshot.grid = {static_cast<YByte>(fields.boWidth), static_cast<YByte>(fields.boHeight)};
    // Cells are copied row length times row count; with either dimension 0 nothing is added and
    // grid holds just its two dimension bytes.
    snapshot.grid.insert(snapshot.grid.end(), fields.blockOrientations,
                         fields.blockOrientations + fields.boWidth * fields.boHeight);
    return snapshot;
}

inline void expectSameRecord(const RecordSnapshot& expected, const RecordSnapshot& actual, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(expected.fields, actual.fields);
    // Fatal, unlike the other checks, because the loop indexes both vectors by the expected size.
    // It leaves only this function, so the calling test goes on.
    ASSERT_EQ(expected.subRecords.size(), actual.subRecords.size());
    for (size_t i = 0; i < expected.subRecords.size(); ++i) {
        SCOPED_TRACE("sub-record " + std::to_string(i));
        EXPECT_EQ(expected.subRecords[i].quality, actual.subRecords[i].quality);
        EXPECT_EQ(expected.subRecords[i].minutiae, actual.subRecords[i].minutiae);
        EXPECT_EQ(expected.subRecords[i].neighbors, actual.subRecords[i].neighbors);
    }
    EXPECT_EQ(expected.cores, actual.cores);
    EXPECT_EQ(expected.deltas, actual.deltas);
    EXPECT_EQ(expected.doubleCores, actual.doubleCores);
    EXPECT_EQ(expected.grid, actual.grid);
}

} // namespace ytest
