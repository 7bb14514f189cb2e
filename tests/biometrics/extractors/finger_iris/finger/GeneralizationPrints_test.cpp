// Three impressions of one generated finger, extracted, compared pair by pair with the
// finger record matcher and generalised: every minutia of the result lies on a minutia
// of the master's skeleton. The generator's truth leaves out minutiae closer than 10 px
// to another (short fragments, bridges), which the impressions rightly agree on, so
// the check takes every ending and bifurcation of the skeleton; how many lie on the
// pruned truth is printed beside it. Three passes take too long under the sanitizers.
#include "biometrics/extractors/finger_iris/finger/Generalization.h"
#include "biometrics/matchers/YFingerMatcher.h"
#include "core/YParameters.h"
#include "finger_passes.h"
#include "support/synthetic_print_truth.h"

#include <climits>
#include <cstdio>
#include <memory>

namespace {

using namespace ytest;

struct DetailsFree {
    void operator()(YFingerMatchingDetails* p) const { YFingerMatchingDetailsFree(p); }
};

// Every ending and bifurcation of the master's skeleton (crossing number 1 or 3), where
// the impression puts it.
std::vector<std::pair<double, double>> skeletonMinutiae(const SyntheticPrint& print, const ImpressionSettings& settings)
{
    // Thinning the master rather than the impression keeps noise out of the reference; the mapping
    // below then moves the points into the impression's frame.
    const std::vector<uint8_t> skeleton = ThinRidges(print.master, print.width, print.height);
    const auto on = [&](int x, int y) { return skeleton[size_t(y) * size_t(print.width) + size_t(x)] != 0; };
    // The neighbours in order around the pixel, each next to the one before, so that comparing
    // consecutive entries finds every change between ridge and background.
    const int ring[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const ImpressionMapping mapping(print, settings);
    std::vector<std::pair<double, double>> points;
    // The border pixels are left out because on() does not check bounds and the ring reaches one
    // pixel each way.
    for (int y = 1; y + 1 < print.height; ++y)
        for (int x = 1; x + 1 < print.width; ++x) {
            if (!on(x, y)) continue;
            int changes = 0;
            for (int i = 0; i < 8; ++i)
                changes += on(x + ring[i][0], y + ring[i][1]) != on(x + ring[(i + 1) % 8][0], y + ring[(i + 1) % 8][1]);
            // Each ridge branch leaving the pixel gives two changes: 2 for an ending, 4 for a
            // ridge passing through, 6 for a bifurcation.
            if (changes != 2 && changes != 6) continue;
            double ix = 0, iy = 0;
            mapping.map(x, y, &ix, &iy);
            points.emplace_back(ix, iy);
        }
    return points;
}

// T is named at each call because the setter receives only an address: the variable must have the
// parameter's own width, and a bare 128 would be passed as an int.
template <typename T>
void setParameter(HYObject h, YUInt32 id, T value)
{
    ASSERT_EQ(YObjectSetParameterW(h, id, &value), 0) << id;
}

TEST(GeneralizeFingerRecords, ThreeImpressionsOfAGeneratedFinger)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const SyntheticPrint& print = SharedSyntheticPrint(PrintPattern::Loop, 1);
    // The first impression is neither turned nor shifted; the other two differ from each other by
    // 12 degrees, the widest gap a comparison has to bridge.
    const double rotations[3] = {0, 7, -5};
    const double shifts[3][2] = {{0, 0}, {12, -8}, {-10, 6}};
    std::vector<Impression> impressions;
    std::vector<ImpressionSettings> impressionSettings;
    std::vector<std::vector<YByte>> saved;
    for (int i = 0; i < 3; ++i) {
        ImpressionSettings settings;
        settings.seed = uint64_t(300 + i);
        settings.rotationDegrees = rotations[i];
        settings.shiftX = shifts[i][0];
        settings.shiftY = shifts[i][1];
        impressions.push_back(MakeImpression(print, settings));
        impressionSettings.push_back(settings);
        TestRows image(impressions[size_t(i)].width, impressions[size_t(i)].height, impressions[size_t(i)].pixels);
        TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 0);
        ASSERT_EQ(y::finger::ExtractFingerCore(PassArgumentsFor(image, record.record), y::finger::Params{}), 0);
        // The first call gives the size to allocate, the second fills the buffer. The matcher and
        // the generalisation both work on these saved bytes, not on the live records.
        YSizeType size = 0;
        ASSERT_EQ(YFingerRecordGetSize(record.handle.get(), 0, &size), 0);
        saved.emplace_back(size);
        ASSERT_EQ(YFingerRecordSaveToMemory(record.handle.get(), saved.back().data(), size, 0, &size), 0);
    }

