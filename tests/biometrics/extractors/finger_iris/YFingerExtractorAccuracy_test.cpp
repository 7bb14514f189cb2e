// The finger extractor at its defaults on eight generated fingers of four impressions
// each (turned by up to 15 degrees, shifted by up to 30 pixels, noisy, one at 1000 ppi):
// the finger record matcher tells the fingers apart; the minutiae and singular points
// lie where the generator put them, in record units; an update from another impression
// keeps them; and generalisation merges impressions of one finger but not of three.
// Extracting 32 prints takes seconds even optimised (about 7 s), and far longer under
// the sanitizers: the optimised build alone runs this, as one test on records made once.
#include "biometrics/matchers/YFingerMatcher.h"
#include "core/YParameters.h"
#include "finger_extractor.h"
#include "support/generated_fingers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

using namespace ytest;

// Truth and found features count where the image holds the print around them: at least
// this far (in record units) from the image's edges, which cut the print off.
constexpr double edgeMargin = 16;
// A found minutia matches a true one within this distance (record units) and direction
// difference (1/256 turn); a singular point within this distance.
constexpr double minutiaTolerance = 10;
constexpr int directionTolerance = 32;
constexpr double singularTolerance = 16;

struct Extracted {
    const GeneratedImpression* source;
    Object record;
    std::vector<YByte> saved;
};

const std::vector<GeneratedImpression>& impressions()
{
    static const std::vector<GeneratedImpression> made = MakeGeneratedImpressions();
    return made;
}

std::vector<YByte> savedBytes(HYFingerRecord hRecord)
{
    YSizeType size = 0;
    EXPECT_EQ(YFingerRecordGetSize(hRecord, 0, &size), 0);
    std::vector<YByte> bytes(size);
    EXPECT_EQ(YFingerRecordSaveToMemory(hRecord, bytes.data(), size, 0, &size), 0);
    return bytes;
}

// Every impression extracted once at the defaults.
const std::vector<Extracted>& extracted()
{
    static const std::vector<Extracted> records = [] {
        std::vector<Extracted> out;
        const Object extractor = MakeFingerExtractor();
        for (const GeneratedImpression& g : impressions()) {
            Extraction made = Extract(extractor, ImageOf(g.impression));
            EXPECT_EQ(made.result, 0);
            EXPECT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED) << "finger " << g.finger;
            std::vector<YByte> saved = made.record != nullptr ? savedBytes(made.record.get()) : std::vector<YByte>{};
            out.push_back({&g, std::move(made.record), std::move(saved)});
        }
        return out;
    }();
    return records;
}

double recordUnits(const Impression& impression) { return 500.0 / impression.resolution; }

bool awayFromEdges(const Impression& impression, double x, double y)
{
    const double scale = recordUnits(impression);
    return x >= edgeMargin && y >= edgeMargin && x <= impression.width * scale - edgeMargin &&
           y <= impression.height * scale - edgeMargin;
}

// Whether a record point lies where the generator keeps its truth: at least 16 master
// pixels inside the print's foreground.
bool insideTruthArea(const GeneratedImpression& g, double x, double y)
{
    const SyntheticPrint& print = GeneratedFingerPrint(g.finger);
    const ImpressionMapping mapping(print, g.settings);
    double mx = 0, my = 0;
    mapping.unmap(x / recordUnits(g.impression), y / recordUnits(g.impression), &mx, &my);
    const double rho = std::sqrt(print.foreground.normalisedRadiusSquared(mx, my));
    return (1 - rho) * std::min(print.foreground.radiusX, print.foreground.radiusY) >= 16;
}

int directionDifference(int a, int b)
{
    const int d = (a - b) & 0xFF;
    return d > 128 ? 256 - d : d;
}

struct Counts {
    int truths = 0, foundTruths = 0, found = 0, rightFound = 0;
    double recall() const { return truths == 0 ? 0 : double(foundTruths) / truths; }
    double precision() const { return found == 0 ? 0 : double(rightFound) / found; }
};

