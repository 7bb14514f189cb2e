/*
 * Checks how the version 1 byte layout of a finger record is decoded into record fields. Each test
 * describes a record in a V1Layout, turns it into bytes with v1Record, and passes them through
 * readV1 into a record made by emptyRecord. The bytes hold a header, minutiae, singular points,
 * block orientations and G values in that order, and flag bits in the first byte tell which
 * optional parts are there. A part that is skipped must still be measured, or the ones after it
 * would be read from the wrong place.
 */
#include "biometrics/templates/FingerRecordV1.h"

#include "biometrics/templates/FingerBlockOrientations.h"
#include "finger_record_v1.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::Bytes;
using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::V1Item;
using ytest::V1Layout;

// A record as a read starts from: reset, sizes 1.
FingerRecordHolder emptyRecord(YTemplateFlags flags = 0)
{
    // Sizes of 1 make it visible whether a read widened the image: a part that must not count
    // leaves them at 1.
    HYFingerRecord hRecord = nullptr;
    EXPECT_EQ(YFingerRecordCreate(1, 1, 1, 1, flags, &hRecord), 0);
    return FingerRecordHolder(hRecord);
}

// Reads the bytes, held in a block of exactly their size, into record.
YResult readV1(const FingerRecordHolder& record, const Bytes& bytes, YTemplateFlags flags = 0, bool refill = false,
               YFingerRecordReadInfo* pInfo = nullptr)
{
    // No spare bytes follow the data, so a read past the end leaves the allocated block, where a
    // memory checker can notice it.
    const auto block = ytest::exactCopy(bytes);
    return y::templates::readFingerRecordV1(fingerRecordFields(record), block.get(),
                                            static_cast<YSizeType>(bytes.size()), flags, refill, pInfo);
}

std::vector<YFingerMinutia> minutiaeRead(const FingerRecordHolder& record)
{
    return ytest::minutiaeOf(ytest::subRecordHandle(record, yfsrSubRecord));
}

TEST(FingerRecordV1Read, OneMinutiaAtTheOrigin)
{
    V1Layout layout;
    layout.minutiae = {{100, 200, 60, yfmtBifurcation}};
    const Bytes bytes = ytest::v1Record(layout);
    // Pins the stored form of an origin of 0, 0: these three bytes are not all zero, so the reader
    // has to convert them before adding the origin to the coordinates.
    ASSERT_EQ((Bytes{bytes[2], bytes[3], bytes[4]}), (Bytes{0x00, 0x08, 0x80}));
    FingerRecordHolder record = emptyRecord();
    YFingerRecordReadInfo info{};
    ASSERT_EQ(readV1(record, bytes, 0, false, &info), 0);
    const YFingerRecord& fields = fingerRecordFields(record);
    // The sizes come from the points, as the largest x and y plus one: 100 and 200 give 101 and
    // 201.
    EXPECT_EQ(fields.width, 101);
    EXPECT_EQ(fields.height, 201);
    EXPECT_EQ(fields.horzResolution, 500);
    EXPECT_EQ(fields.vertResolution, 500);
    EXPECT_EQ(fields.position, 0);
    EXPECT_EQ(fields.impressionType, 0);
    EXPECT_EQ(fields.patternClass, 0);
    EXPECT_EQ(fields.g, 0x5A);
    EXPECT_EQ(fields.minutiaFormat, 0);
    EXPECT_EQ(fields.ridgeCountsType, 0);
    // Stored angles count 240 steps to the turn and the record's 256, so 60 becomes 60 * 256 / 240
    // = 64. The two 255s stand where no curvature and no G value were stored.
    EXPECT_EQ(minutiaeRead(record), (std::vector<YFingerMinutia>{{100, 200, yfmtBifurcation, 64, 0, 255, 255}}));
    EXPECT_EQ(fields.subRecords[0].MinutiaeNeighbors.Count, 1);
    EXPECT_EQ(info.majorVersion, 1);
    EXPECT_EQ(info.minorVersion, 0);
    // Seven bytes before the minutiae and four for one minutia without curvature.
    EXPECT_EQ(info.size, 11u);
    EXPECT_EQ(info.headerSize, 0);
    // The record reads as a valid one: its minutiae lie inside its image.
    const YFingerMinutia again = minutiaeRead(record)[0];
    EXPECT_EQ(YFingerRecordSetMinutia(record.get(), 0, &again), 0);
}

