/*
 * Builds finger and palm records from seeds, saves them as version 2 or 3 bytes, reads those back
 * and compares snapshots of the two. Most refusals come from one valid small record with a single
 * change: version 3 bytes are patched after saving, version 2 records are altered in a layout
 * before encoding. Further tests cover size limits, flags that drop parts on save or read,
 * refilling an existing record, decoding put off until first use, and refills that allocate
 * nothing. The helpers depend on order: minutiae come first, then the ridge counts type, then the
 * ridge counts themselves.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "finger_record_snapshot.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ytest::Bytes;
using ytest::fingerRecordFields;
using ytest::FingerRecordHolder;
using ytest::putU16;
using ytest::putU32;
using ytest::recordFrom;
using ytest::savedRecord;
using ytest::subRecordHandle;
using ytest::V2Layout;

const wchar_t* const invalidFormat = L"Argument is of invalid format";
const wchar_t* const endOfStream = L"Unexpected end of stream";
const wchar_t* const invalidArgument = L"Invalid argument";
const wchar_t* const argumentNull = L"Argument is NULL";
const wchar_t* const outOfRange = L"Argument is out of range";

// The version sits in the top four bits of the flags, so 2 << 28 gives 0x20000000. Zero there
// leaves the choice to the save: 2.3 for a finger, 3.0 for a palm.
constexpr YTemplateFlags version2 = 0x20000000;
constexpr YTemplateFlags version3 = 0x30000000;
// The flags the matchers read gallery records with.
constexpr YTemplateFlags matcherFlags = ytfNoCopy | ytfSkipSingularPoints | ytfSkipBlockOrientations |
                                        ytfSkipCurvatures | ytfSkipGs | ytfFirstSubRecordOnly;
// The numbers are not consecutive, which is why they are listed: the last one is 132, while 3
// belongs to no type.
constexpr YInt32 allTypes[] = {yfrctNone,
                               yfrctFourNeighbors,
                               yfrctEightNeighbors,
                               yfrctFourNeighborsWithIndexes,
                               yfrctEightNeighborsWithIndexes,
                               yfrctVariableNeighborsWithIndexes};

// Options for syntheticRecord. The minutia count is per sub-record, and the defaults give the
// fullest content except for the grid.
struct Synthetic {
    int minutiaCount = 30;
    YInt32 ridgeCountsType = yfrctEightNeighborsWithIndexes;
    YInt32 minutiaFormat = ytest::allMinutiaFields;
    bool grid = false;
    // The round-trip test passes 2 cores to YFingerRecordGetMaxSize as a plain number, so changing
    // this default means changing that call too.
    int coreCount = 2;
    YTemplateFlags creationFlags = 0;
};

// Palm minutiae are drawn over the whole coordinate range and then gathered into a
// 410-unit square, so that they have neighbours within reach.
std::vector<YFingerMinutia> minutiaSet(uint64_t seed, int count, bool palm)
{
    std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(seed, count, palm);
    if (palm) {
        for (YFingerMinutia& minutia : minutiae) {
            // Integer division maps 0-16383 to 0-409, so x ends in 3000-3409 and y in 9000-9409,
            // well inside the 16384-unit palm image.
            minutia.x = static_cast<YUInt16>(3000 + minutia.x / 40);
            minutia.y = static_cast<YUInt16>(9000 + minutia.y / 40);
        }
    }
    return minutiae;
}

// Gives every entry with a neighbour a ridge count: 0-30, now and then unknown.
void setRidgeCounts(const FingerRecordHolder& record, uint64_t seed)
{
    // Has its own generator, so the ridge counts depend on this seed alone and not on how the
    // record was filled.
    ytest::SyntheticRandom random(seed);
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        const HYFingerSubRecord hSubRecord = subRecordHandle(record, i);
        const YInt32 count = fingerRecordFields(record).subRecords[i].Minutiae.Count;
        for (YInt32 m = 0; m < count; ++m) {
            const std::vector<YFingerMinutiaNeighbor> neighbors = ytest::neighborsOf(hSubRecord, m);
            for (YInt32 k = 0; k < static_cast<YInt32>(neighbors.size()); ++k) {
                // A negative index marks a slot that found no neighbour; it keeps what it has.
                if (neighbors[static_cast<size_t>(k)].index < 0) continue;
                // The index is written back unchanged. Counts run to 30 so that some exceed 14,
                // the limit of the narrow coding, and 255 stands for unknown.
                const YFingerMinutiaNeighbor value{neighbors[static_cast<size_t>(k)].index,
                                                   random.chance(15) ? YByte{255}
                                                                     : static_cast<YByte>(random.between(0, 30))};
                // A failed ASSERT leaves this helper but not the test that called it.
                ASSERT_EQ(YFingerSubRecordSetMinutiaNeighbor(hSubRecord, m, k, &value), 0);
            }
        }
    }
}

// A seeded record with six sub-records, singular points and, when asked, a grid.
FingerRecordHolder syntheticRecord(bool palm, uint64_t seed, const Synthetic& synthetic = {})
{
    FingerRecordHolder record = ytest::newSyntheticRecord(palm, synthetic.creationFlags);
    ytest::SyntheticContents contents;
    // The filler adds no minutiae; they are added below from minutiaSet, because palm minutiae
    // have to be gathered before they can be neighbours.
    contents.minutiaCount = 0;
    contents.coreCount = synthetic.coreCount;
    contents.gridWidth = synthetic.grid ? 20 : 0;
    contents.gridHeight = synthetic.grid ? 24 : 0;
    ytest::fillSyntheticRecord(record, seed, contents);
    // Seeds 101 apart give each sub-record its own minutiae while the whole record still follows
    // from one seed.
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
        ytest::addMinutiae(subRecordHandle(record, i), minutiaSet(seed + 101 * i, synthetic.minutiaCount, palm));
    // The palm values 25 and 12 lie outside what a finger record accepts, so the two kinds cannot
    // be confused when read back.
    EXPECT_EQ(YFingerRecordSetPosition(record.get(), palm ? 25 : 7), 0);
    EXPECT_EQ(YFingerRecordSetImpressionType(record.get(), palm ? 12 : 3), 0);
    EXPECT_EQ(YFingerRecordSetPatternClass(record.get(), palm ? 0 : 15), 0);
    EXPECT_EQ(YFingerRecordSetQuality(record.get(), 77), 0);
    EXPECT_EQ(YFingerRecordSetG(record.get(), 12), 0);
    // Free lists are taken from the octant search.
    const YInt32 type = synthetic.ridgeCountsType;
    // For the variable type the eight-neighbour type is set first, which fills the lists; the
    // second call then turns these into free lists. For the other types the second call repeats
    // the first.
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(
                  record.get(), type == yfrctVariableNeighborsWithIndexes ? yfrctEightNeighborsWithIndexes : type),
              0);
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(record.get(), type), 0);
    EXPECT_EQ(YFingerRecordSetMinutiaFormat(record.get(), synthetic.minutiaFormat), 0);
    // Comes last because the slots it fills exist once the minutiae and the ridge counts type are
    // in place. With yfrctNone there are none and nothing is written.
    setRidgeCounts(record, seed + 7);
    return record;
}

// What a record reads back as after a save in this version: version 2 stores no
// minutia type 3 (it becomes 0), version 3 no grid; the narrow coding clips ridge
// counts at 14.
ytest::RecordSnapshot asSavedIn(ytest::RecordSnapshot snapshot, int version, bool palm)
{
    // The snapshot is a by-value copy, so the caller can derive the expectation for both versions
    // from one original.
    for (ytest::SubRecordSnapshot& sub : snapshot.subRecords) {
        for (YFingerMinutia& minutia : sub.minutiae)
            if (version == 2 && minutia.type == 3) minutia.type = 0;
        // For a finger, 20 becomes 14 while 14 and the unknown value 255 stay. Palm records use
        // the wide coding and keep 20.
        for (std::vector<YFingerMinutiaNeighbor>& list : sub.neighbors)
            for (YFingerMinutiaNeighbor& entry : list)
                if (!palm && entry.ridgeCount != 255 && entry.ridgeCount > 14) entry.ridgeCount = 14;
    }
    if (version == 3) snapshot.grid = {0, 0};
    return snapshot;
}

// Runs every ridge counts type with every minutia format value, for fingers in both versions and
// for palms in version 3.
TEST(FingerRecordMemory, EveryKindTypeAndFormatReadsBackAsSaved)
{
    // Advances with every record, so each combination gets different contents, yet a failure can
    // be repeated.
    uint64_t seed = 1;
    for (bool palm : {false, true}) {
        for (YInt32 type : allTypes) {
            for (YInt32 format = 0; format <= ytest::allMinutiaFields; ++format) {
                Synthetic synthetic;
                synthetic.ridgeCountsType = type;
                synthetic.minutiaFormat = format;
                // The grid is requested for fingers only: a palm record is saved as version 3,
                // which would drop it.
                synthetic.grid = !palm;
                const FingerRecordHolder record = syntheticRecord(palm, seed++, synthetic);
                const ytest::RecordSnapshot original = ytest::snapshotOf(record);
                // Palm records skip version 2, which refuses them.
                for (int version : palm ? std::vector<int>{3} : std::vector<int>{2, 3}) {
                    const std::string what = std::string(palm ? "palm" : "finger") + " type " + std::to_string(type) +
                                             " format " + std::to_string(format) + " version " +
                                             std::to_string(version);
                    // Moves the version number into the top four bits, the same values as version2
                    // and version3 above.
                    const YTemplateFlags flags = static_cast<YTemplateFlags>(version) << 28;
                    const Bytes bytes = savedRecord(record, flags);
                    // High four bits major, low four minor: 0x23 is 2.3 and 0x30 is 3.0.
                    ASSERT_EQ(bytes[3], version == 2 ? 0x23 : 0x30) << what;
                    YSizeType maxSize = 0;
                    // The 2, 3 and 1 are the cores, deltas and double cores of the synthetic
                    // record. The grid size is 0 for version 3, because the function refuses a
                    // grid there.
                    ASSERT_EQ(YFingerRecordGetMaxSize(version, palm, format, synthetic.minutiaCount, type, 2, 3, 1,
                                                      version == 2 ? 20 : 0, version == 2 ? 24 : 0, &maxSize),
                              0);
                    // An upper bound, not an exact size: grid codes and free lists can take less
                    // room than the worst case.
                    EXPECT_GE(maxSize, bytes.size()) << what;
                    YFingerRecordReadInfo info{};
                    FingerRecordHolder read;
                    ASSERT_EQ(ytest::readRecord(bytes, 0, &read, &info), 0) << what;
                    EXPECT_EQ(info.majorVersion, version);
                    EXPECT_EQ(info.size, bytes.size());
                    // The 2.3 header is 22 bytes and the 3.0 header 32; the offsets in the patched
                    // cases below count from these.
                    EXPECT_EQ(info.headerSize, version == 2 ? 22 : 32);
                    // Compares with what the version can hold, not with the original itself, since
                    // clipping and dropped parts are expected losses.
                    ytest::expectSameRecord(asSavedIn(original, version, palm), ytest::snapshotOf(read), what);
                    // What was read saves to the same bytes.
                    EXPECT_EQ(savedRecord(read, flags), bytes) << what;
                }
            }
        }
    }
}

// The first sub-record's minutiae start at byte 44 of a saved version-3 record.
constexpr size_t v3FirstMinutia = 44;

// A small version-3 finger record of type 6: one sub-record of 6 minutiae, 2 cores,
// 3 deltas, 1 double core.
Bytes smallV3(bool palm = false, YInt32 type = yfrctEightNeighborsWithIndexes, int coreCount = 2)
{
    Synthetic synthetic;
    // Valid neighbour indices are thus 0-5, which makes 6 the first bad one in the refusal cases.
    synthetic.minutiaCount = 6;
    synthetic.ridgeCountsType = type;
    synthetic.coreCount = coreCount;
    // The fixed seed makes each call with the same arguments return the same bytes.
    const FingerRecordHolder record = syntheticRecord(palm, 40, synthetic);
    // Clears the flags of sub-records 2 to 6 directly, so the save writes the first one alone and
    // the singular points follow it at once.
    fingerRecordFields(record).subRecordFlags = 0;
    return savedRecord(record, version3);
}

// Where the singular points of smallV3 begin: after its one sub-record.
size_t v3PointsAt(const Bytes& bytes) { return 32 + ytest::loadU32Of(bytes, 32); }

// Takes the bytes by value: one valid record serves as the base of many cases and none sees
// another's damage.
Bytes patched(Bytes bytes, const std::function<void(Bytes&)>& patch)
{
    patch(bytes);
    return bytes;
}

// A version-2 record of one sub-record with two minutiae.
V2Layout smallV2(YByte version = 0x23)
{
    V2Layout layout;
    layout.version = version;
    // Format 1 stores a quality per minutia, which makes a minutia 5 bytes long. The record is
    // then 22 + 15 + 2 * 5 = 47 bytes.
    layout.format = 1;
    // The fourth number is the minutia type. YFingerMinutia has the type third, so the expected
    // values in other tests look swapped.
    layout.subRecords[0].minutiae = {{100, 120, 10, 1, 40}, {300, 200, 64, 2, 60}};
    return layout;
}

// The change is made before encoding, so one altered count or size can contradict the rest of the
// record. Byte patches are used for version 3 instead.
Bytes v2With(const std::function<void(V2Layout&)>& change)
{
    V2Layout layout = smallV2();
    change(layout);
    return ytest::v2Record(layout);
}

// One buffer with the flags to read it and the outcome. A code of 0 means the read succeeds, and
// message is then null and unused.
struct ReadCase {
    const char* name;
    Bytes bytes;
    YTemplateFlags flags;
    YResult code;
    const wchar_t* message;
};

// Tries each length, count and range the reader checks, mostly just past its limit, beside near
// misses that must still be accepted. The code alone would not tell the checks apart, since most
// share -13, so the message is compared too.
TEST(FingerRecordMemory, ReadsAndRefusals)
{
    const Bytes v3 = smallV3();
    // Size cases are set relative to this: total + 1 points one byte past the buffer, total + 5
    // goes with five bytes appended.
    const size_t total = v3.size();
    const size_t points = v3PointsAt(v3);
    const Bytes v132 = smallV3(false, yfrctVariableNeighborsWithIndexes);
    const Bytes palm132 = smallV3(true, yfrctVariableNeighborsWithIndexes);
    // Sixteen cores are allowed in a palm but one too many for a finger. The same bytes relabelled
    // as a finger must therefore fail.
    const Bytes palmWith16Cores = smallV3(true, yfrctEightNeighborsWithIndexes, 16);
    // Minutiae take 8 bytes each and their count is at byte 38. With 6 minutiae the ridge counts
    // start at 44 + 8 * 6 = 92, where 44 is the 32-byte header plus the 12-byte sub-record header.
    const auto firstRidgeCounts = [](const Bytes& bytes) { return v3FirstMinutia + 8 * ytest::loadU16Of(bytes, 38); };
    // Sizes in the version 3 cases add up from 32 header bytes, 2 cores of 8, 3 deltas of 8 and a
    // double core of 4. So 32 + 16 + 24 + 3 is one byte short of header and points, and 32 + 44 +
    // 11 is one byte short of a 12-byte sub-record header.
    const std::vector<ReadCase> cases = {
        {"two bytes", {'Y', 'F'}, 0, -15, endOfStream},
        {"18 bytes of YFR", patched(v3, [](Bytes& b) { b.resize(18); }), 0, -15, endOfStream},
        {"major version 4", patched(v3, [](Bytes& b) { b[3] = 0x41; }), 0, -13, L"Invalid YFingerRecord major version"},
        {"v3 header size 31", patched(v3, [](Bytes& b) { putU16(b, 8, 31); }), 0, -13,
         L"YFingerRecord stored header size is less than minimal possible value"},
        {"v3 header past the buffer", patched(v3, [&](Bytes& b) { putU16(b, 8, static_cast<uint32_t>(total + 1)); }), 0,
         -15, endOfStream},
        {"v3 finger with 16 cores", patched(v3, [](Bytes& b) { b[28] = 16; }), 0, -13,
         L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_CORE_COUNT cores"},
        {"v3 finger with 16 deltas", patched(v3, [](Bytes& b) { b[29] = 16; }), 0, -13,
         L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_DELTA_COUNT deltas"},
        {"v3 finger with 16 double cores", patched(v3, [](Bytes& b) { b[30] = 16; }), 0, -13,
         L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT double cores"},
        {"v3 palm with 16 cores", palmWith16Cores, 0, 0, nullptr},
        {"the same as a finger record", patched(palmWith16Cores, [](Bytes& b) { b[10] = 3, b[11] = 7; }), 0, -13,
         L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_CORE_COUNT cores"},
        {"v3 impression type 16", patched(v3, [](Bytes& b) { b[10] = 16; }), 0, -13, invalidFormat},
        {"v3 finger position 20", patched(v3, [](Bytes& b) { b[11] = 20; }), 0, -13, invalidFormat},
        {"v3 width 0", patched(v3, [](Bytes& b) { putU16(b, 12, 0); }), 0, -13, invalidFormat},
        {"v3 pattern class 13", patched(v3, [](Bytes& b) { b[20] = 13; }), 0, -13, invalidFormat},
        {"v3 flags the product type refuses", patched(v3, [](Bytes& b) { b[23] = 3; }), 0, -13, invalidFormat},
        {"v3 byte 31", patched(v3, [](Bytes& b) { b[31] = 1; }), 0, -13, invalidFormat},
        {"v3 total below header and points", patched(v3, [](Bytes& b) { putU32(b, 4, 32 + 16 + 24 + 3); }), 0, -13,
         L"YFingerRecord stored size is less than expected"},
        {"v3 total past the buffer", patched(v3, [&](Bytes& b) { putU32(b, 4, static_cast<uint32_t>(total + 1)); }), 0,
         -15, endOfStream},
        {"v3 no room for a sub-record header", patched(v3, [](Bytes& b) { putU32(b, 4, 32 + 44 + 11); }), 0, -13,
         L"Invalid stored YFingerRecord size: no space for YFingerSubRecord header"},
        {"v3 sub-record header size 11", patched(v3, [](Bytes& b) { b[36] = 11; }), 0, -13,
         L"YFingerSubRecord stored header size is less than minimal possible value"},
        {"v3 sub-record below its header", patched(v3, [](Bytes& b) { putU32(b, 32, 11); }), 0, -13,
         L"YFingerSubRecord stored size is less than expected"},
        {"v3 sub-record past the total", patched(v3, [&](Bytes& b) { putU32(b, 32, static_cast<uint32_t>(total)); }), 0,
         -13, L"Invalid stored YFingerRecord size: no space for YFingerSubRecord"},
        {"v3 finger sub-record of 256 minutiae", patched(v3, [](Bytes& b) { putU16(b, 38, 256); }), 0, -13,
         L"Finger YFingerSubRecord has more than YFINGERR_MAX_FINGER_MINUTIA_COUNT minutiae"},
        {"v3 minutiae past the sub-record", patched(v3, [](Bytes& b) { putU16(b, 38, 60); }), 0, -13,
         L"Invalid stored YFingerSubRecord size: no space for minutiae"},
        {"v3 ridge counts past the sub-record",
         patched(v3, [](Bytes& b) { putU32(b, 40, ytest::loadU32Of(b, 40) + 1); }), 0, -13,
         L"Invalid stored YFingerSubRecord size: no space for ridge counts"},
        {"v3 ridge counts of the wrong size", patched(v3, [](Bytes& b) { putU32(b, 40, ytest::loadU32Of(b, 40) - 4); }),
         0, -13, invalidFormat},
        {"v3 neighbour index beyond the minutiae", patched(v3, [&](Bytes& b) { b[firstRidgeCounts(b)] = 6; }), 0, -13,
         invalidFormat},
        {"v3 free list of 17 (narrow)", patched(v132, [&](Bytes& b) { b[firstRidgeCounts(b)] = 17; }), 0, -13,
         invalidFormat},
        {"v3 free list of 17 (wide)", patched(palm132, [&](Bytes& b) { b[firstRidgeCounts(b)] = 17; }), 0, -13,
         invalidFormat},
        {"v3 minutia y with a reserved bit", patched(v3, [](Bytes& b) { b[v3FirstMinutia + 3] |= 0x40; }), 0, -13,
         invalidFormat},
        {"v3 minutia quality 101", patched(v3, [](Bytes& b) { b[v3FirstMinutia + 5] = 101; }), 0, -13, invalidFormat},
        {"v3 curvature outside the format", patched(v3, [](Bytes& b) { b[26] = 1 | 4; }), 0, -13, invalidFormat},
        {"v3 core with a reserved bit", patched(v3, [&](Bytes& b) { b[points + 1] |= 0x40; }), 0, -13, invalidFormat},
        {"v3 core reserved byte", patched(v3, [&](Bytes& b) { b[points + 7] = 1; }), 0, -13, invalidFormat},
        {"v3 absent core angle not 255", patched(v3, [&](Bytes& b) { b[points + 1] &= 0x7F, b[points + 4] = 3; }), 0,
         -13, invalidFormat},
        {"v3 core beyond the image",
         patched(v3, [&](Bytes& b) { putU16(b, points, 500 | (b[points + 1] & 0x80) << 8); }), 0, -13, invalidFormat},
        {"v3 points skipped", patched(v3, [&](Bytes& b) { putU16(b, points, 500 | (b[points + 1] & 0x80) << 8); }),
         ytfSkipSingularPoints, 0, nullptr},
        {"v3 trailing bytes inside the total",
         patched(v3, [&](Bytes& b) { b.resize(total + 5, 0xEE), putU32(b, 4, static_cast<uint32_t>(total + 5)); }), 0,
         0, nullptr},
        {"v2.0", ytest::v2Record(smallV2(0x20)), 0, 0, nullptr},
        {"v2 header size 18", v2With([](V2Layout& l) { l.version = 0x20, l.headerSize = 18; }), 0, -13,
         L"YFingerRecord stored header size is less than minimal possible value"},
        {"v2.1 header size 21", v2With([](V2Layout& l) { l.version = 0x21, l.headerSize = 21; }), 0, -13,
         L"YFingerRecord stored header size is less than needed for V2.1"},
        {"v2 total below the minimum", v2With([](V2Layout& l) { l.totalSize = 22 + 11 + 4 - 1; }), 0, -13,
         L"YFingerRecord stored size is less than expected"},
        {"v2 total past the buffer", v2With([](V2Layout& l) { l.totalSize = 1000; }), 0, -15, endOfStream},
        {"v2 impression type 10", v2With([](V2Layout& l) { l.impressionType = 10; }), 0, -13, invalidFormat},
        {"v2 position 11", v2With([](V2Layout& l) { l.position = 11; }), 0, -13, invalidFormat},
        {"v2 pattern class 14", v2With([](V2Layout& l) { l.patternClass = 14; }), 0, -13, invalidFormat},
        {"v2 flags the product type refuses",
         v2With([](V2Layout& l) { l.cbeffProductType = 0x0200, l.subRecordFlags = 7; }), 0, -13, invalidFormat},
        {"v2 minutia size 4 with a quality", v2With([](V2Layout& l) { l.minutiaSize = 4; }), 0, -13,
         L"YFingerRecord stored minutia size is less than expected"},
        {"v2 longer minutiae", v2With([](V2Layout& l) { l.minutiaSize = 9; }), 0, 0, nullptr},
        {"v2 minutiae past the total", v2With([](V2Layout& l) { l.totalSize = 22 + 15 + 9; }), 0, -13,
         L"Invalid stored YFingerRecord size: no space for minutiae"},
        {"v2 ridge counts past the total", v2With([](V2Layout& l) {
             // The total of 50 covers header, fixed part and minutiae (47) plus 3 of the 4 ridge
             // count bytes.
             l.ridgeCountsType = 1, l.subRecords[0].ridgeCounts = {1, 2, 3, 4}, l.totalSize = 22 + 15 + 10 + 3;
         }),
         0, -13, L"Invalid stored YFingerRecord size: no space for ridge counts"},
        {"v2 core size 3", v2With([](V2Layout& l) {
             // The three values are count, item size and item bytes. The item size is checked even
             // when the count is 0; 4 is the least for a core.
             l.cores = {0, 3, {}};
         }),
         0, -13, L"YFingerRecord stored core size is less than expected"},
        {"v2 cores past the total", v2With([](V2Layout& l) {
             // One core of 4 bytes is announced but no bytes for it are stored.
             l.cores = {1, 4, {}};
         }),
         0, -13, L"Invalid stored YFingerRecord size: no space for cores"},
        {"v2 delta size 6", v2With([](V2Layout& l) {
             // A delta needs at least 7 bytes, so 6 is refused even with no delta present.
             l.deltas = {0, 6, {}};
         }),
         0, -13, L"YFingerRecord stored delta size is less than expected"},
        {"v2 deltas past the total", v2With([](V2Layout& l) {
             // Two deltas would take 14 bytes, while 7 are there.
             l.deltas = {2, 7, Bytes(7)};
         }),
         0, -13, L"Invalid stored YFingerRecord size: no space for deltas"},
        {"v2 double core size 3", v2With([](V2Layout& l) {
             // Double cores have the same least size as cores, 4 bytes.
             l.doubleCores = {0, 3, {}};
         }),
         0, -13, L"YFingerRecord stored double core size is less than expected"},
        {"v2 double cores past the total", v2With([](V2Layout& l) {
             // One byte short of a single double core.
             l.doubleCores = {1, 4, Bytes(3)};
         }),
         0, -13, L"Invalid stored YFingerRecord size: no space for double cores"},
        {"v2 block orientations of 1 byte", v2With([](V2Layout& l) { l.blockOrientations = {0}; }), 0, -13,
         invalidFormat},
        {"v2 block orientations past the total", v2With([](V2Layout& l) {
             // The total of 49 leaves 2 of the 3 block orientation bytes inside the record.
             l.blockOrientations = {0, 0, 5}, l.totalSize = 22 + 15 + 10 + 2;
         }),
         0, -13, L"Invalid stored YFingerRecord size: no space for BO"},
        {"v2 grid 129 blocks wide", v2With([](V2Layout& l) {
             // The first two bytes hold width and height less one, so 128 means 129 blocks, one
             // over the limit of 128.
             l.blockOrientations = {128, 0, 0xE0};
         }),
         0, -13, invalidFormat},
        {"v2 grid codes short of the length", v2With([](V2Layout& l) {
             // A grid of 2 by 1 blocks needs two codes, and the data ends after one.
             l.blockOrientations = {1, 0, 5};
         }),
         0, -13, invalidFormat},
        {"v2 grid codes within a longer length", v2With([](V2Layout& l) {
             // A 1 by 1 grid is complete after the code 5; the leftover 6 is refused because the
             // codes must use up the stated length.
             l.blockOrientations = {0, 0, 5, 6};
         }),
         0, -13, invalidFormat},
        {"v2 grid skipped", v2With([](V2Layout& l) {
             // The same bytes as the short grid above. They pass because a skipped grid is stepped
             // over without being decoded.
             l.blockOrientations = {1, 0, 5};
         }),
         ytfSkipBlockOrientations, 0, nullptr},
        {"v2 minutia type 3", v2With([](V2Layout& l) { l.subRecords[0].minutiae[0].type = 3; }), 0, -13, invalidFormat},
        {"v2 minutia beyond the image", v2With([](V2Layout& l) { l.subRecords[0].minutiae[0].x = 500; }), 0, -13,
         invalidFormat},
        {"v2 unbounded coordinates", v2With([](V2Layout& l) { l.subRecords[0].minutiae[0].x = 500; }),
         ytfUnboundedCoordinates, 0, nullptr},
        {"v2 core beyond the image", v2With([](V2Layout& l) {
             // The core's word is appended after the assignment, which would otherwise replace the
             // items with an empty list.
             l.cores = {1, 4, {}}, ytest::appendU32(l.cores.items, ytest::v2Word(10, 600, 0));
         }),
         0, -13, invalidFormat},
        {"v2 unknown ridge-counts type", v2With([](V2Layout& l) {
             // Reading tolerates a stored type of 3, though YFingerRecordGetSize and
             // YFingerRecordGetMaxSize refuse that value.
             l.ridgeCountsType = 3, l.subRecords[0].ridgeCounts = {9, 9};
         }),
         0, 0, nullptr},
        {"v2 type 0 with data", v2With([](V2Layout& l) {
             // The layout's type is 0 here, meaning no ridge counts, so the two stored bytes
             // contradict it.
             l.subRecords[0].ridgeCounts = {9, 9};
         }),
         0, -13, invalidFormat},
        {"v2 trailing bytes inside the total",
         patched(ytest::v2Record(smallV2()),
                 [](Bytes& b) { b.push_back(0xEE), putU16(b, 4, static_cast<uint32_t>(b.size())); }),
         0, 0, nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh holder per case, so the null check below cannot be satisfied or spoiled by an
        // earlier record.
        FingerRecordHolder record;
        const YResult result = ytest::readRecord(c.bytes, c.flags, &record);
        EXPECT_EQ(result, c.code);
        if (c.code < 0) {
            EXPECT_TRUE(ytest::hasError(c.code, c.message));
            // A failed read must not hand out a partly filled record.
            EXPECT_EQ(record.get(), nullptr);
        }
        // The check reads with flags 0.
        if (c.flags == 0) {
            // Cases with flags are left out because they pass only thanks to the flag: the record
            // with the core beyond the image, for instance, is refused without
            // ytfSkipSingularPoints.
            EXPECT_EQ(YFingerRecordCheck(c.bytes.data(), static_cast<YSizeType>(c.bytes.size())), c.code);
        }
    }
}

TEST(FingerRecordMemory, ArgumentChecks)
{
    const Bytes bytes = smallV3();
    HYFingerRecord hRecord = nullptr;
    EXPECT_Y_ERROR(YFingerRecordCreateFromMemory(nullptr, 10, 0, nullptr, &hRecord), -11, argumentNull);
    EXPECT_Y_ERROR(
        YFingerRecordCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, nullptr, nullptr), -11,
        argumentNull);
    FingerRecordHolder record = recordFrom(bytes);
    // The stated size of 10 would not hold a record either; the null handle is what gets reported.
    EXPECT_Y_ERROR(YFingerRecordReadFromMemory(nullptr, bytes.data(), 10, 0, nullptr), -11, L"hRecord is NULL",
                   L"hRecord");
    YSizeType size = 0;
    EXPECT_Y_ERROR(YFingerRecordSaveToMemory(record.get(), nullptr, 0, 0, nullptr), -11, L"pSize is NULL", L"pSize");
    EXPECT_Y_ERROR(YFingerRecordSaveToMemory(record.get(), nullptr, 10, 0, &size), -11, L"pBuffer is NULL", L"pBuffer");
    // One byte less than the save needs. This counts as an invalid argument, -10, not as the end
    // of a stream.
    Bytes small(savedRecord(record).size() - 1);
    EXPECT_Y_ERROR(
        YFingerRecordSaveToMemory(record.get(), small.data(), static_cast<YSizeType>(small.size()), 0, &size), -10,
        invalidArgument);
    // A record whose fields were written directly to values no saved record holds.
    fingerRecordFields(record).ridgeCountsType = 3;
    // Keep this last: the direct write above leaves the record unfit for saving.
    EXPECT_Y_ERROR(YFingerRecordGetSize(record.get(), 0, &size), -10, invalidArgument);
}

// A record made without ytfAllowRefill or ytfReusable cannot be read into again, and the refusal
// must come before its contents are touched.
TEST(FingerRecordMemory, RefillNeedsARecordMadeForIt)
{
    // The two records differ in version and minutia count (6 and 2), so a partial overwrite would
    // show in the snapshot.
    const Bytes first = smallV3(), second = ytest::v2Record(smallV2());
    FingerRecordHolder fixed = recordFrom(first);
    const ytest::RecordSnapshot before = ytest::snapshotOf(fixed);
    EXPECT_Y_ERROR(
        YFingerRecordReadFromMemory(fixed.get(), second.data(), static_cast<YSizeType>(second.size()), 0, nullptr), -7,
        L"Attempted to execute operation that is not valid for the object");
    ytest::expectSameRecord(before, ytest::snapshotOf(fixed), "left unchanged");

    // Either flag is enough by itself.
    for (YTemplateFlags flags : {ytfAllowRefill, ytfReusable}) {
        HYFingerRecord hRecord = nullptr;
        // Starts as a 1 by 1 record, and that width is what the failed refill below has to return
        // to.
        ASSERT_EQ(YFingerRecordCreate(1, 1, 1, 1, flags, &hRecord), 0);
        FingerRecordHolder refilled(hRecord);
        const ytest::SavedBuffer buffer(second);
        EXPECT_EQ(YFingerRecordReadFromMemory(hRecord, buffer.data(), buffer.size(), 0, nullptr), 0);
        // Two is the minutia count of smallV2, which proves the contents were replaced.
        EXPECT_EQ(fingerRecordFields(refilled).subRecords[0].Minutiae.Count, 2);
        // A failed refill leaves the record reset, of the kind it had.
        const Bytes palm = smallV3(true);
        const ytest::SavedBuffer broken(patched(palm, [](Bytes& b) { b[31] = 1; }));
        // Byte 31 must be 0, so the read fails although the rest of the palm record is valid.
        EXPECT_EQ(YFingerRecordReadFromMemory(hRecord, broken.data(), broken.size(), 0, nullptr), -13);
        // The refused palm record carries impression type 12 and six minutiae. Seeing 0 here and
        // no minutiae below shows that neither its values nor those of the previous refill remain.
        EXPECT_EQ(fingerRecordFields(refilled).impressionType, 0);
        EXPECT_EQ(fingerRecordFields(refilled).width, 1);
        EXPECT_EQ(fingerRecordFields(refilled).subRecords[0].Minutiae.Count, 0);
    }
}

// Which version a save picks, and which it refuses.
TEST(FingerRecordMemory, SaveVersions)
{
    const FingerRecordHolder palm = syntheticRecord(true, 3);
    EXPECT_EQ(savedRecord(palm)[3], 0x30);
    YSizeType size = 0;
    EXPECT_Y_ERROR(YFingerRecordGetSize(palm.get(), version2, &size), -7,
                   L"Can not save palmprint YFingerRecord in V2 format");
    // Versions 1, 4 and 15 in the top four bits: one below the range a save can write, one above
    // it, and all bits set.
    for (YTemplateFlags flags : {0x10000000u, 0x40000000u, 0xF0000000u})
        EXPECT_Y_ERROR(YFingerRecordGetSize(palm.get(), flags, &size), -10, L"flags specifies unknown version",
                       L"flags");
    const FingerRecordHolder finger = syntheticRecord(false, 4);
    EXPECT_EQ(savedRecord(finger)[3], 0x23);
    EXPECT_EQ(savedRecord(finger, version3)[3], 0x30);
}

// Sub-records 2, 4 and 6 store End and Bifurcation exchanged before version 2.3.
TEST(FingerRecordMemory, Version22ExchangesTheTypesOfInvertedSubRecords)
{
    V2Layout layout = smallV2(0x22);
    // The five low bits stand for sub-records 2 to 6, so 31 makes all six present.
    layout.subRecordFlags = 31;
    // One minutia of each type, so that an exchange shows and the unaffected type 0 can be checked
    // as well.
    for (auto& subRecord : layout.subRecords) subRecord.minutiae = {{10, 10, 0, 1}, {20, 20, 0, 2}, {30, 30, 0, 0}};
    for (YByte version : {0x22, 0x23}) {
        layout.version = version;
        const FingerRecordHolder record = recordFrom(ytest::v2Record(layout));
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            // The index starts at 0, so odd values are sub-records 2, 4 and 6. In version 2.2
            // their stored 1 reads as 2 and 2 as 1; the same bytes under 2.3 read unchanged.
            const bool exchanged = version == 0x22 && i % 2 == 1;
            const std::vector<YFingerMinutia> minutiae = ytest::minutiaeOf(subRecordHandle(record, i));
            ASSERT_EQ(minutiae.size(), 3u);
            EXPECT_EQ(minutiae[0].type, exchanged ? 2 : 1) << int{version} << " " << i;
            EXPECT_EQ(minutiae[1].type, exchanged ? 1 : 2) << int{version} << " " << i;
            EXPECT_EQ(minutiae[2].type, 0);
        }
    }
}

TEST(FingerRecordMemory, Version20HasNoQualitiesNorProductType)
{
    V2Layout layout = smallV2(0x20);
    // Set in the layout on purpose: version 2.0 does not store it, so 255 must come back and not
    // 7.
    layout.subRecords[0].quality = 7;
    YFingerRecordReadInfo info{};
    FingerRecordHolder record;
    ASSERT_EQ(ytest::readRecord(ytest::v2Record(layout), 0, &record, &info), 0);
    EXPECT_EQ(info.minorVersion, 0);
    // Three bytes shorter than the 22 of version 2.3.
    EXPECT_EQ(info.headerSize, 19);
    EXPECT_EQ(fingerRecordFields(record).subRecords[0].quality, 255);
    EXPECT_EQ(fingerRecordFields(record).cbeffProductType, 0);
    // Only the sub-record quality is missing in 2.0; the minutiae keep their own 40 and 60. The
    // two trailing 255 values are fields that format 1 does not store.
    EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, 0)),
              (std::vector<YFingerMinutia>{{100, 120, 1, 10, 40, 255, 255}, {300, 200, 2, 64, 60, 255, 255}}));
}

TEST(FingerRecordMemory, AbsentDeltaAnglesStayAbsent)
{
    const FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // The -1 between two real angles checks that a missing angle neither shifts the others nor
    // turns into 0 or 255.
    const YFingerDelta delta{40, 50, 17, -1, 200};
    ASSERT_EQ(YFingerRecordAddDelta(record.get(), &delta), 0);
    const YFingerCore core{60, 70, -1};
    ASSERT_EQ(YFingerRecordAddCore(record.get(), &core), 0);
    for (YTemplateFlags version : {version2, version3}) {
        const FingerRecordHolder read = recordFrom(savedRecord(record, version));
        YFingerDelta readDelta{};
        YFingerCore readCore{};
        ASSERT_EQ(YFingerRecordGetDelta(read.get(), 0, &readDelta), 0);
        ASSERT_EQ(YFingerRecordGetCore(read.get(), 0, &readCore), 0);
        EXPECT_EQ(readDelta, delta);
        EXPECT_EQ(readCore, core);
    }
}

// The source has every optional part, so whatever is absent after reading was dropped by the save
// flags.
TEST(FingerRecordMemory, SaveFlagsDropWhatTheyName)
{
    Synthetic synthetic;
    synthetic.grid = true;
    const FingerRecordHolder record = syntheticRecord(false, 9, synthetic);
    const FingerRecordHolder read = recordFrom(savedRecord(
        record, ytfSkipRidgeCounts | ytfSkipSingularPoints | ytfSkipBlockOrientations | ytfSkipQualities | ytfSkipGs));
    const YFingerRecord& fields = fingerRecordFields(read);
    EXPECT_EQ(fields.ridgeCountsType, yfrctNone);
    // Quality and G are removed from the format, so curvature is the one field left.
    EXPECT_EQ(fields.minutiaFormat, yfmfCurvature);
    // Counts are not negative, so a sum of 0 means all three lists are empty.
    EXPECT_EQ(fields.Cores.Count + fields.Deltas.Count + fields.DoubleCores.Count, 0);
    EXPECT_EQ(fields.boWidth, 0);
    EXPECT_TRUE(ytest::neighborsOf(subRecordHandle(read, 0), 0).empty());
    const YFingerMinutia minutia = ytest::minutiaeOf(subRecordHandle(read, 0))[0];
    // A missing quality reads as 0 but a missing G as 255; the two defaults are not
    // interchangeable.
    EXPECT_EQ(minutia.quality, 0);
    EXPECT_EQ(minutia.g, 255);
    // Compared with the source record to show that dropping its neighbours in the minutia left the
    // curvature intact.
    EXPECT_EQ(minutia.curvature, ytest::minutiaeOf(subRecordHandle(record, 0))[0].curvature);
}

// The dropped parts are present in the stored bytes and are passed over while reading, so the
// later parts must still be found at the right place.
TEST(FingerRecordMemory, ReadFlagsDropWhatTheyName)
{
    Synthetic synthetic;
    synthetic.grid = true;
    const FingerRecordHolder record = syntheticRecord(false, 10, synthetic);
    // Without a version flag the finger record is saved as version 2.3.
    const Bytes v2 = savedRecord(record), v3 = savedRecord(record, version3);
    for (const Bytes* bytes : {&v2, &v3}) {
        const FingerRecordHolder read = recordFrom(*bytes, ytfSkipSingularPoints | ytfSkipBlockOrientations |
                                                               ytfSkipQualities | ytfFirstSubRecordOnly);
        const YFingerRecord& fields = fingerRecordFields(read);
        EXPECT_EQ(fields.minutiaFormat, yfmfCurvature | yfmfG);
        // With the first sub-record alone read, the flags for the other five are cleared, even
        // though their data follows in the buffer.
        EXPECT_EQ(fields.subRecordFlags, 0);
        EXPECT_EQ(fields.subRecords[1].Minutiae.Count, 0);
        EXPECT_EQ(fields.Cores.Count, 0);
        EXPECT_EQ(fields.boWidth, 0);
        EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(read, 0))[0].quality, 0);
    }
    // Skipped ridge counts: version 2 reads type 0, version 3 keeps the type and finds
    // the octant neighbours again, without ridge counts.
    const FingerRecordHolder fromV2 = recordFrom(v2, ytfSkipRidgeCounts);
    EXPECT_EQ(fingerRecordFields(fromV2).ridgeCountsType, yfrctNone);
    EXPECT_TRUE(ytest::neighborsOf(subRecordHandle(fromV2, 0), 0).empty());
    const FingerRecordHolder fromV3 = recordFrom(v3, ytfSkipRidgeCounts);
    EXPECT_EQ(fingerRecordFields(fromV3).ridgeCountsType, yfrctEightNeighborsWithIndexes);
    const std::vector<YFingerMinutiaNeighbor> original = ytest::neighborsOf(subRecordHandle(record, 0), 0);
    const std::vector<YFingerMinutiaNeighbor> found = ytest::neighborsOf(subRecordHandle(fromV3, 0), 0);
    // Must stop the test on a mismatch, because the loop indexes both lists by the size of one.
    ASSERT_EQ(found.size(), original.size());
    for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].index, original[k].index);
        // The indices can be worked out again from the minutiae, but the ridge counts cannot, so
        // they become unknown.
        EXPECT_EQ(found[k].ridgeCount, 255);
    }
}

// The narrow coding keeps ridge counts 0-14 and unknown; the wide one every byte.
TEST(FingerRecordMemory, RidgeCountsAboveFourteenAreClippedByTheNarrowCoding)
{
    for (bool palm : {false, true}) {
        FingerRecordHolder record = ytest::newSyntheticRecord(palm);
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctFourNeighborsWithIndexes), 0);
        // Two minutiae lie 50 units from the first, one along x and one along y, which gives it
        // two neighbours with known slots.
        const std::vector<YFingerMinutia> minutiae = {
            {100, 100, 1, 0, 0, 255, 255}, {150, 100, 1, 0, 0, 255, 255}, {100, 150, 1, 0, 0, 255, 255}};
        ytest::addMinutiae(subRecordHandle(record, 0), minutiae);
        const std::vector<YFingerMinutiaNeighbor> before = ytest::neighborsOf(subRecordHandle(record, 0), 0);
        // The counts below are set for slots 0 and 1, so the order of the neighbours has to be
        // settled first.
        ASSERT_EQ(before[0].index, 1);
        ASSERT_EQ(before[1].index, 2);
        // The indices repeat the neighbours found above; 20 is over the narrow limit and 255 is
        // unknown.
        const YFingerMinutiaNeighbor twenty{1, 20}, unknown{2, 255};
        ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 0, &twenty), 0);
        ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 1, &unknown), 0);
        for (YTemplateFlags version :
             palm ? std::vector<YTemplateFlags>{version3} : std::vector<YTemplateFlags>{version2, version3}) {
            const FingerRecordHolder read = recordFrom(savedRecord(record, version));
            const std::vector<YFingerMinutiaNeighbor> after = ytest::neighborsOf(subRecordHandle(read, 0), 0);
            // A finger's 20 is clipped to 14 in both versions, since the kind of record and not
            // the version selects the coding.
            EXPECT_EQ(after[0].ridgeCount, palm ? 20 : 14);
            // Unknown has to survive as such; clipping it like a number would turn it into a real
            // count of 14.
            EXPECT_EQ(after[1].ridgeCount, 255);
        }
    }
}

// A stored size field of 16 bits cannot frame a larger record: such a record is
// refused rather than written with a truncated size; version 3 holds it.
TEST(FingerRecordMemory, Version2RefusesARecordItsSizeFieldCannotSay)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    YFingerRecord& fields = fingerRecordFields(record);
    ytest::SyntheticContents contents;
    contents.minutiaCount = 0;
    // Fifteen of each is the most a finger record may hold, and 128 by 128 below is the largest
    // grid.
    contents.coreCount = contents.deltaCount = contents.doubleCoreCount = 15;
    contents.gridWidth = contents.gridHeight = 128;
    ytest::fillSyntheticRecord(record, 5, contents);
    // A grid that codes to one byte a cell.
    for (int i = 0; i < 128 * 128; ++i) fields.blockOrientations[i] = static_cast<YByte>(i % 2 == 0 ? 0 : 60);
    // Set before the minutiae are added, so that a list exists for each one when the entries are
    // written below.
    ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctVariableNeighborsWithIndexes), 0);
    // Full free lists of 16 neighbours each.
    for (int s = 0; s < YFINGERR_SUB_RECORD_COUNT; ++s) {
        // The finger limit, one below the 256 that the reader refuses.
        std::vector<YFingerMinutia> minutiae(255);
        for (int i = 0; i < 255; ++i)
            minutiae[static_cast<size_t>(i)] = {static_cast<YUInt16>(i), static_cast<YUInt16>(s), 1, 0, 5, 6, 7};
        ytest::addMinutiae(subRecordHandle(record, s), minutiae);
        // The lists are filled in place, past the setters; the count and the entries must agree
        // because nothing checks them here.
        auto* lists = static_cast<YFingerMinutiaNeighbors*>(fields.subRecords[s].MinutiaeNeighbors.Items);
        for (int i = 0; i < 255; ++i) {
            // The neighbours are the next 16 minutiae, wrapping at 255: the first neighbour of
            // minutia 254 is 0. None is its own neighbour, because k + 1 stays below 255.
            lists[i].count = 16;
            for (int k = 0; k < 16; ++k) lists[i].entries[k] = {(i + k + 1) % 255, 3};
        }
    }
    YSizeType maxSize = 0;
    ASSERT_EQ(YFingerRecordGetMaxSize(2, Y_FALSE, 7, 255, 132, 15, 15, 15, 128, 128, &maxSize), 0);
    // The parts come to 57 fixed bytes, 6 * 255 * (7 + 25) = 48960 for minutiae and lists, 225 for
    // singular points and 16384 + 2 for the grid. That is 65628, or 93 over what 16 bits can say.
    EXPECT_GT(maxSize, 65535u);
    YSizeType size = 0;
    EXPECT_Y_ERROR(YFingerRecordGetSize(record.get(), 0, &size), -8, L"Overflow occured");
    // Larger than the record needs, so the refusal cannot come from a lack of room. The 0xEE
    // filling reveals whether writing began before the size was checked.
    Bytes buffer(70000, 0xEE);
    EXPECT_EQ(YFingerRecordSaveToMemory(record.get(), buffer.data(), static_cast<YSizeType>(buffer.size()), 0, &size),
              -8);
    EXPECT_EQ(buffer[0], 0xEE);
    // Without the grid it fits.
    EXPECT_EQ(YFingerRecordGetSize(record.get(), ytfSkipBlockOrientations, &size), 0);
    // Leaving out the grid saves over 16000 bytes, which brings the record down to about 49000.
    EXPECT_LE(size, 65535u);
    const Bytes v3 = savedRecord(record, version3);
    const FingerRecordHolder read = recordFrom(v3);
    // The last minutia of the last sub-record still has its full list, so nothing was cut off at
    // the end.
    EXPECT_EQ(ytest::neighborsOf(subRecordHandle(read, 5), 254).size(), 16u);
}

TEST(FingerRecordMemory, MaxSizes)
{
    YSizeType size = 0;
    // Version 0 picks the version by kind, as saving does: 2 for the finger here, 3 for the palm
    // below.
    EXPECT_EQ(YFingerRecordGetMaxSize(0, Y_FALSE, 0, 0, 0, 0, 0, 0, 0, 0, &size), 0);
    // The 37 bytes include the header and the first sub-record; each of the other five adds 4.
    EXPECT_EQ(size, 37u + 5 * 4);
    EXPECT_EQ(YFingerRecordGetMaxSize(0, Y_TRUE, 0, 0, 0, 0, 0, 0, 0, 0, &size), 0);
    // In version 3 all six sub-records have a 12-byte header, which gives 104 bytes for an empty
    // palm.
    EXPECT_EQ(size, 32u + 6 * 12);
    // One minutia of type 132: 25 bytes narrow, 50 wide, each padded to 28 and 52.
    EXPECT_EQ(YFingerRecordGetMaxSize(3, Y_FALSE, 7, 1, 132, 1, 1, 1, 0, 0, &size), 0);
    // Per sub-record 12 header bytes, an 8-byte minutia and 28 for its padded list; the core,
    // delta and double core add 8, 8 and 4. The sum is 340.
    EXPECT_EQ(size, 32u + 6 * (12 + 8 + 28) + 8 + 8 + 4);
    EXPECT_EQ(YFingerRecordGetMaxSize(3, Y_TRUE, 7, 1, 132, 1, 1, 1, 0, 0, &size), 0);
    // The padded wide list of 52 raises the sum to 484.
    EXPECT_EQ(size, 32u + 6 * (12 + 8 + 52) + 8 + 8 + 4);
    EXPECT_EQ(YFingerRecordGetMaxSize(2, Y_FALSE, 7, 1, 132, 1, 1, 1, 2, 3, &size), 0);
    // Version 2 does not pad: the list stays at 25 bytes. The last two terms are the 2 by 3 grid
    // at a byte a block and its two size bytes, 272 in all.
    EXPECT_EQ(size, 37u + 5 * 4 + 6 * (7 + 25) + 4 + 7 + 4 + 6 + 2);

    // Each row has one value out of range or out of place. The range rows go one past the limit:
    // 255 minutiae and 15 cores for a finger, 65535 and 255 for a palm, 128 blocks. A null param
    // means the error names no parameter.
    const struct {
        YInt32 version;
        YBool palm;
        YInt32 format, minutiae, type, cores, boWidth, boHeight;
        YResult code;
        const wchar_t* message;
        const wchar_t* param;
    } refusals[] = {
        {2, Y_FALSE, 8, 0, 0, 0, 0, 0, -10, invalidArgument, nullptr},
        {2, Y_FALSE, 0, 256, 0, 0, 0, 0, -12, outOfRange, nullptr},
        {3, Y_TRUE, 0, 65536, 0, 0, 0, 0, -12, outOfRange, nullptr},
        {2, Y_FALSE, 0, 0, 0, 16, 0, 0, -12, outOfRange, nullptr},
        {3, Y_TRUE, 0, 0, 0, 256, 0, 0, -12, outOfRange, nullptr},
        {2, Y_FALSE, 0, 0, 3, 0, 0, 0, -10, invalidArgument, nullptr},
        {2, Y_TRUE, 0, 0, 0, 0, 0, 0, -10, L"isPalm is invalid", L"isPalm"},
        {2, Y_FALSE, 0, 0, 0, 0, 129, 0, -12, outOfRange, nullptr},
        {3, Y_FALSE, 0, 0, 0, 0, 1, 0, -10, L"boWidth is invalid", L"boWidth"},
        {3, Y_FALSE, 0, 0, 0, 0, 0, 1, -10, L"boHeight is invalid", L"boHeight"},
        {1, Y_FALSE, 0, 0, 0, 0, 0, 0, -10, L"version is invalid", L"version"},
    };
    for (const auto& r : refusals) {
        EXPECT_Y_ERROR(YFingerRecordGetMaxSize(r.version, r.palm, r.format, r.minutiae, r.type, r.cores, 0, 0,
                                               r.boWidth, r.boHeight, &size),
                       r.code, r.message, r.param);
    }
    EXPECT_Y_ERROR(YFingerRecordGetMaxSize(0, Y_FALSE, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), -11, argumentNull);
}

// Reading with ytfNoCopy only checks and remembers where the minutiae lie; a
// sub-record is decoded on its first use, and a fault in its minutiae shows then.
TEST(FingerRecordMemory, NoCopyDecodesOnFirstUse)
{
    // Serves as the expected result too: saving the record after it has been decoded must give
    // these bytes again.
    const Bytes v3 = smallV3();
    // The record keeps pointing into this buffer, so the buffer has to outlive it. Being declared
    // first, it is destroyed after the record holder.
    const ytest::SavedBuffer buffer(v3);
    HYFingerRecord hRecord = nullptr;
    ASSERT_EQ(YFingerRecordCreateFromMemory(buffer.data(), buffer.size(), ytfNoCopy, nullptr, &hRecord), 0);
    FingerRecordHolder record(hRecord);
    // Starts at -1 so that the 0 read below is known to have been written by the call.
    YInt32 count = -1;
    EXPECT_EQ(YFingerRecordGetMinutiaCount(hRecord, &count), 0);
    // Asking for the count does not trigger decoding, so the stored six minutiae do not show yet.
    EXPECT_EQ(count, 0);
    // Reading the neighbours is the first use and decodes the sub-record; the eight-neighbour type
    // has 8 slots whether or not they are filled.
    EXPECT_EQ(ytest::neighborsOf(subRecordHandle(record, 0), 0).size(), 8u);
    EXPECT_EQ(YFingerRecordGetMinutiaCount(hRecord, &count), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(savedRecord(record, version3), v3);

    const ytest::SavedBuffer broken(patched(v3, [](Bytes& b) { b[v3FirstMinutia + 5] = 101; }));
    // Succeeds despite the minutia quality of 101, which is over the limit of 100; an ordinary
    // read refuses it at this point. The handle variable can be reused because the first record
    // belongs to its holder.
    ASSERT_EQ(YFingerRecordCreateFromMemory(broken.data(), broken.size(), ytfNoCopy, nullptr, &hRecord), 0);
    FingerRecordHolder lazy(hRecord);
    // Decodes now and reports the same error an ordinary read would have given.
    EXPECT_Y_ERROR(YFingerSubRecordUpdate(subRecordHandle(lazy, 0)), -13, invalidFormat);
    EXPECT_EQ(YFingerRecordGetMinutiaCount(hRecord, &count), 0);
    // The failed decoding leaves the sub-record empty, not half filled.
    EXPECT_EQ(count, 0);
    YSizeType size = 0;
    // The size depends on the minutiae, so this call has to decode them as well and passes on the
    // failure.
    EXPECT_EQ(YFingerRecordGetSize(hRecord, 0, &size), -13);
}

// The matchers refill one reusable record for every comparison.
TEST(FingerRecordMemory, RefillingAReusableRecordAllocatesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    Synthetic finger;
    finger.grid = true;
    Synthetic palm;
    palm.minutiaCount = 200;
    palm.ridgeCountsType = yfrctVariableNeighborsWithIndexes;
    // Version 2 finger, version 3 finger and palm in turn, so the record changes version and kind
    // between refills and has to keep storage large enough for each.
    const Bytes records[] = {savedRecord(syntheticRecord(false, 20, finger)),
                             savedRecord(syntheticRecord(false, 21, finger), version3),
                             savedRecord(syntheticRecord(true, 22, palm))};
    HYFingerRecord hRecord = nullptr;
    ASSERT_EQ(YFingerRecordCreate(1, 1, 1, 1, ytfReusable, &hRecord), 0);
    FingerRecordHolder record(hRecord);
    // Updating every sub-record forces the decoding that ytfNoCopy postpones; without it the
    // matcher flags would measure a read that did almost no work.
    const auto refillAndUse = [&](const Bytes& bytes, YTemplateFlags flags) {
        EXPECT_EQ(
            YFingerRecordReadFromMemory(hRecord, bytes.data(), static_cast<YSizeType>(bytes.size()), flags, nullptr),
            0);
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
            EXPECT_EQ(YFingerSubRecordUpdate(subRecordHandle(record, i)), 0);
    };
    // The matcher flags skip most parts and the second pass with 0 reads everything, so each needs
    // its own round of growing before the count starts.
    for (YTemplateFlags flags : {matcherFlags, YTemplateFlags{0}}) {
        for (const Bytes& bytes : records) refillAndUse(bytes, flags); // the lists and the grid storage grow
        for (const Bytes& bytes : records) {
            // Created after the warm-up round, so it sees just the repeated refills of this one
            // buffer.
            ytest::AllocationCounter allocations;
            EXPECT_EQ(YFingerRecordReadFromMemory(hRecord, bytes.data(), static_cast<YSizeType>(bytes.size()), flags,
                                                  nullptr),
                      0);
            YInt32 count = -1;
            EXPECT_EQ(YFingerRecordGetMinutiaCount(hRecord, &count), 0);
            // Under the matcher flags the minutiae are not decoded yet and the count is 0; with
            // flags 0 they are there straight after the read.
            EXPECT_EQ(count, flags == 0 ? fingerRecordFields(record).subRecords[0].Minutiae.Count : 0);
            // A second refill over a record that is already filled, this time with decoding, under
            // the same counter.
            refillAndUse(bytes, flags);
            EXPECT_EQ(allocations.count(), 0u) << flags;
            // Shows that minutiae were really decoded, so the absence of allocations is not that
            // of an empty record.
            EXPECT_GT(fingerRecordFields(record).subRecords[0].Minutiae.Count, 0);
        }
    }
}

} // namespace
