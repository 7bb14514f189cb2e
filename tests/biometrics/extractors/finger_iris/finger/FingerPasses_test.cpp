// The passes on one small generated loop: the inverted sub-records' types, the exchange
// of types, the singular points and the image handed back.
#include "biometrics/extractors/finger_iris/finger/SubRecordExtraction.h"
#include "finger_passes.h"

#include <algorithm>

namespace {

using namespace ytest;

const SyntheticPrint& smallLoop()
{
    static const SyntheticPrint print = [] {
        PrintSettings settings;
        settings.width = 300;
        settings.height = 300;
        settings.seed = 4;
        return MakeSyntheticPrint(settings);
    }();
    return print;
}

TestRows smallImage()
{
    static const Impression impression = MakeImpression(smallLoop(), ImpressionSettings{});
    return TestRows(impression.width, impression.height, impression.pixels);
}

struct PassRun {
    TestRows image = smallImage();
    TestFingerRecord record;

    PassRun(YInt32 mask, const y::finger::Params& params = {}, YInt32 minutiaType = 0, bool wantSingularPoints = true,
        bool returnSkeleton = false)
        : record(ExtractionRecord(300, 300, mask))
    {
        y::finger::PassArguments arguments = PassArgumentsFor(image, record.record);
        arguments.minutiaType = minutiaType;
        arguments.wantSingularPoints = wantSingularPoints;
        arguments.returnSkeleton = returnSkeleton;
        EXPECT_EQ(y::finger::ExtractFingerCore(arguments, params), 0);
    }
    std::vector<YFingerMinutia> minutiae(int kind) const { return MinutiaeOf(record.record->subRecords[kind]); }
};

int countOfType(const std::vector<YFingerMinutia>& minutiae, YInt32 type)
{
    return int(std::count_if(minutiae.begin(), minutiae.end(), [&](const YFingerMinutia& m) { return m.type == type; }));
}

// The valley skeleton's endings are the ridges' bifurcations: the inverted sub-records
// swap their types unless told not to, and nothing else changes.
TEST(ExtractFingerCore, InvertedSubRecordsSwapTypesUnlessTold)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const PassRun swapped(7);
    y::finger::Params keep;
    keep.DoNotInvertInvertedMinutiaTypes = Y_TRUE;
    const PassRun kept(7, keep);
    for (int kind = 0; kind < 4; ++kind) {
        const std::vector<YFingerMinutia> a = swapped.minutiae(kind), b = kept.minutiae(kind);
        ASSERT_EQ(a.size(), b.size()) << "kind " << kind;
        EXPECT_GT(a.size(), 10u) << "kind " << kind;
        const bool inverted = kind == 1 || kind == 3;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y);
            EXPECT_EQ(a[i].type, inverted ? 3 - b[i].type : b[i].type) << "kind " << kind << " minutia " << i;
        }
    }
}

// With ExtractMinutiaType t each sub-record keeps its own minutiae of type t and holds
// the other types only as its twin found them.
TEST(ExtractFingerCore, MinutiaTypeExchangesWithTheInvertedTwin)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const PassRun plain(7, {}, 0);
    for (const YInt32 t : {1, 2}) {
        const PassRun exchanged(7, {}, t);
        const std::vector<YFingerMinutia> main = exchanged.minutiae(0), inverted = exchanged.minutiae(1);
        EXPECT_GT(countOfType(main, t), 5);
        EXPECT_GT(countOfType(main, 3 - t), 5);
        // Every minutia of the other type in the main sub-record sits where the inverted
        // twin found one before the exchange.
        const std::vector<YFingerMinutia> twin = plain.minutiae(1);
        for (const YFingerMinutia& m : main) {
            if (m.type == t) continue;
            EXPECT_TRUE(std::any_of(twin.begin(), twin.end(), [&](const YFingerMinutia& o) {
                return o.x == m.x && o.y == m.y;
            })) << m.x << "," << m.y;
        }
        EXPECT_LE(main.size(), 255u);
        EXPECT_LE(inverted.size(), 255u);
    }
}

TEST(ExtractFingerCore, SingularPointsOnlyWhenWanted)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const PassRun wanted(0, {}, 0, true);
    EXPECT_GE(wanted.record.record->Cores.Count, 1);
    const PassRun unwanted(0, {}, 0, false);
    EXPECT_EQ(unwanted.record.record->Cores.Count, 0);
    EXPECT_EQ(unwanted.record.record->Deltas.Count, 0);
    EXPECT_EQ(unwanted.record.record->DoubleCores.Count, 0);
}

// The image handed back: the thin main skeleton or the thicker filtered binary image,
// white wherever the orientation was unreliable (all around the print).
TEST(ExtractFingerCore, HandsBackTheWhitenedSkeletonOrBinaryImage)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const PassRun skeleton(0, {}, 0, true, true);
    const PassRun binary(0, {}, 0, true, false);
    const auto blackCount = [](const TestRows& image) {
        return std::count(image.pixels().begin(), image.pixels().end(), 0);
    };
    for (const PassRun* run : {&skeleton, &binary}) {
        for (uint8_t p : run->image.pixels()) ASSERT_TRUE(p == 0 || p == 255);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (smallLoop().foreground.normalisedRadiusSquared(x, y) > 1.3) {
                    ASSERT_EQ(run->image.at(x, y), 255);
                }
    }
    EXPECT_GT(blackCount(binary.image), 2 * blackCount(skeleton.image));
    int squares = 0;
    for (int y = 0; y + 1 < 300; ++y)
        for (int x = 0; x + 1 < 300; ++x)
            squares += skeleton.image.at(x, y) == 0 && skeleton.image.at(x + 1, y) == 0 &&
                       skeleton.image.at(x, y + 1) == 0 && skeleton.image.at(x + 1, y + 1) == 0;
    EXPECT_LT(squares, 10);
}

// Both passes over a small print, quick enough for the sanitizer build: every
// sub-record filled, the light one at half size.
TEST(FingerPasses, RunOnASmallPrint)
{
    PrintSettings settings;
    settings.width = 160;
    settings.height = 160;
    settings.ridgePeriod = 8;
    const SyntheticPrint print = MakeSyntheticPrint(settings);
    const Impression impression = MakeImpression(print, ImpressionSettings{});
    TestRows image(impression.width, impression.height, impression.pixels);
    TestRows half = HalfSize(image);
    TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 7);
    ASSERT_EQ(y::finger::ExtractFingerCore(PassArgumentsFor(image, record.record), y::finger::Params{}), 0);
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(record.record->subRecords[kind].Minutiae.Count, 3) << kind;
    TestFingerRecord light = ExtractionRecord(half.w(), half.h(), 1);
    ASSERT_EQ(y::finger::ExtractFingerLightCore(PassArgumentsFor(half, light.record), y::finger::LightParams{}), 0);
    EXPECT_GT(light.record->subRecords[0].Minutiae.Count, 1);
    EXPECT_GT(light.record->subRecords[1].Minutiae.Count, 1);
}

} // namespace