void gradeMinutiae(const GeneratedImpression& g, const YFingerSubRecord& sub, Counts& c)
{
    const double scale = recordUnits(g.impression);
    const std::vector<YFingerMinutia> found = MinutiaeOf(sub);
    const auto close = [&](const MinutiaTruth& t, const YFingerMinutia& m) {
        return std::hypot(t.x * scale - m.x, t.y * scale - m.y) <= minutiaTolerance &&
               directionDifference(t.direction, m.angle) <= directionTolerance;
    };
    for (const MinutiaTruth& t : g.impression.minutiae) {
        if (!awayFromEdges(g.impression, t.x * scale, t.y * scale)) continue;
        ++c.truths;
        c.foundTruths += std::any_of(found.begin(), found.end(), [&](const YFingerMinutia& m) { return close(t, m); });
    }
    for (const YFingerMinutia& m : found) {
        if (!awayFromEdges(g.impression, m.x, m.y) || !insideTruthArea(g, m.x, m.y)) continue;
        ++c.found;
        c.rightFound += std::any_of(g.impression.minutiae.begin(), g.impression.minutiae.end(),
                                    [&](const MinutiaTruth& t) { return close(t, m); });
    }
}

// Singular points found, in record units.
template <typename Point>
void appendPlaces(const YList& list, std::vector<std::pair<double, double>>& places)
{
    for (YInt32 i = 0; i < list.Count; ++i)
        places.emplace_back(static_cast<const Point*>(list.Items)[i].x, static_cast<const Point*>(list.Items)[i].y);
}

// A singular point shows only with ridges all around it: the truth counts those at
// least 24 master pixels inside the print's foreground (and away from the image's
// edges). Every point found must lie within 16 record units of a true one.
void gradeSingularPoints(const GeneratedImpression& g, const std::vector<SingularTruth>& truth,
                         const std::vector<std::pair<double, double>>& found, Counts& c)
{
    const SyntheticPrint& print = GeneratedFingerPrint(g.finger);
    const ImpressionMapping mapping(print, g.settings);
    const double scale = recordUnits(g.impression);
    const auto near = [&](const SingularTruth& t, const std::pair<double, double>& p) {
        return std::hypot(t.x * scale - p.first, t.y * scale - p.second) <= singularTolerance;
    };
    for (const SingularTruth& t : truth) {
        double mx = 0, my = 0;
        mapping.unmap(t.x, t.y, &mx, &my);
        const double depth = (1 - std::sqrt(print.foreground.normalisedRadiusSquared(mx, my))) *
                             std::min(print.foreground.radiusX, print.foreground.radiusY);
        if (depth < 24 || !awayFromEdges(g.impression, t.x * scale, t.y * scale)) continue;
        ++c.truths;
        c.foundTruths += std::any_of(found.begin(), found.end(), [&](const auto& p) { return near(t, p); });
    }
    for (const auto& p : found) {
        ++c.found;
        c.rightFound += std::any_of(truth.begin(), truth.end(), [&](const SingularTruth& t) { return near(t, p); });
    }
}

void print(const char* what, const Counts& c)
{
    std::printf("%-12s recall %.3f (%d of %d), precision %.3f (%d of %d)\n", what, c.recall(), c.foundTruths,
                c.truths, c.precision(), c.rightFound, c.found);
}

