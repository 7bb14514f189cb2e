/*
 * Pins down the write settings that each profile yields and the images it refuses. The settings
 * depend on both the profile and the image, since the face profiles derive their resolution count
 * from its size. Compression ratios are compared as bit patterns, so a ratio computed in another
 * way fails even when it differs only in the last bit. The final check follows a refusal into a
 * save that builds its settings from a profile.
 */
#include "images/formats/jpeg2000/YJpeg2000.h"

#include "images/images.h"
#include "support/error_assertions.h"

#include <bit>
#include <cstring>

namespace {

using ytest::makeImage;

// Returns only the first layerCount ratios, so the size of the result also checks the number of
// layers.
std::vector<uint32_t> ratioPatterns(const YJpeg2000WriteInfo& info)
{
    std::vector<uint32_t> patterns;
    for (YInt32 i = 0; i < info.layerCount; ++i) patterns.push_back(std::bit_cast<uint32_t>(info.compressionRatios[i]));
    return patterns;
}

// The patterns are of floats, for example 0x42000000 is 32.0f. They rise along the array, and the
// lossy face profile puts 0x41200000, 10.0f, in front of the same nine.
const std::vector<uint32_t> fingerprintRatios = {0x4168BA2E, 0x41B6DB6E, 0x42000000, 0x42555555, 0x42A00000,
                                                 0x43055556, 0x43480000, 0x43A00000, 0x44055556};

TEST(YJpeg2000Profiles, EachProfileGivesItsSettingsBitForBit)
{
    auto gray = makeImage(ypfGrayscale, 800, 750);
    auto rgb = makeImage(ypfRgb, 640, 480);
    std::vector<uint32_t> faceLossyRatios = fingerprintRatios;
    faceLossyRatios.insert(faceLossyRatios.begin(), 0x41200000);

    // The expected ratios stand in their own vector, and the ones inside expected stay empty and
    // are not compared. Profiles 0 and 7 must both yield the same default settings.
    struct Case {
        HYImage image;
        YJpeg2000Profile profile;
        YJpeg2000WriteInfo expected;
        std::vector<uint32_t> ratios;
    } cases[] = {
        {gray.get(), yj2kpFingerprint1000ppi, {1, 6, 2, 9, {}}, fingerprintRatios},
        {rgb.get(), yj2kpFaceLossy, {1, 4, 1, 10, {}}, faceLossyRatios},
        {rgb.get(), yj2kpFaceLossless, {0, 4, 1, 1, {}}, {0}},
        {gray.get(), yj2kpFaceLossless, {0, 4, 1, 1, {}}, {0}}, // 800 → 400 → 200 → 100 → 50
        {rgb.get(), 0, {0, 6, 0, 1, {}}, {0x41200000}},
        {rgb.get(), 7, {0, 6, 0, 1, {}}, {0x41200000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        YJpeg2000WriteInfo info;
        // Filling the struct with 0xAB exposes a field the call does not write; the loop over the
        // unused ratios below relies on this.
        std::memset(&info, 0xAB, sizeof info);
        ASSERT_EQ(YJpeg2000GetProfileWriteInfo(c.image, c.profile, &info), 0);
        EXPECT_EQ(info.irreversible, c.expected.irreversible);
        EXPECT_EQ(info.resolutionCount, c.expected.resolutionCount);
        EXPECT_EQ(info.progressionOrder, c.expected.progressionOrder);
        EXPECT_EQ(info.layerCount, c.expected.layerCount);
        EXPECT_EQ(ratioPatterns(info), c.ratios);
        for (YInt32 i = info.layerCount; i < Y_JPEG2000_MAX_LAYER_COUNT; ++i) EXPECT_EQ(info.compressionRatios[i], 0);
    }
}

TEST(YJpeg2000Profiles, FaceProfilesCountHalvingsOfTheLargerSideAbove64)
{
    // The halving drops the remainder: 129 becomes 64 and stops after one step, where rounding up
    // would give 65 and a second step. 640 goes to 320, 160, 80, 40, which is four.
    const struct {
        YUInt32 width, height;
        YInt32 count;
    } cases[] = {{64, 64, 0}, {10, 64, 0}, {65, 3, 1}, {128, 128, 1}, {129, 20, 1}, {256, 1, 2}, {640, 480, 4}, {480, 640, 4}};
    for (const auto& c : cases) {
        auto image = makeImage(ypfGrayscale16, c.width, c.height);
        for (YJpeg2000Profile profile : {yj2kpFaceLossy, yj2kpFaceLossless}) {
            YJpeg2000WriteInfo info = {};
            ASSERT_EQ(YJpeg2000GetProfileWriteInfo(image.get(), profile, &info), 0);
            EXPECT_EQ(info.resolutionCount, c.count) << c.width << "x" << c.height;
        }
    }
}

TEST(YJpeg2000Profiles, ImagesAProfileDoesNotTakeAndBadArgumentsAreRefused)
{
    auto rgb = makeImage(ypfRgb, 8, 8);
    auto mono = makeImage(ypfMonochrome, 8, 8);
    auto gray16 = makeImage(ypfGrayscale16, 8, 8);
    YJpeg2000WriteInfo info = {};
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(rgb.get(), yj2kpFingerprint1000ppi, &info), Y_ERROR_FORMAT,
                   L"Profile Fingerprint1000ppi can be applied only to grayscale images with 8 bit depth");
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(gray16.get(), yj2kpFingerprint1000ppi, &info), Y_ERROR_FORMAT,
                   L"Profile Fingerprint1000ppi can be applied only to grayscale images with 8 bit depth");
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(mono.get(), yj2kpFaceLossy, &info), Y_ERROR_FORMAT,
                   L"Profile FaceLossy can be applied only to images with 8-16 bit depth");
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(mono.get(), yj2kpFaceLossless, &info), Y_ERROR_FORMAT,
                   L"Profile FaceLossless can be applied only to images with 8-16 bit depth");
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(nullptr, 0, &info), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL",
                   L"hImage");
    // The null stream is a real object of another type, so the error is a wrong argument and not a
    // null one.
    HYStream nullStream = nullptr;
    ASSERT_EQ(YStreamGetNull(&nullStream), 0);
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(nullStream, 0, &info), Y_ERROR_ARGUMENT,
                   L"hImage type is not the one that is expected", L"hImage");
    EXPECT_Y_ERROR(YJpeg2000GetProfileWriteInfo(rgb.get(), 0, nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");

    // A profile refusal stops the saves that build their settings from it.
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YJpeg2000SaveImageToMemoryWithProfile(rgb.get(), yj2kpFingerprint1000ppi, &buffer, &size),
              Y_ERROR_FORMAT);
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
