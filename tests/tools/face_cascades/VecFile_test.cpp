/*
 * Builds sample files in memory and parses them, first a good one and then ones with a single
 * fault each. The faults cover the header, the sample size, the count and the pixel range, and
 * each must throw a runtime error, as must a missing file.
 */
#include "tools/face_cascades/training/VecFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace facecascades;

// Least significant byte first. The cast to unsigned lets a negative count keep its bit pattern
// while it is shifted.
void put32(std::vector<uint8_t>& b, int32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void put16(std::vector<uint8_t>& b, int16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xff));
}

std::vector<uint8_t> vecBytes(int32_t count, int32_t size, int samples, int16_t pixel = 0)
{
    std::vector<uint8_t> b;
    put32(b, count);
    put32(b, size);
    put16(b, 0);
    put16(b, 0);
    for (int s = 0; s < samples; ++s) {
        b.push_back(0);
        // A pixel argument within 0 to 255 selects a ramp that starts one higher in each sample,
        // so mixed-up samples or offsets show. A value outside that range fills every pixel with
        // itself.
        for (int p = 0; p < size; ++p) put16(b, pixel >= 0 && pixel <= 255 ? static_cast<int16_t>((p + s) % 256) : pixel);
    }
    return b;
}

TEST(VecFile, ReadsEverySample)
{
    const std::vector<Window> samples = parseVecSamples(vecBytes(2, 576, 2), "two");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0][0], 0);
    EXPECT_EQ(samples[0][300], 300 % 256);
    EXPECT_EQ(samples[1][575], (575 + 1) % 256);
}

TEST(VecFile, RejectsDamagedFiles)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"short header", {1, 0, 0}},
        {"20 x 20 samples", vecBytes(1, 400, 1)},
        {"fewer samples than counted", vecBytes(3, 576, 2)},
        {"negative count", vecBytes(-1, 576, 0)},
        {"pixel above 255", vecBytes(1, 576, 1, 300)},
        {"negative pixel", vecBytes(1, 576, 1, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(parseVecSamples(c.bytes, "damaged"), std::runtime_error);
    }
    EXPECT_THROW(readVecFile("/nonexistent/faces.vec"), std::runtime_error);
}

} // namespace