void theRecordMatcherTellsTheFingersApart()
{
    const std::vector<Extracted>& records = extracted();
    HYFingerMatcher created = nullptr;
    ASSERT_EQ(YFingerMatcherCreate(&created), 0);
    const Object matcher(created);
    YInt32 threshold = 0;
    ASSERT_EQ(YObjectGetParameterW(created, YFINGERM_PARAMETER_MATCHING_THRESHOLD, &threshold), 0);
    int genuine = 0, genuineAbove = 0, impostors = 0;
    YInt32 highestImpostor = 0, lowestGenuine = INT32_MAX;
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j) {
            const Extracted& a = records[i];
            const Extracted& b = records[j];
            ASSERT_FALSE(a.saved.empty() || b.saved.empty());
            YInt32 score = 0;
            ASSERT_EQ(YFingerMatcherVerify(created, a.saved.data(), YInt32(a.saved.size()), b.saved.data(),
                                           YInt32(b.saved.size()), nullptr, &score),
                      0);
            if (a.source->finger == b.source->finger) {
                ++genuine;
                genuineAbove += score >= threshold;
                lowestGenuine = std::min(lowestGenuine, score);
                EXPECT_GT(score, 0) << "finger " << a.source->finger << ", impressions " << i % 4 << " and " << j % 4;
            } else {
                ++impostors;
                highestImpostor = std::max(highestImpostor, score);
                EXPECT_LT(score, threshold) << "fingers " << a.source->finger << " and " << b.source->finger;
            }
        }
    std::printf("threshold %d: %d of %d genuine pairs at or above it (lowest %d), %d impostor pairs at most %d\n",
                threshold, genuineAbove, genuine, lowestGenuine, impostors, highestImpostor);
    EXPECT_GE(double(genuineAbove), 0.9 * genuine);
}

void minutiaeAndSingularPointsLieWhereTheGeneratorPutThem()
{
    Counts minutiae, cores, deltas;
    for (const Extracted& e : extracted()) {
        ASSERT_NE(e.record, nullptr);
        const YFingerRecord& record = RecordOf(e.record);
        gradeMinutiae(*e.source, record.subRecords[yfsrSubRecord], minutiae);
        // A whorl's two cores may come out as a double core.
        std::vector<std::pair<double, double>> foundCores, foundDeltas;
        appendPlaces<YFingerCore>(record.Cores, foundCores);
        appendPlaces<YFingerDoubleCore>(record.DoubleCores, foundCores);
        appendPlaces<YFingerDelta>(record.Deltas, foundDeltas);
        gradeSingularPoints(*e.source, e.source->impression.cores, foundCores, cores);
        gradeSingularPoints(*e.source, e.source->impression.deltas, foundDeltas, deltas);
    }
    print("minutiae", minutiae);
    print("cores", cores);
    print("deltas", deltas);
    EXPECT_GE(minutiae.recall(), 0.75);
    EXPECT_GE(minutiae.precision(), 0.75);
    // Every core and delta found is a true one, within 16 record units; of those the
    // prints show, the second core of a whorl is now and then missed (26 of 28 cores
    // and 16 of 16 deltas found when this was written).
    EXPECT_GE(cores.recall(), 0.9);
    EXPECT_GE(deltas.recall(), 0.9);
    EXPECT_EQ(cores.rightFound, cores.found);
    EXPECT_EQ(deltas.rightFound, deltas.found);
}

bool sameMinutiaPlaces(const YFingerSubRecord& a, const YFingerSubRecord& b)
{
    const std::vector<YFingerMinutia> x = MinutiaeOf(a), y = MinutiaeOf(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].x != y[i].x || x[i].y != y[i].y || x[i].type != y[i].type || x[i].angle != y[i].angle) return false;
    return true;
}

template <typename Point>
std::vector<std::pair<int, int>> placesOf(const YList& list)
{
    std::vector<std::pair<int, int>> places;
    for (YInt32 i = 0; i < list.Count; ++i)
        places.emplace_back(static_cast<const Point*>(list.Items)[i].x, static_cast<const Point*>(list.Items)[i].y);
    return places;
}