TEST(FingerRecordV1Read, AnglesAndPlacesFromTheOrigin)
{
    V1Layout layout;
    layout.originX = -100;
    layout.originY = 1000;
    layout.minutiae = {
        {150, 10, 239, yfmtEnd},    // (50, 1010), 255
        {50, 10, 0, yfmtUnknown},   // x -50: dropped
        {2047, 0, 120, yfmtEnd},    // (1947, 1000), 128
        {10, 1500, 1, yfmtEnd},     // y 2500: dropped
        {100, 1047, 30, yfmtEnd},   // (0, 2047), 32
    };
    FingerRecordHolder record = emptyRecord();
    ASSERT_EQ(readV1(record, ytest::v1Record(layout)), 0);
    // Dropped minutiae leave no gap and the others keep their order. Angle 239 works out at 254.9
    // and is read as 255, so the conversion rounds instead of cutting off.
    EXPECT_EQ(minutiaeRead(record), (std::vector<YFingerMinutia>{{50, 1010, yfmtEnd, 255, 0, 255, 255},
                                                                 {1947, 1000, yfmtEnd, 128, 0, 255, 255},
                                                                 {0, 2047, yfmtEnd, 32, 0, 255, 255}}));
    // A dropped minutia does not widen the image: y 2500 would have made the height 2501, but the
    // largest kept y is 2047.
    EXPECT_EQ(fingerRecordFields(record).width, 1948);
    EXPECT_EQ(fingerRecordFields(record).height, 2048);
}

TEST(FingerRecordV1Read, KeepsTheFirst255MinutiaeButAllWidenTheImage)
{
    V1Layout layout;
    layout.flags = 8;
    for (int i = 0; i < 300; ++i) {
        // The remainder keeps the angle below 240, a value the reader refuses.
        layout.minutiae.push_back({i, 2 * i, i % 240, yfmtEnd});
        layout.gValues.push_back(static_cast<YByte>(i));
    }
    FingerRecordHolder record = emptyRecord();
    ASSERT_EQ(readV1(record, ytest::v1Record(layout)), 0);
    const std::vector<YFingerMinutia> minutiae = minutiaeRead(record);
    ASSERT_EQ(minutiae.size(), 255u);
    EXPECT_EQ(minutiae[254].x, 254);
    EXPECT_EQ(minutiae[254].g, 254);
    // The 45 minutiae past the limit still count here: x 299 gives 300 and y 598 gives 599.
    EXPECT_EQ(fingerRecordFields(record).width, 300);
    EXPECT_EQ(fingerRecordFields(record).height, 599);
}

