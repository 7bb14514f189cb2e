// The quality bytes from a self-comparison: the formulas on hand-made tables, their
// 64-bit sums, and the record quality of generated prints as their noise rises.
#include "biometrics/extractors/finger_iris/finger/RecordQualities.h"
#include "finger_passes.h"

#include <cstdio>

namespace {

using namespace ytest;
using y::finger::QualitySettings;
using y::finger::SelfMatchFigures;

SelfMatchFigures uncompared()
{
    SelfMatchFigures f{};
    for (auto& row : f.scores)
        for (YInt32& s : row) s = -1;
    return f;
}

struct Qualities {
    YByte sub[6];
    YByte record;
};

Qualities qualitiesOf(const SelfMatchFigures& f, const QualitySettings& settings = {})
{
    Qualities q{};
    y::finger::QualitiesFromSelfMatch(f, settings, q.sub, &q.record);
    return q;
}

void compare(SelfMatchFigures& f, int i, int j, YInt32 score, YInt32 count)
{
    f.scores[i][j] = score;
    f.counts[i][j] = count;
}

TEST(RecordQualities, SubRecordQualityFromItsRow)
{
    SelfMatchFigures f = uncompared();
    // Row 0: four entries compared, the matched counts' mean a quarter of its own -> 128.
    compare(f, 0, 0, 9000, 20);
    compare(f, 0, 1, 100, 0);
    compare(f, 0, 2, 100, 0);
    compare(f, 0, 3, 100, 0);
    // Row 1: two entries, a half -> 255 (510 / 2 rounds to 255 exactly).
    compare(f, 1, 1, 8000, 20);
    compare(f, 1, 0, 100, 0);
    // Row 2: its own matched nothing -> 0.
    compare(f, 2, 2, 0, 0);
    compare(f, 2, 0, 50, 3);
    // Row 3: three entries, a third -> 170.
    compare(f, 3, 3, 6000, 30);
    compare(f, 3, 0, 10, 0);
    compare(f, 3, 1, 10, 0);
    // Row 4 left out: 255. Row 5 compared with others only: 255.
    compare(f, 5, 0, 70, 4);
    const Qualities q = qualitiesOf(f);
    EXPECT_EQ(q.sub[0], 128);
    EXPECT_EQ(q.sub[1], 255);
    EXPECT_EQ(q.sub[2], 0);
    EXPECT_EQ(q.sub[3], 170);
    EXPECT_EQ(q.sub[4], 255);
    EXPECT_EQ(q.sub[5], 255);
    // Self sum 23000 over 4 diagonals, cross sum 540 over 8 pairs:
    // (540 * 4 * 5100 + Q) / (2 Q) with Q = 23000 * 8 -> 30.
    EXPECT_EQ(q.record, 30);
}

TEST(RecordQualities, RecordQualityCases)
{
    // An empty main sub-record, the only one: no self score, no cross pair -> 0.
    SelfMatchFigures empty = uncompared();
    compare(empty, 0, 0, 0, 0);
    EXPECT_EQ(qualitiesOf(empty).record, 0);
    EXPECT_EQ(qualitiesOf(empty).sub[0], 0);

    SelfMatchFigures f = uncompared();
    compare(f, 0, 0, 1000, 30);
    compare(f, 1, 1, 1000, 30);
    compare(f, 0, 1, 100, 10);
    compare(f, 1, 0, 100, 10);
    EXPECT_EQ(qualitiesOf(f).record, 255); // 2550 / 10 = 255
    QualitySettings off;
    off.useQuality = false;
    EXPECT_EQ(qualitiesOf(f, off).record, 255);
    // Without sub-record qualities no self score is gathered: record quality 0.
    QualitySettings noSub;
    noSub.useSubRecordQualities = false;
    const Qualities q = qualitiesOf(f, noSub);
    EXPECT_EQ(q.record, 0);
    EXPECT_EQ(q.sub[0], 255);
}

// Scores near the int32 limit: the sums and products overflow 32 bits. The cross
// scores are a twentieth of the self scores, so the record quality is 2550 / 20.
TEST(RecordQualities, SumsRunInSixtyFourBits)
{
    SelfMatchFigures f = uncompared();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) compare(f, i, j, i == j ? 2000000000 : 100000000, i == j ? 40 : 10);
    const Qualities q = qualitiesOf(f);
    EXPECT_EQ(q.record, 128);
    // Each row: (40 + 5 * 10) matched over 6 * 40, times 510, rounded half up: 191.
    for (YByte s : q.sub) EXPECT_EQ(s, 191);
}

TEST(RecordQualities, MaskOfTemplateSize)
{
    const struct {
        YInt32 size, mask;
    } cases[] = {{0, 0}, {64, 1}, {128, 7}, {256, 31}, {100, 31}};
    for (const auto& c : cases) EXPECT_EQ(y::finger::SubRecordMaskOfTemplateSize(c.size), c.mask) << c.size;
}

// Extracted records compared with themselves: the quality falls as the noise rises.
// With the matcher's scores the cross pairs score well above a tenth of the self pairs,
// so the record quality byte sits at its cap of 255; the uncapped figure shows the fall.
// The saved record keeps the mask of the template size.
TEST(RecordQualities, FallWithNoiseOnGeneratedPrints)
{
    SKIP_SLOW_UNDER_SANITIZERS();
    const double noises[] = {6, 20, 60};
    double means[3] = {}, bytes[3] = {};
    for (int n = 0; n < 3; ++n) {
        for (int i = 0; i < 3; ++i) {
            const PrintPattern pattern = i == 0 ? PrintPattern::Arch : i == 1 ? PrintPattern::Loop : PrintPattern::Whorl;
            ImpressionSettings settings;
            settings.seed = uint64_t(200 + i);
            settings.noiseSigma = noises[n];
            const Impression impression = MakeImpression(SharedSyntheticPrint(pattern), settings);
            TestFingerRecord record = ExtractFullRecord(impression);
            QualitySettings quality;
            quality.templateSize = 128;
            SelfMatchFigures figures{};
            ASSERT_EQ(y::finger::SelfMatchFiguresOf(record.handle.get(), quality, &figures), 0);
            means[n] += double(y::finger::UncappedRecordQuality(figures, quality)) / 3;
            ASSERT_EQ(y::finger::ComputeRecordQualities(record.handle.get(), quality), 0);
            EXPECT_EQ(record.record->subRecordFlags, 7);
            bytes[n] += record.record->quality / 3.0;
        }
        std::printf("noise sigma %2.0f: mean record quality %.1f (byte %.1f)\n", noises[n], means[n], bytes[n]);
    }
    EXPECT_GT(means[0], means[1]);
    EXPECT_GT(means[1], means[2]);
}

} // namespace