// Each finger's first record, updated from its second impression (turned 15 degrees the
// other way of the first, shifted by 30 pixels): the minutiae and singular points stay
// exactly; what the image gives around them is computed afresh.
void anUpdateFromAnotherImpressionKeepsTheFeatures()
{
    const Object extractor = MakeFingerExtractor();
    const std::vector<Extracted>& records = extracted();
    for (int finger = 0; finger < generatedFingerCount; ++finger) {
        SCOPED_TRACE(finger);
        const Extracted& first = records[size_t(finger * impressionsPerFinger)];
        ASSERT_NE(first.record, nullptr);
        HYFingerRecord clone = nullptr;
        ASSERT_EQ(YFingerRecordClone(first.record.get(), &clone), 0);
        const Object updated(clone);
        const Image other = ImageOf(records[size_t(finger * impressionsPerFinger + 1)].source->impression);
        ASSERT_EQ(YFingerExtractorUpdateRecord(extractor.get(), other.get(), clone), 0);
        const YFingerRecord& before = RecordOf(first.record);
        const YFingerRecord& after = RecordOf(updated);
        EXPECT_TRUE(sameMinutiaPlaces(before.subRecords[yfsrSubRecord], after.subRecords[yfsrSubRecord]));
        EXPECT_EQ(placesOf<YFingerCore>(before.Cores), placesOf<YFingerCore>(after.Cores));
        EXPECT_EQ(placesOf<YFingerDelta>(before.Deltas), placesOf<YFingerDelta>(after.Deltas));
        EXPECT_EQ(placesOf<YFingerDoubleCore>(before.DoubleCores), placesOf<YFingerDoubleCore>(after.DoubleCores));
    }
}

struct Generalized {
    YResult result = 0;
    YExtractionStatus status = yesNone;
    YInt32 base = -2;
    Object record;
};

Generalized generalize(const Object& extractor, std::initializer_list<size_t> which)
{
    std::vector<HYFingerRecord> handles;
    for (size_t i : which) handles.push_back(extracted()[i].record.get());
    Generalized g;
    HYFingerRecord made = nullptr;
    g.result = YFingerExtractorGeneralizeEx(extractor.get(), YInt32(handles.size()), handles.data(), &g.status, &g.base,
                                            &made);
    g.record.reset(made);
    return g;
}

void threeImpressionsGeneraliseAndThreeFingersDoNot()
{
    const Object extractor = MakeFingerExtractor();
    for (int finger = 0; finger < generatedFingerCount; ++finger) {
        SCOPED_TRACE(finger);
        const size_t first = size_t(finger * impressionsPerFinger);
        const Generalized g = generalize(extractor, {first, first + 1, first + 2});
        EXPECT_EQ(g.result, 0);
        EXPECT_EQ(g.status, YFINGEREX_STATUS_EXTRACTED);
        ASSERT_NE(g.record, nullptr);
        EXPECT_GE(g.base, 0);
        EXPECT_GE(RecordOf(g.record).subRecords[yfsrSubRecord].Minutiae.Count, 10);
    }
    for (int finger = 0; finger + 2 < generatedFingerCount; finger += 3) {
        SCOPED_TRACE(finger);
        const size_t step = impressionsPerFinger;
        const size_t first = size_t(finger) * step;
        const Generalized g = generalize(extractor, {first, first + step, first + 2 * step});
        EXPECT_EQ(g.result, 0);
        EXPECT_EQ(g.status, YFINGEREX_STATUS_NOT_GENERALIZED);
        EXPECT_EQ(g.record, nullptr);
        EXPECT_EQ(g.base, -1);
    }
}

// One test, so that the prints are made and extracted once.
TEST(FingerExtractorAccuracy, GeneratedFingersAtTheDefaults)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    {
        SCOPED_TRACE("matching");
        theRecordMatcherTellsTheFingersApart();
    }
    {
        SCOPED_TRACE("features");
        minutiaeAndSingularPointsLieWhereTheGeneratorPutThem();
    }
    {
        SCOPED_TRACE("update");
        anUpdateFromAnotherImpressionKeepsTheFeatures();
    }
    {
        SCOPED_TRACE("generalisation");
        threeImpressionsGeneraliseAndThreeFingersDoNot();
    }
}

} // namespace
