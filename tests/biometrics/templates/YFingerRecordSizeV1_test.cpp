/*
 * Checks the byte count that a finger record would take in version 1 of its format, and the
 * largest count possible for given numbers of parts. The expected sizes follow one sum: 7 bytes, 4
 * for each minutia that is written, one more per minutia for curvatures and one for G values, then
 * a byte plus 4 per singular point, then the encoded grid. The tests go from small records counted
 * by hand to random buffers, where reading a buffer and sizing the record must give the buffer's
 * length again.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "finger_record_v1.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::Bytes;
using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::V1Layout;

// Returns 0 when the call fails; the failed expectation is recorded and the calling test goes on.
YSizeType sizeV1(const FingerRecordHolder& record, YTemplateFlags flags = 0)
{
    YSizeType size = 0;
    EXPECT_EQ(YFingerRecordGetSizeV1(record.get(), flags, &size), 0);
    return size;
}

TEST(YFingerRecordSizeV1, FourMinutiaeWithoutExtras)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    ytest::addMinutiae(ytest::subRecordHandle(record, yfsrSubRecord), ytest::syntheticMinutiae(3, 4, false));
    // 7 bytes plus 4 minutiae of 4 bytes.
    EXPECT_EQ(sizeV1(record), 23u);
    // A format with curvatures and G values adds them only when a minutia carries one.
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), yfmfCurvature | yfmfG | yfmfQuality), 0);
    EXPECT_EQ(sizeV1(record), 23u);
    YFingerMinutia minutia{};
    ASSERT_EQ(YFingerRecordGetMinutia(record.get(), 2, &minutia), 0);
    // 255 stands for no curvature, so 0 is a real one. A single minutia that carries a curvature
    // makes room for one byte in all four, which takes 23 to 27; the G values are still all absent
    // and add nothing.
    minutia.curvature = 0;
    ASSERT_EQ(YFingerRecordSetMinutia(record.get(), 2, &minutia), 0);
    EXPECT_EQ(sizeV1(record), 27u);
    EXPECT_EQ(sizeV1(record, ytfSkipCurvatures), 23u);
}

// A record read from a version-1 buffer that holds only what a reduction keeps takes
// the buffer's size, less each part a flag leaves out.
TEST(YFingerRecordSizeV1, RecordsReadFromVersion1TakeTheirSize)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        ytest::SyntheticRandom random(seed);
        V1Layout layout;
        layout.flags = 1 | 2 | 4 | 8;
        const int count = static_cast<int>(random.between(1, 255));
        for (const YFingerMinutia& m : ytest::syntheticMinutiae(seed, count, false)) {
            layout.minutiae.push_back({m.x, m.y, static_cast<int>(random.between(0, 239)),
                                       static_cast<int>(random.between(0, 2)), m.curvature});
            layout.gValues.push_back(m.g);
        }
        const int pointCount = static_cast<int>(random.between(1, 45));
        // The kinds 1, 2 and 3 take turns, so 45 points give 15 of each, the most a finger record
        // can hold of one kind.
        for (int i = 0; i < pointCount; ++i)
            layout.singularPoints.push_back({static_cast<int>(random.between(0, 499)),
                                             static_cast<int>(random.between(0, 499)), 255, i % 3 + 1});
        const int width = static_cast<int>(random.between(1, 128)), height = static_cast<int>(random.between(1, 128));
        Bytes grid(static_cast<size_t>(width * height));
        for (YByte& cell : grid) cell = random.chance(20) ? 255 : static_cast<YByte>(random.between(0, 119));
        // Two bytes more than the cells are set aside for the encoder, the same allowance as in
        // the largest size. It returns the length it used, and the second resize cuts the buffer
        // to that.
        layout.grid.resize(grid.size() + 2);
        layout.grid.resize(y::templates::encodeBlockOrientations(width, height, grid.data(), layout.grid.data()));
        const Bytes bytes = ytest::v1Record(layout);

        HYFingerRecord hRecord = nullptr;
        // The sizes only have to be nonzero for creation to succeed; the record's contents come
        // from the buffer read next.
        ASSERT_EQ(YFingerRecordCreate(1, 1, 1, 1, 0, &hRecord), 0);
        FingerRecordHolder record(hRecord);
        ASSERT_EQ(y::templates::readFingerRecordV1(fingerRecordFields(record), bytes.data(),
                                                   static_cast<YSizeType>(bytes.size()), 0, false, nullptr),
                  0);
        // One byte goes ahead of the points and each takes 4, so 45 points make 181 bytes.
        const size_t points = static_cast<size_t>(1 + 4 * pointCount);
        EXPECT_EQ(sizeV1(record), bytes.size());
        // Curvatures take one byte per minutia, and so do G values, so either flag saves exactly
        // count bytes.
        EXPECT_EQ(sizeV1(record, ytfSkipCurvatures), bytes.size() - static_cast<size_t>(count));
        EXPECT_EQ(sizeV1(record, ytfSkipGs), bytes.size() - static_cast<size_t>(count));
        EXPECT_EQ(sizeV1(record, ytfSkipSingularPoints), bytes.size() - points);
        EXPECT_EQ(sizeV1(record, ytfSkipBlockOrientations), bytes.size() - layout.grid.size());

        // Never more than the largest size of these counts.
        YSizeType largest = 0;
        const YFingerRecord& fields = fingerRecordFields(record);
        ASSERT_EQ(YFingerRecordGetMaxSizeV1(fields.minutiaFormat, count, fields.Cores.Count, fields.Deltas.Count,
                                            fields.DoubleCores.Count, width, height, &largest),
                  0);
        EXPECT_GE(largest, sizeV1(record));
    }
}

// Adds a minutia without curvature or G value, so that it counts for exactly 4 bytes when it is
// within reach.
void addMinutiaAt(const FingerRecordHolder& record, int x, int y)
{
    const YFingerMinutia minutia{static_cast<YUInt16>(x), static_cast<YUInt16>(y), yfmtEnd, 0, 0, 255, 255};
    ASSERT_EQ(YFingerRecordAddMinutia(record.get(), &minutia), 0);
}

// Stored coordinates are 11-bit offsets from the origin (the smallest x and y, each
// at most 2047): points beyond them are left out; singular points place the origin
// even when they are left out.
TEST(YFingerRecordSizeV1, PointsBeyondTheOriginsReachAreLeftOut)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(true);
    for (auto [x, y] : {std::pair{1000, 1000}, {3048, 1000}, {3047, 2000}, {1000, 3100}}) addMinutiaAt(record, x, y);
    // The origin is (1000, 1000). x 3048 is 2048 away and y 3100 is 2100 away, so both are left
    // out; x 3047 is 2047 away and just fits.
    EXPECT_EQ(sizeV1(record), 7u + 2 * 4);
    const YFingerCore core{2000, 1100, -1};
    ASSERT_EQ(YFingerRecordAddCore(record.get(), &core), 0);
    // The core lies right of and below the origin, so it moves nothing and only adds the leading
    // byte and its own 4.
    EXPECT_EQ(sizeV1(record), 7u + 2 * 4 + 1 + 4);
    // A delta further left moves the origin: (3047, 2000) is now out of reach.
    const YFingerDelta delta{900, 1100, -1, -1, -1};
    ASSERT_EQ(YFingerRecordAddDelta(record.get(), &delta), 0);
    // With the origin at x 900, 3047 is 2147 away. One minutia and two points remain, 20 bytes in
    // all.
    EXPECT_EQ(sizeV1(record), 7u + 4 + 1 + 2 * 4);
    // The delta is not written here, yet it still holds the origin at 900. That is why one minutia
    // is counted and not two.
    EXPECT_EQ(sizeV1(record, ytfSkipSingularPoints), 7u + 4);

    FingerRecordHolder far = ytest::newSyntheticRecord(true);
    for (auto [x, y] : {std::pair{4094, 3000}, {4095, 3000}, {3000, 4094}, {3000, 4095}}) addMinutiaAt(far, x, y);
    // The smallest x and y are 3000, but the origin stops at 2047. From there 4094 is 2047 away
    // and fits, while 4095 is 2048 away and does not.
    EXPECT_EQ(sizeV1(far), 7u + 2 * 4);
}

TEST(YFingerRecordSizeV1, GridOutsideItsLimitsIsRefused)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    ytest::SyntheticContents contents;
    contents.gridWidth = 16;
    contents.gridHeight = 12;
    contents.subRecordFlags = 0;
    ytest::fillSyntheticRecord(record, 5, contents);
    YFingerRecord& fields = fingerRecordFields(record);
    const YSizeType withGrid = sizeV1(record);
    EXPECT_GT(withGrid, sizeV1(record, ytfSkipBlockOrientations) + 2);
    // Room for 258 cells is reserved first, so the refusal below comes from the width of 129 and
    // not from lack of storage.
    ASSERT_EQ(y::templates::reserveBlockOrientations(fields, 129 * 2), 0);
    fields.boWidth = 129;
    fields.boHeight = 2;
    YSizeType size = 0;
    EXPECT_Y_ERROR(YFingerRecordGetSizeV1(record.get(), 0, &size), -10, L"Invalid argument");
    // The same bad grid does no harm when the flag leaves it out, because its size is then not
    // looked at.
    EXPECT_EQ(YFingerRecordGetSizeV1(record.get(), ytfSkipBlockOrientations, &size), 0);
    fields.boWidth = 100; // more cells than the storage holds
    fields.boHeight = 100;
    EXPECT_Y_ERROR(YFingerRecordGetSizeV1(record.get(), 0, &size), -10, L"Invalid argument");
    // A grid of 0 by 0 means no grid at all and is accepted.
    fields.boWidth = fields.boHeight = 0;
    EXPECT_EQ(YFingerRecordGetSizeV1(record.get(), 0, &size), 0);

    EXPECT_Y_ERROR(YFingerRecordGetSizeV1(nullptr, 0, &size), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordGetSizeV1(ytest::subRecordHandle(record, 0), 0, &size), -10,
                   L"hRecord type is not the one that is expected", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordGetSizeV1(record.get(), 0, nullptr), -11, L"Argument is NULL");
}

TEST(YFingerRecordSizeV1, LargestSize)
{
    // Quality alone adds no bytes. In the full row each minutia takes 6 bytes, written as 255 * 5
    // and a further 255, for a total of 18104. A grid with one side 0 counts as none: width 5 with
    // height 0 leaves 7 bytes plus 5 for the single core.
    const struct {
        YInt32 format, minutiae, cores, deltas, doubleCores, boWidth, boHeight;
        YResult result;
        YSizeType size;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 7},
        {0, 4, 0, 0, 0, 0, 0, 0, 23},
        {yfmfQuality, 4, 0, 0, 0, 0, 0, 0, 23},
        {yfmfCurvature, 4, 0, 0, 0, 0, 0, 0, 27},
        {yfmfG, 4, 0, 0, 0, 0, 0, 0, 27},
        {7, 255, 15, 15, 15, 128, 128, 0, 7 + 255 * 5 + 1 + 4 * 45 + 128 * 128 + 2 + 255},
        {0, 0, 1, 0, 0, 5, 0, 0, 7 + 5},
        {0, 0, 0, 0, 0, 0, 9, 0, 7},
        {8, 0, 0, 0, 0, 0, 0, -10, 0},
        {-1, 0, 0, 0, 0, 0, 0, -10, 0},
        {0, 256, 0, 0, 0, 0, 0, -12, 0},
        {0, -1, 0, 0, 0, 0, 0, -12, 0},
        {0, 0, 16, 0, 0, 0, 0, -12, 0},
        {0, 0, 0, 16, 0, 0, 0, -12, 0},
        {0, 0, 0, 0, 16, 0, 0, -12, 0},
        {0, 0, 0, 0, 0, 129, 1, -12, 0},
        {0, 0, 0, 0, 0, 1, 129, -12, 0},
        {8, 256, 0, 0, 0, 0, 0, -10, 0}, // the format is checked first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.minutiae << " " << c.cores << " " << c.boWidth);
        YSizeType size = 0;
        EXPECT_EQ(YFingerRecordGetMaxSizeV1(c.format, c.minutiae, c.cores, c.deltas, c.doubleCores, c.boWidth,
                                            c.boHeight, &size),
                  c.result);
        // The size is compared only on success. For a refused row the error text must fit the code
        // instead.
        if (c.result == 0) {
            EXPECT_EQ(size, c.size);
        } else {
            EXPECT_TRUE(ytest::hasError(c.result, c.result == -10 ? L"Invalid argument" : L"Argument is out of range"));
        }
    }
    EXPECT_Y_ERROR(YFingerRecordGetMaxSizeV1(0, 0, 0, 0, 0, 0, 0, nullptr), -11, L"Argument is NULL");
}

} // namespace
