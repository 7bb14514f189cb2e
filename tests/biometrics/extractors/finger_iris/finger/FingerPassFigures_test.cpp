// How well the passes find the generated prints' minutiae: recall and precision of the
// main sub-record on clean and noisy prints and of the light sub-record on clean ones.
// Ten 500 x 500 prints take too long under the sanitizers; the optimised build runs them.
#include "finger_passes.h"

#include <cstdio>

namespace {

using namespace ytest;

const PrintPattern patterns[] = {PrintPattern::Arch, PrintPattern::Loop, PrintPattern::Whorl};

struct Figures {
    Grade main;
    Grade light;
};

// Sums the grades of ten prints, so recall and precision are taken over all minutiae together and
// a print with many of them weighs more. Without light, the light grade stays as constructed.
Figures gradePrints(double noiseSigma, bool light)
{
    Figures figures;
    for (int i = 0; i < 10; ++i) {
        // Patterns rotate while the seed rises every third print: i = 4 gives a loop with seed 2,
        // i = 9 an arch with seed 4. No combination repeats.
        const SyntheticPrint& print = SharedSyntheticPrint(patterns[i % 3], uint64_t(i / 3 + 1));
        ImpressionSettings settings;
        settings.seed = uint64_t(100 + i);
        settings.noiseSigma = noiseSigma;
        const Impression impression = MakeImpression(print, settings);
        TestRows image(impression.width, impression.height, impression.pixels);
        // The main pass writes its result image into the rows it is given, so the light pass needs
        // a copy taken beforehand.
        const TestRows original = image;
        TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 7);
        EXPECT_EQ(y::finger::ExtractFingerCore(PassArgumentsFor(image, record.record), y::finger::Params{}), 0);
        figures.main += GradeMinutiae(impression.minutiae, MinutiaeOf(record.record->subRecords[0]), print);
        if (!light) continue;
        TestRows half = HalfSize(original);
        TestFingerRecord lightRecord = ExtractionRecord(half.w(), half.h(), 1);
        y::finger::PassArguments arguments = PassArgumentsFor(half, lightRecord.record);
        arguments.wantSingularPoints = false;
        arguments.maxCores = arguments.maxDeltas = arguments.maxDoubleCores = 0;
        // Halved along with the image: 2047 / 2 = 1023.
        arguments.limX = arguments.limY = 2047 / 2;
        EXPECT_EQ(y::finger::ExtractFingerLightCore(arguments, y::finger::LightParams{}), 0);
        // The truth is in full-size pixels and the light minutiae in half-size ones; the final 2
        // accounts for that scale.
        figures.light += GradeMinutiae(impression.minutiae, MinutiaeOf(lightRecord.record->subRecords[0]), print, 2);
    }
    return figures;
}

void print(const char* what, const Grade& g)
{
    std::printf("%-28s recall %.3f (%d of %d)  precision %.3f (%d of %d)\n", what, g.recall(), g.matchedTruths,
                g.truths, g.precision(), g.matchedFound, g.found);
}

TEST(FingerPassFigures, MinutiaeOfGeneratedPrints)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const Figures clean = gradePrints(6, true);
    // Light extraction is left out here, so noisy.light is neither printed nor checked.
    const Figures noisy = gradePrints(20, false);
    print("main, clean", clean.main);
    print("main, noise sigma 20", noisy.main);
    print("light, clean", clean.light);
    // The floors are lower for noisy prints and for the half-size pass than for the main pass on
    // clean ones.
    EXPECT_GE(clean.main.recall(), 0.8);
    EXPECT_GE(clean.main.precision(), 0.8);
    EXPECT_GE(noisy.main.recall(), 0.6);
    EXPECT_GE(noisy.main.precision(), 0.6);
    EXPECT_GE(clean.light.recall(), 0.6);
    EXPECT_GE(clean.light.precision(), 0.6);
}

} // namespace
