#include "biometrics/extractors/face/eyes/RollChoice.h"

#include "biometrics/extractors/face/detection/detection_fixtures.h"
#include "support/error_assertions.h"

#include <algorithm>

namespace {

using Ratings = YDouble[rollTileCount];

TEST(FrontalRating, NormalisedBestScoreInThousandTwentyFourths)
{
    struct Case {
        YUInt32 best, normalizer;
        double rating;
    };
    const Case cases[] = {
        {0, 1, 0},
        {1024, 1, 1},
        {1024 * 60 * 3, 3, 60},
        {1024 * 60 * 3 + 1, 3, 60},  // (s + 1) / 3 truncates
        {1023 * 3 + 2, 3, 1},        // the half of the normaliser rounds up
    };
    for (const Case& c : cases) EXPECT_EQ(FrontalRating(c.best, c.normalizer), c.rating) << c.best;
}

TEST(RollCandidateRange, TilesRatedAlmostAsHighlyAsTheBest)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> rated; // tile, rating; the others 0
        YInt32 first, last;
    };
    const Case cases[] = {
        {"every tile rated 0 keeps all 41", {}, 0, 40},
        {"0.95 of the best", {{10, 10}, {12, 9.6}, {14, 9.4}, {30, 9.5}}, 10, 30},
        {"never more than 52 is asked", {{5, 52}, {20, 60}, {25, 51.9}, {35, 100}}, 5, 35},
        {"one tile", {{40, 1}}, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ratings ratings{};
        for (const auto& [tile, rating] : c.rated) ratings[tile] = rating;
        const TileRange range = RollCandidateRange(ratings);
        EXPECT_EQ(range.First, c.first);
        EXPECT_EQ(range.Last, c.last);
    }
}

TEST(MostSymmetricTile, SmallestSumInRangeLowestOnTies)
{
    YDouble sums[rollTileCount];
    std::fill(std::begin(sums), std::end(sums), 10.0);
    sums[3] = 1;
    sums[17] = 2;
    sums[25] = 2;
    EXPECT_EQ(MostSymmetricTile(sums, TileRange{}), 3);
    EXPECT_EQ(MostSymmetricTile(sums, TileRange{5, 40}), 17);
    EXPECT_EQ(MostSymmetricTile(sums, TileRange{18, 30}), 25);
    EXPECT_EQ(MostSymmetricTile(sums, TileRange{30, 30}), 30);
}

// A cascade of one stage of one feature, kind 20 over the whole 24 x 24 window: the
// mean of the top half less that of the bottom half votes `inside` within low..255.
ytest::HandCascade topBrighterCascade(YUInt32 inside, YInt32 low)
{
    ytest::HandCascade cascade;
    cascade.addStage(0, {ytest::feature(20, 0, 0, {24, 12, 12}, low, 255 - YUInt32(low), inside, 0)});
    return cascade;
}

// A strip whose tiles first..last are bright above their middle row and dark below;
// the others are even.
ytest::Image stripWithBrightTops(int first, int last)
{
    return ytest::grayImage(rollStripWidth, rollTileSize, [&](YUInt32 x, YUInt32 y) {
        const int tile = int(x) / rollTileSize;
        if (tile < first || tile > last) return 100;
        return y < 36 ? 220 : 40;
    });
}

TEST(RateTilesFrontal, RatesEachTileByItsBestWindow)
{
    const ytest::HandCascade cascade = topBrighterCascade(1024, 90);
    const ytest::Classifier classifier = ytest::classifierOf(cascade, rollStripWidth, rollTileSize);
    ASSERT_EQ(classifier->Normalizer, 1u);
    const ytest::Image strip = stripWithBrightTops(10, 14);
    Ratings ratings{};
    ASSERT_EQ(RateTilesFrontal(strip.get(), classifier.get(), ratings), 0);
    for (int k = 0; k < rollTileCount; ++k) EXPECT_EQ(ratings[k], k >= 10 && k <= 14 ? 1.0 : 0.0) << k;
    const TileRange range = RollCandidateRange(ratings);
    EXPECT_EQ(range.First, 10);
    EXPECT_EQ(range.Last, 14);
    // The classifier keeps no reference to the strip's integral image.
    EXPECT_EQ(classifier->Integral, nullptr);
}

TEST(RateTilesFrontal, ACascadeThatRejectsEveryWindowRatesEveryTileZero)
{
    const ytest::HandCascade cascade = topBrighterCascade(0, 90);
    const ytest::Classifier classifier = ytest::classifierOf(cascade, rollStripWidth, rollTileSize);
    const ytest::Image strip = stripWithBrightTops(0, 40);
    Ratings ratings;
    std::fill(std::begin(ratings), std::end(ratings), -1.0);
    ASSERT_EQ(RateTilesFrontal(strip.get(), classifier.get(), ratings), 0);
    for (const double rating : ratings) EXPECT_EQ(rating, 0);
}

TEST(RateTilesFrontal, RefusesClassifiersThatCannotRate)
{
    const ytest::Image strip = stripWithBrightTops(0, 0);
    Ratings ratings{};
    EXPECT_Y_ERROR(RateTilesFrontal(strip.get(), nullptr, ratings), -11, L"pClassifier is NULL", L"pClassifier");

    CascadeClassifier* bare = nullptr;
    ASSERT_EQ(CascadeClassifierCreate(rollStripWidth, rollTileSize, &bare), 0);
    const ytest::Classifier uninitialised(bare);
    EXPECT_Y_ERROR(RateTilesFrontal(strip.get(), bare, ratings), -10, L"pClassifier is invalid", L"pClassifier");

    // A 30-pixel window is 90 pixels at scale 3: taller than the strip.
    ytest::HandCascade wide = topBrighterCascade(1024, 90);
    wide.windowSize = 30;
    const ytest::Classifier tooWide = ytest::classifierOf(wide, rollStripWidth, rollTileSize);
    EXPECT_Y_ERROR(RateTilesFrontal(strip.get(), tooWide.get(), ratings), -10, L"pClassifier is invalid",
                   L"pClassifier");
    EXPECT_EQ(tooWide->Integral, nullptr);
}

} // namespace
