// Records of generated eyes compared by the iris record matcher: four captures each of
// eight irises, the pupil dilated or narrowed, the eye turned, shifted, under its eyelid
// and with noise of its own, separate every genuine pair from every impostor pair.
#include "biometrics/matchers/YIrisMatcher.h"
#include "iris_extractor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using ytest::IrisRecordHolder;

constexpr int irises = 8;
constexpr int captures = 4;
// A texture of many fibres that change along the radius, so that two irises share as
// little as two real ones.
constexpr int fibreCount = 24;
constexpr double fibreTwist = 30;
// The circle search finds the iris edge of these eyes a little wide and, pulled by the
// eyelid, a little high: within 4 pixels of the image it searches, reduced by 2.
constexpr double outerTolerance = 10;
constexpr double degree = 3.14159265358979323846 / 180;

struct Capture {
    double dilation, rotation; // pupil radius factor; degrees
    int dx, dy;                // shift in pixels
};

// The spread the test promises: dilation within 15 %, rotation within 6 degrees, shift
// within 20 pixels.
constexpr Capture captureSet[captures] = {{1.0, 0, 0, 0}, {1.15, 6, 20, -10}, {0.85, -6, -20, 12}, {1.08, 3, 8, 20}};

// What one capture gave: its spec, the saved record (empty when none) and what went wrong.
struct Extracted {
    ytest::SyntheticEyeSpec spec;
    std::vector<YByte> saved;
    YResult result = 0;
    YInt32 status = 0;
    double innerError = 0, outerError = 0;
};

double CircleError(const YIrisCircle& c, double x, double y, double r)
{
    const double half = c.width / 2.0;
    return std::max({std::fabs(c.left + half - x), std::fabs(c.top + half - y), std::fabs(half - r)});
}

// Extracts with an extractor of its own, so that captures may be extracted side by side.
Extracted ExtractCapture(int iris, int capture)
{
    ytest::SyntheticEyeSpec spec = ytest::LargeEyeSpec(uint64_t(iris) + 11);
    const Capture& c = captureSet[capture];
    spec.pupilRadius *= c.dilation;
    spec.rotation = c.rotation * degree;
    spec.irisX += c.dx;
    spec.pupilX += c.dx;
    spec.irisY += c.dy;
    spec.pupilY += c.dy;
    spec.noiseSeed = uint64_t(1000 + 10 * iris + capture);
    spec.fibres = fibreCount;
    spec.twist = fibreTwist;
    spec.supersampling = 1; // the blur smooths the edges enough, at a ninth of the cost
    const ytest::Image image = ytest::grayImageOf(ytest::MakeSyntheticEye(spec));
    Extracted out{spec, {}};
    HYIrisExtractor hExtractor = nullptr;
    if (YIrisExtractorCreate(&hExtractor) != 0) return out;
    HYIrisRecord hRecord = nullptr;
    out.result = YIrisExtractorExtract(hExtractor, image.get(), 0, nullptr, &out.status, &hRecord);
    YObjectFree(hExtractor);
    if (hRecord == nullptr) return out;
    const IrisRecordHolder record(hRecord);
    const YIrisRecord& fields = ytest::recordOf(record);
    out.innerError = CircleError(fields.InnerCircle, spec.pupilX, spec.pupilY, spec.pupilRadius);
    out.outerError = CircleError(fields.OuterCircle, spec.irisX, spec.irisY, spec.irisRadius);
    YSizeType size = 0;
    if (YIrisRecordGetSize(hRecord, 0, &size) != 0) return out;
    out.saved.resize(size);
    if (YIrisRecordSaveToMemory(hRecord, out.saved.data(), size, 0, &size) != 0) out.saved.clear();
    return out;
}

// Every capture, extracted on a few threads.
std::vector<Extracted> ExtractAll()
{
    std::vector<Extracted> all(irises * captures);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int k = next++; k < irises * captures; k = next++) all[std::size_t(k)] = ExtractCapture(k / captures, k % captures);
    };
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return all;
}

TEST(IrisExtractorMatching, SeparatesGenuineFromImpostorPairs)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "32 extractions at 640 x 480: run in the optimised build only";
#endif
    const std::vector<Extracted> records = ExtractAll();
    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "iris " << k / captures << " capture " << k % captures);
        const Extracted& e = records[k];
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.status, YIRISEX_STATUS_EXTRACTED);
        EXPECT_FALSE(e.saved.empty());
        EXPECT_LE(e.innerError, 4);
        EXPECT_LE(e.outerError, outerTolerance);
    }

    HYIrisMatcher matcher = nullptr;
    ASSERT_EQ(YIrisMatcherCreate(&matcher), 0);
    int lowestGenuine = 1 << 30, highestImpostor = 0;
    for (int i = 0; i < irises * captures; ++i)
        for (int j = i + 1; j < irises * captures; ++j) {
            const std::vector<YByte>& a = records[std::size_t(i)].saved;
            const std::vector<YByte>& b = records[std::size_t(j)].saved;
            if (a.empty() || b.empty()) continue;
            YInt32 score = -1;
            ASSERT_EQ(YIrisMatcherVerify(matcher, a.data(), YInt32(a.size()), b.data(), YInt32(b.size()), nullptr, &score), 0);
            const bool genuine = i / captures == j / captures;
            if (genuine) {
                lowestGenuine = std::min(lowestGenuine, score);
                EXPECT_GT(score, 0) << "captures " << i << " and " << j;
            } else {
                highestImpostor = std::max(highestImpostor, score);
                EXPECT_EQ(score, 0) << "captures " << i << " and " << j;
            }
        }
    std::printf("lowest genuine score %d, highest impostor score %d\n", lowestGenuine, highestImpostor);
    YObjectFree(matcher);
}

} // namespace
