#include "biometrics/extractors/face/eyes/RollStrip.h"

#include "synthetic_faces.h"

#include <algorithm>
#include <cstdint>

namespace {

// The pixels of an image the test does not own, row by row.
ytest::Rows rowsOfHandle(HYImage handle)
{
    const YImage& fields = *reinterpret_cast<const YImage*>(handle);
    ytest::Rows rows(fields.height, std::vector<int>(fields.width));
    for (YUInt32 y = 0; y < fields.height; ++y) {
        const YByte* row = static_cast<const YByte*>(fields.planes[0]) + size_t(y) * fields.stride;
        for (YUInt32 x = 0; x < fields.width; ++x) rows[y][x] = row[x];
    }
    return rows;
}

TEST(TurnedAngle, AddsAndStaysAnInt16)
{
    struct Case {
        YInt16 angle;
        YInt32 delta;
        YInt16 turned;
    };
    const Case cases[] = {{0, 20, 20}, {15, -20, -5}, {-180, -20, -200}, {32760, 20, 32420}, {-32760, -20, -32420}};
    for (const Case& c : cases) EXPECT_EQ(TurnedAngle(c.angle, c.delta), c.turned) << c.angle << " + " << c.delta;
}

TEST(RollTilePatch, TheFaceBoxWidenedByHalfAtTheTileAngle)
{
    const RotatedPatch patch = RollTilePatch({10, 20, 30, 40}, 5, 2.0, 3);
    EXPECT_EQ(patch.HalfWidth, 45); // 0.75 x 30 x 2
    EXPECT_EQ(patch.HalfHeight, 60);
    EXPECT_EQ(patch.CenterX, 50); // (10 + 15) x 2
    EXPECT_EQ(patch.CenterY, 80);
    EXPECT_EQ(patch.Angle, 22); // 5 + 20 - 3
    EXPECT_EQ(patch.Width, 73u);
    EXPECT_EQ(patch.Height, 73u);
    // Far faces saturate rather than wrap.
    const RotatedPatch far = RollTilePatch({INT32_MAX - 2, INT32_MIN, 4, 4}, 0, 36.0, 20);
    EXPECT_EQ(far.CenterX, INT32_MAX);
    EXPECT_EQ(far.CenterY, INT32_MIN);
}

// The tiles sampled from the part of the image the strip reads are those sampled from
// the whole image resampled as ResampleByIntegerFactor does.
TEST(RollStrip, TilesEqualThoseOfTheWholeResampledImage)
{
    const ytest::Image image = ytest::randomGrayImage(160, 120, 12);
    struct Case {
        YFaceRectangle box;
        YInt16 roll;
    };
    const Case cases[] = {
        {{60, 40, 30, 30}, 0},    {{50, 30, 50, 44}, 12},  {{-10, -8, 25, 25}, -30}, {{140, 100, 20, 35}, 170},
        {{20, 20, 100, 90}, -5},  {{0, 0, 160, 120}, 45},  {{70, 50, 3, 3}, 8},      {{500, 500, 40, 40}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.X << "," << c.box.Y << " " << c.box.Width << " roll " << c.roll);
        HYImage whole = nullptr;
        double factor = 0;
        ASSERT_EQ(ResampleByIntegerFactor(image.get(), c.box.Width, rollTileSize, &whole, &factor), 0);
        const ytest::Image wholeHolder(whole);
        ResampledRegion region;
        const auto layout = [&](double f, auto add) {
            for (int k = 0; k < rollTileCount; ++k) add(RollTilePatch(c.box, c.roll, f, k));
        };
        ASSERT_EQ(ResampleForPatches(image.get(), c.box.Width, rollTileSize, layout, &region), 0);
        ASSERT_EQ(region.Factor, factor);
        RollStrip strip;
        ASSERT_EQ(strip.create(), 0);
        ASSERT_EQ(strip.sample(region, c.box, c.roll), 0);
        const ytest::Rows tiles = rowsOfHandle(strip.image());
        for (int k = 0; k < rollTileCount; ++k) {
            const RotatedPatch patch = RollTilePatch(c.box, c.roll, factor, k);
            const ytest::Image tile = ytest::makeImage(ypfGrayscale, rollTileSize, rollTileSize);
            ASSERT_EQ(SampleRotatedPatch(whole, patch.CenterX, patch.CenterY, patch.Angle, patch.HalfWidth,
                                         patch.HalfHeight, tile.get()),
                      0);
            const ytest::Rows expected = ytest::rowsOf(tile);
            for (int y = 0; y < rollTileSize; ++y) {
                ASSERT_TRUE(std::equal(expected[y].begin(), expected[y].end(), tiles[y].begin() + k * rollTileSize))
                    << "tile " << k << " row " << y;
            }
        }
    }
}

} // namespace