    HYFingerMatcher created = nullptr;
    ASSERT_EQ(YFingerMatcherCreate(&created), 0);
    const std::unique_ptr<YObject, FingerRecordFree> matcher(created);
    setParameter<YInt32>(created, YFINGERM_PARAMETER_MATCHING_THRESHOLD, 60);
    setParameter<YByte>(created, YFINGERM_PARAMETER_MAXIMAL_ROTATION, 128);
    setParameter<YInt32>(created, YFINGERM_PARAMETER_SUB_RECORD_USE_MIN_SCORE, 0);
    setParameter<YInt32>(created, YFINGERM_PARAMETER_SUB_RECORD_USE_MAX_SCORE, INT32_MAX);
    // Holds the nine details for cleanup, while table holds plain pointers to the same objects in
    // the form the generalisation takes. Comparison j against k is entry j * 3 + k, so 2 against 1
    // is entry 7.
    std::vector<std::unique_ptr<YFingerMatchingDetails, DetailsFree>> details(9);
    std::vector<const YFingerMatchingDetails*> table(9, nullptr);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            // A record is not compared with itself, so the diagonal entries 0, 4 and 8 stay null.
            // Both directions of each pair are made, six comparisons in all.
            if (j == k) continue;
            YFingerMatchingDetails* made = nullptr;
            YInt32 score = 0;
            ASSERT_EQ(YFingerMatcherVerify(created, saved[size_t(j)].data(), YInt32(saved[size_t(j)].size()),
                                           saved[size_t(k)].data(), YInt32(saved[size_t(k)].size()), &made, &score),
                      0);
            details[size_t(j * 3 + k)].reset(made);
            table[size_t(j * 3 + k)] = made;
            EXPECT_GT(score, 0) << j << " against " << k;
        }
    // These entries only point into saved, which must stay unchanged until the generalisation
    // returns.
    std::vector<y::finger::SavedRecord> buffers;
    for (const auto& b : saved) buffers.push_back({b.data(), YSizeType(b.size())});
    HYFingerRecord out = nullptr;
    YInt32 base = -1;
    ASSERT_EQ(y::finger::GeneralizeFingerRecords(buffers.data(), {3, table.data()}, &out, &base), 0);
    const std::unique_ptr<YObject, FingerRecordFree> generalized(out);
    // A result of 0 is not enough: when no base can be chosen the call also succeeds, with a null
    // record and base -1.
    ASSERT_NE(out, nullptr);
    ASSERT_GE(base, 0);
    const std::vector<YFingerMinutia> minutiae = MinutiaeOf(y::templates::fingerRecordOf(out)->subRecords[0]);
    // The result lies in the base record's frame, so truth and skeleton are both taken from the
    // impression that base names.
    const std::vector<MinutiaTruth>& truth = impressions[size_t(base)].minutiae;
    const auto skeleton = skeletonMinutiae(print, impressionSettings[size_t(base)]);
    int onTruth = 0;
    for (const YFingerMinutia& m : minutiae) {
        bool nearTruth = false, nearSkeleton = false;
        for (const MinutiaTruth& t : truth) nearTruth = nearTruth || std::hypot(double(t.x) - m.x, double(t.y) - m.y) <= 10;
        for (const auto& [x, y] : skeleton) nearSkeleton = nearSkeleton || std::hypot(x - m.x, y - m.y) <= 10;
        onTruth += nearTruth;
        // The nearest distance serves only the failure message, to tell a near miss from a stray
        // minutia.
        double nearest = 1e9;
        for (const auto& [x, y] : skeleton) nearest = std::min(nearest, std::hypot(x - m.x, y - m.y));
        EXPECT_TRUE(nearSkeleton) << m.x << "," << m.y << " nearest " << nearest;
    }
    std::printf("base %d: %zu generalised minutiae, %d within 10 px of the pruned truth's %zu, all checked against "
                "the skeleton's %zu\n",
                base, minutiae.size(), onTruth, truth.size(), skeleton.size());
    // The loop above passes on an empty result, so this asks for at least half as many minutiae as
    // the truth lists.
    EXPECT_GE(minutiae.size(), truth.size() / 2);
}

} // namespace
