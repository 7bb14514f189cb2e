/*
 * Tests the step that turns an image into one vector per grid point: a norm followed by the
 * magnitudes of the filter responses. The expected values are rebuilt from GaborFilterBankApply on
 * the same pixels, so these tests cover the combining and reordering, not the filtering itself.
 * Flat images and refused arguments are checked as well.
 */
#include "biometrics/extractors/face/features/GaborResponses.h"

#include "biometrics/extractors/face/imaging/gray_images.h"
#include "gabor_banks.h"
#include "support/error_assertions.h"

#include <cmath>

namespace {

// One norm and 128 magnitudes, one for each filter.
constexpr size_t valuesPerPoint = 129;

ytest::Image packedImage(const std::vector<YByte>& pixels)
{
    // The stride equals the width, so rows follow each other without padding; an image with padded
    // rows is refused, as the last test shows.
    ytest::Image image = ytest::makeImage(ypfGrayscale, 151, 151, 151);
    for (YUInt32 y = 0; y < 151; ++y) std::copy_n(pixels.begin() + y * 151, 151, ytest::rowBytes(image, y));
    return image;
}

TEST(GaborResponsesCompute, NormThenMagnitudesPerPoint)
{
    const GaborFilterBank& bank = ytest::coarseBank();
    const std::vector<YByte> pixels = ytest::randomPixels(151 * 151, 8);
    const size_t points = size_t(GaborPointCount(bank));
    // These planes are ordered by filter, while the responses are ordered by point. Filter 2 at
    // point 5 is 2 * points + 5 here and 5 * 129 + 1 + 2 = 648 there.
    std::vector<YDouble> real(128 * points), imaginary(128 * points);
    ASSERT_EQ(GaborFilterBankApply(&bank, 151, 151, pixels.data(), real.data(), imaginary.data()), 0);
    // Neither a magnitude nor a norm can be -1, so a slot left unwritten would fail the
    // comparison.
    std::vector<YDouble> responses(points * valuesPerPoint, -1);
    ASSERT_EQ(GaborResponsesCompute(packedImage(pixels).get(), &bank, responses.data()), 0);
    for (size_t p = 0; p < points; ++p) {
        double squares = 0;
        for (size_t f = 0; f < 128; ++f) {
            const double magnitude = std::hypot(real[f * points + p], imaginary[f * points + p]);
            ASSERT_NEAR(responses[p * valuesPerPoint + 1 + f], magnitude, 1e-12 * magnitude) << p << " " << f;
            squares += magnitude * magnitude;
        }
        ASSERT_NEAR(responses[p * valuesPerPoint], std::sqrt(squares), 1e-12 * std::sqrt(squares)) << p;
        // Without this, all-zero output from both functions would satisfy the checks above.
        ASSERT_GT(responses[p * valuesPerPoint], 0);
    }
}

TEST(GaborResponsesCompute, AUniformImageGivesZeroMagnitudesAndNorms)
{
    const GaborFilterBank& bank = ytest::coarseBank();
    std::vector<YDouble> responses(size_t(GaborPointCount(bank)) * valuesPerPoint, -1);
    ASSERT_EQ(GaborResponsesCompute(packedImage(std::vector<YByte>(151 * 151, 180)).get(), &bank, responses.data()), 0);
    // The bound is absolute, since a tolerance relative to 0 would allow no rounding at all.
    for (const double value : responses) ASSERT_NEAR(value, 0, 1e-9);
}

TEST(GaborResponsesCompute, RefusesImagesItCannotReadAndWritesNothing)
{
    const GaborFilterBank& bank = ytest::coarseBank();
    std::vector<YDouble> responses(size_t(GaborPointCount(bank)) * valuesPerPoint, -1);
    // One byte of padding per row is enough for a refusal, although width, height and format are
    // right.
    const ytest::Image padded = ytest::makeImage(ypfGrayscale, 151, 151, 152);
    const ytest::Image smaller = ytest::makeImage(ypfGrayscale, 150, 151, 150);
    const ytest::Image rgb = ytest::makeImage(ypfRgb, 151, 151);
    const ytest::Image image = packedImage(std::vector<YByte>(151 * 151, 3));
    EXPECT_Y_ERROR(GaborResponsesCompute(padded.get(), &bank, responses.data()), -10, L"pImage is invalid", L"pImage");
    EXPECT_Y_ERROR(GaborResponsesCompute(nullptr, &bank, responses.data()), -11, L"pImage is NULL", L"pImage");
    EXPECT_Y_ERROR(GaborResponsesCompute(image.get(), &bank, nullptr), -11, L"pResponses is NULL", L"pResponses");
    EXPECT_Y_ERROR(GaborResponsesCompute(image.get(), nullptr, responses.data()), -11, L"pBank is NULL", L"pBank");
    EXPECT_EQ(GaborResponsesCompute(rgb.get(), &bank, responses.data()), -10);
    // This image is tightly packed at its own width, so it passes the image checks and fails on
    // the bank's size, with the -2 that GaborFilterBankApply gives for other sizes.
    EXPECT_EQ(GaborResponsesCompute(smaller.get(), &bank, responses.data()), -2);
    EXPECT_EQ(responses, std::vector<YDouble>(responses.size(), -1));
}

} // namespace