TEST(FingerRecordV1Read, CurvaturesAndGValuesFollowTheFlags)
{
    V1Layout layout;
    layout.flags = 1 | 8;
    layout.originX = 1990;
    layout.minutiae = {{5, 5, 0, yfmtEnd, 17}, {90, 5, 0, yfmtEnd, 18}, {7, 7, 0, yfmtEnd, 19}}; // the second: x 2080
    // G values pair with minutiae by stored position. When the second minutia is dropped its 31
    // must go too, so the third keeps 32.
    layout.gValues = {30, 31, 32};
    const Bytes bytes = ytest::v1Record(layout);
    const struct {
        YTemplateFlags flags;
        YInt32 format;
        std::vector<YFingerMinutia> minutiae;
    } cases[] = {
        {0, yfmfCurvature | yfmfG, {{1995, 5, 1, 0, 0, 17, 30}, {1997, 7, 1, 0, 0, 19, 32}}},
        {ytfSkipCurvatures, yfmfG, {{1995, 5, 1, 0, 0, 255, 30}, {1997, 7, 1, 0, 0, 255, 32}}},
        {ytfSkipGs | ytfSkipQualities, yfmfCurvature, {{1995, 5, 1, 0, 0, 17, 255}, {1997, 7, 1, 0, 0, 19, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        FingerRecordHolder record = emptyRecord();
        YFingerRecordReadInfo info{};
        ASSERT_EQ(readV1(record, bytes, c.flags, false, &info), 0);
        // The format names just the parts that were kept, so a skipped curvature or G value loses
        // its bit and the field reads 255.
        EXPECT_EQ(fingerRecordFields(record).minutiaFormat, c.format);
        EXPECT_EQ(minutiaeRead(record), c.minutiae);
        EXPECT_EQ(info.size, bytes.size()); // skipped parts still belong to the record
    }
}

TEST(FingerRecordV1Read, SingularPointsByKind)
{
    V1Layout layout;
    layout.flags = 2;
    layout.minutiae = {{10, 10, 0, yfmtEnd}};
    layout.singularPoints = {
        {20, 30, 60, 1},     // core, angle 64
        {21, 31, 255, 1},    // core without angle
        {22, 32, 100, 3},    // delta: no angles kept
        {23, 33, 0, 2},      // double core
        {900, 800, 5, 0},    // ignored, but widens the image
        {2047, 40, 0, 1},    // x 2047 + origin: dropped below
    };
    layout.originX = 1;
    FingerRecordHolder record = emptyRecord();
    ASSERT_EQ(readV1(record, ytest::v1Record(layout)), 0);
    const YFingerRecord& fields = fingerRecordFields(record);
    ASSERT_EQ(fields.Cores.Count, 2);
    EXPECT_EQ(Y_LIST_ITEMS(fields.Cores, YFingerCore)[0], (YFingerCore{21, 30, 64}));
    EXPECT_EQ(Y_LIST_ITEMS(fields.Cores, YFingerCore)[1], (YFingerCore{22, 31, -1}));
    ASSERT_EQ(fields.Deltas.Count, 1);
    EXPECT_EQ(Y_LIST_ITEMS(fields.Deltas, YFingerDelta)[0], (YFingerDelta{23, 32, -1, -1, -1}));
    ASSERT_EQ(fields.DoubleCores.Count, 1);
    EXPECT_EQ(Y_LIST_ITEMS(fields.DoubleCores, YFingerDoubleCore)[0], (YFingerDoubleCore{24, 33}));
    // The width comes from the ignored kind 0 point, 900 + 1 + 1; the dropped point would have
    // made it 2049.
    EXPECT_EQ(fields.width, 902);
    EXPECT_EQ(fields.height, 801);

    // Fifteen of a kind at the most; skipped points are not looked at.
    V1Layout many;
    many.flags = 2;
    for (int i = 0; i < 20; ++i) many.singularPoints.push_back({i, i, 0, 1});
    FingerRecordHolder full = emptyRecord();
    ASSERT_EQ(readV1(full, ytest::v1Record(many)), 0);
    EXPECT_EQ(fingerRecordFields(full).Cores.Count, 15);
    EXPECT_EQ(fingerRecordFields(full).width, 20);
    // 245 lies between 240 and 254, both refused as angles when the points are read, so success
    // here shows that skipping passes them over.
    many.singularPoints[3].angle = 245;
    FingerRecordHolder skipped = emptyRecord();
    ASSERT_EQ(readV1(skipped, ytest::v1Record(many), ytfSkipSingularPoints), 0);
    EXPECT_EQ(fingerRecordFields(skipped).Cores.Count, 0);
    EXPECT_EQ(fingerRecordFields(skipped).width, 1);
}

TEST(FingerRecordV1Read, BlockOrientationGrid)
{
    const int gridWidth = 20, gridHeight = 9;
    Bytes grid(static_cast<size_t>(gridWidth * gridHeight));
    // Neighbouring cells differ, which leaves no runs of equal values, so a decoder that loses its
    // place by one cell gives a visibly different grid.
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = i % 7 == 0 ? 255 : static_cast<YByte>(i % 120);
    V1Layout layout;
    layout.flags = 4 | 8;
    layout.minutiae = {{10, 400, 0, yfmtEnd}};
    // Room for two size bytes and one byte a cell; the encoder returns the length it used and the
    // resize cuts off the rest.
    layout.grid = Bytes(static_cast<size_t>(gridWidth * gridHeight + 2));
    layout.grid.resize(y::templates::encodeBlockOrientations(gridWidth, gridHeight, grid.data(), layout.grid.data()));
    layout.gValues = {77};
    const Bytes bytes = ytest::v1Record(layout);

    for (bool refill : {false, true}) {
        FingerRecordHolder record = emptyRecord(ytfReusable);
        YFingerRecordReadInfo info{};
        ASSERT_EQ(readV1(record, bytes, 0, refill, &info), 0);
        const YFingerRecord& fields = fingerRecordFields(record);
        EXPECT_EQ(fields.boWidth, gridWidth);
        EXPECT_EQ(fields.boHeight, gridHeight);
        EXPECT_EQ(Bytes(fields.blockOrientations, fields.blockOrientations + grid.size()), grid);
        // A refill reserves the largest grid at once, 128 * 128 = 16384 cells, while a first read
        // takes just the 180 it needs.
        EXPECT_EQ(fields.blockOrientationsCapacity, refill ? 16384u : grid.size());
        // The larger of grid and points decides each size: 16 * 20 = 320 exceeds the minutia's 11,
        // but its y of 400 exceeds 16 * 9 = 144.
        EXPECT_EQ(fields.width, 16 * gridWidth);
        EXPECT_EQ(fields.height, 401);
        // G values come after the grid, so 77 shows that the grid codes were consumed to exactly
        // their end.
        EXPECT_EQ(minutiaeRead(record)[0].g, 77);
        EXPECT_EQ(info.size, bytes.size());
    }
    // Skipped, the grid is only measured.
    FingerRecordHolder record = emptyRecord();
    YFingerRecordReadInfo info{};
    ASSERT_EQ(readV1(record, bytes, ytfSkipBlockOrientations, false, &info), 0);
    EXPECT_EQ(fingerRecordFields(record).boWidth, 0);
    EXPECT_EQ(fingerRecordFields(record).boHeight, 0);
    EXPECT_EQ(fingerRecordFields(record).width, 11);
    EXPECT_EQ(minutiaeRead(record)[0].g, 77);
    EXPECT_EQ(info.size, bytes.size());
}

// Every part is measured against the buffer before it is read, and refused values
// give -13.
TEST(FingerRecordV1Read, RefusesShortAndInvalidBuffers)
{
    V1Layout full;
    full.flags = 1 | 2 | 4 | 8;
    full.minutiae = {{10, 10, 0, yfmtEnd, 3}, {20, 20, 0, yfmtEnd, 4}};
    full.singularPoints = {{15, 15, 0, 1}};
    full.grid = {1, 1, 0x05, 0x80, 0xE0}; // 2 x 2: a row of 5s, then nothing
    full.gValues = {1, 2};
    const Bytes whole = ytest::v1Record(full);
    // Offsets used below: minutiae from 7, the singular-point count at 17 and its point from 18,
    // grid sizes at 22 and 23 with codes from 24, G values at 27 and 28.
    ASSERT_EQ(whole.size(), 7u + 10 + 5 + 5 + 2);
    FingerRecordHolder check = emptyRecord();
    // The unchanged bytes must read, so that each refusal below comes from its one cut or changed
    // byte.
    ASSERT_EQ(readV1(check, whole), 0);

    const auto cut = [&](size_t size) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(size)); };
    const auto with = [&](size_t at, YByte value) {
        Bytes bytes = whole;
        bytes[at] = value;
        return bytes;
    };
    // Skip flags do not lift the length checks. The grid's sizes and codes are examined even when
    // skipped, because its end is found by walking them, but a skipped singular point's angle is
    // not. Grid sizes are stored less one, so 128 means 129 and 200 means 201, both too large.
    const struct {
        const char* name;
        Bytes bytes;
        YResult result;
        YTemplateFlags flags;
    } cases[] = {
        {"six bytes", cut(6), -15, 0},
        {"flags 0x10", with(0, 0x10), -13, 0},
        {"flags 0x80", with(0, 0x8F), -13, 0},
        {"minutiae short", cut(16), -15, 0},
        {"minutia count beyond the buffer", with(5, 0xFF), -15, 0},
        {"no singular-point count", cut(17), -15, 0},
        {"singular points short", cut(21), -15, ytfSkipSingularPoints},
        {"no grid size", cut(23), -15, 0},
        {"grid codes short", cut(26), -15, ytfSkipBlockOrientations},
        {"G values short", cut(28), -15, ytfSkipGs},
        {"minutia angle 240", with(7, 240), -13, 0},
        {"minutia type 3", with(8, 0x03), -13, 0},
        {"singular-point angle 240", with(18, 240), -13, 0},
        {"singular-point angle 254", with(18, 254), -13, 0},
        {"singular-point angle 254 skipped", with(18, 254), 0, ytfSkipSingularPoints},
        {"grid width 129", with(22, 128), -13, ytfSkipBlockOrientations},
        {"grid height 129", with(23, 200), -13, 0},
        {"grid overrun", with(25, 0x82), -13, ytfSkipBlockOrientations},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FingerRecordHolder record = emptyRecord();
        const YResult result = readV1(record, c.bytes, c.flags);
        EXPECT_EQ(result, c.result);
        if (c.result < 0) {
            EXPECT_TRUE(ytest::hasError(c.result, c.result == -15 ? L"Unexpected end of stream"
                                                                   : L"Argument is of invalid format"));
        }
    }
}

} // namespace
