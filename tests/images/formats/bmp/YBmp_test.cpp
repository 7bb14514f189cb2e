/*
 * Checks that a BMP survives saving and loading through a file and through a memory stream, the
 * latter by way of the generic image format functions. It also checks the error codes for null
 * arguments and for pixels that cannot be written. The pixel comparisons are exact because the
 * image has three 8-bit channels.
 */
#include "images/formats/bmp/YBmp.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "images/formats/YImageFormat.h"
#include "images/formats/saved_files.h"
#include "images/images.h"
#include "support/error_assertions.h"

namespace {

using ytest::Image;

TEST(YBmp, FilesStreamsAndTheRegistry)
{
    Image rgb = ytest::makeImage(0x303003, 3, 2);
    ytest::fillRandom(rgb, 5);
    const auto path = ytest::scratchPath("bmp", "rgb.bmp");
    ASSERT_EQ(YBmpSaveImageToFileA(rgb.get(), path.c_str()), 0);
    HYImage loaded = nullptr;
    YBmpInfo info{};
    // Saves through the narrow-character function and loads through the wide one, so both must
    // resolve to the same file.
    ASSERT_EQ(YBmpLoadImageFromFileExW(path.wstring().c_str(), 0, &info, &loaded), 0);
    const Image fromFile(loaded);
    EXPECT_EQ(info.headerKind, 3);
    // The file stores its colours directly in the pixels, so there is no colour table to report.
    EXPECT_EQ(info.colourTable, nullptr);
    EXPECT_EQ(ytest::pixelsOf(fromFile), ytest::pixelsOf(rgb));

    HYImageFormat bmp = nullptr;
    ASSERT_EQ(YImageFormatGetBmp(&bmp), 0);
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    ASSERT_EQ(YImageFormatSaveImageToStream(bmp, rgb.get(), stream), 0);
    // Saving leaves the position after the written data, so loading needs the stream rewound
    // first.
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
    ASSERT_EQ(YImageFormatLoadImageFromStream(bmp, stream, &loaded), 0);
    const Image fromStream(loaded);
    // The stream is freed before the pixels are compared, so the loaded image must not depend on
    // it.
    YObjectFree(stream);
    EXPECT_EQ(ytest::pixelsOf(fromStream), ytest::pixelsOf(rgb));
}

TEST(YBmp, NullArguments)
{
    const Image rgb = ytest::makeImage(0x303003, 1, 1);
    HYImage image = nullptr;
    EXPECT_Y_ERROR(YBmpLoadImageFromStream(nullptr, &image), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_EQ(YBmpSaveImageToStream(rgb.get(), nullptr), Y_ERROR_ARGUMENT_NULL);
    // With several arguments null at once the result is still the null argument error.
    EXPECT_EQ(YBmpSaveImageToMemory(nullptr, nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YBmpGetDefaultWriteInfo(rgb.get(), nullptr), Y_ERROR_ARGUMENT_NULL);
    // Pixels without a colour space.
    const Image none = ytest::makeImage(0x301000, 1, 1);
    // These settings are filled in and suit an ordinary RGB image, so the second refusal below is
    // due to the pixel format and not to the settings.
    YBmpWriteInfo settings{ybpkRgb24, 1};
    EXPECT_EQ(YBmpGetDefaultWriteInfo(none.get(), &settings), Y_ERROR_NOT_SUPPORTED);
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YBmpSaveImageToMemoryEx(none.get(), &settings, &buffer, &size), Y_ERROR_NOT_SUPPORTED);
}

} // namespace
