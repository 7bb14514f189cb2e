#include "biometrics/extractors/finger_iris/ridges/WienerFilter.h"

#include "window_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace y::ridges;
using ytest::TestRows;

struct WienerRun {
    TestRows mean;
    TestRows deviation;
    TestRows output;
    YInt32 noise;
};

WienerRun wiener(const TestRows& source)
{
    WienerRun run{TestRows(source.w(), source.h()), TestRows(source.w(), source.h()),
                  TestRows(source.w(), source.h()), 0};
    run.noise = WienerFilter(source.w(), source.h(), source.rows(), run.mean.rows(), run.deviation.rows(),
                             run.output.rows());
    return run;
}

TEST(WienerFilter, ConstantImagesAreKept)
{
    for (const auto& [w, h] : ytest::referenceSizes()) {
        const TestRows flat(w, h, 93);
        const WienerRun run = wiener(flat);
        EXPECT_EQ(run.noise, 0) << ytest::sizeName(w, h);
        EXPECT_EQ(run.output.pixels(), flat.pixels()) << ytest::sizeName(w, h);
    }
}

// Without an interior there is nothing to measure noise on: the level is 0, the divisor
// (h - 1) * (w - 1) is never formed, and every pixel takes its 3 x 3 mean.
TEST(WienerFilter, ImagesWithoutAnInteriorHaveNoNoise)
{
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
        const TestRows source = TestRows::random(w, h, uint64_t(w * 31 + h));
        const WienerRun run = wiener(source);
        EXPECT_EQ(run.noise, 0) << ytest::sizeName(w, h);
        EXPECT_EQ(run.output.pixels(), ytest::naiveBoxMean(source, 1).pixels()) << ytest::sizeName(w, h);
    }
}

TEST(WienerFilter, NoiseLevelAndLocalDeviation)
{
    // A 4 x 4 image whose interior is 2 x 2: deviations summed there, over 3 * 3.
    const TestRows source(4, 4, std::vector<uint8_t>{10, 10, 10, 10, 10, 40, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    const WienerRun run = wiener(source);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x == 0 || y == 0 || x == 3 || y == 3) {
                EXPECT_EQ(run.deviation.at(x, y), 0);
                continue;
            }
            int64_t sum = 0, squares = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    sum += source.at(x + dx, y + dy);
                    squares += source.at(x + dx, y + dy) * source.at(x + dx, y + dy);
                }
            const int64_t m = sum / 9;
            EXPECT_EQ(run.mean.at(x, y), m);
            EXPECT_EQ(run.deviation.at(x, y), int(std::sqrt(double(squares / 9 - m * m)))) << x << ", " << y;
        }
    int64_t interior = 0;
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) interior += run.deviation.at(x, y);
    EXPECT_EQ(run.noise, interior / 9);
}

TEST(WienerFilter, BusyPixelsAreKeptAndQuietOnesSmoothed)
{
    // A quiet image with one strong spot and one faint one: the noise level stays low,
    // the strong spot far above it is nearly kept, pixels at or below the level take
    // their mean.
    TestRows source(21, 21, 100);
    source.at(10, 10) = 250;
    source.at(4, 15) = 102;
    const WienerRun run = wiener(source);
    EXPECT_LE(run.noise, 2);
    EXPECT_GE(run.output.at(10, 10), 240);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (run.deviation.at(x, y) <= run.noise) {
                EXPECT_EQ(run.output.at(x, y), run.mean.at(x, y)) << x << ", " << y;
            }

    TestRows inPlace = source;
    TestRows mean(21, 21), deviation(21, 21);
    EXPECT_EQ(WienerFilter(21, 21, inPlace.rows(), mean.rows(), deviation.rows(), inPlace.rows()), run.noise);
    EXPECT_EQ(inPlace.pixels(), run.output.pixels());
    EXPECT_EQ(WienerFilter(21, 21, nullptr, mean.rows(), deviation.rows(), inPlace.rows()), -11);
}

} // namespace
