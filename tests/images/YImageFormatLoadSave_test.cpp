/*
 * Checks which file names and arguments the image load and save calls refuse, and with which
 * error. The cases are calls expected to fail, so no file is written and the image handle and
 * buffer variables passed in must stay null. One test lets the file extension pick the format; the
 * other looks formats up by index and breaks one argument, or several at once to show which check
 * wins.
 */
#include "images/YImageFormat.h"

#include "core/YMemoryStream.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path scratchPath(const std::string& name)
{
    fs::path dir = fs::path(VIGILUX_TEST_TMP_DIR) / "image-format-load-save";
    fs::create_directories(dir);
    return dir / name;
}

// A failed lookup is recorded but does not stop the test, and the caller then gets a null format.
HYImageFormat formatAt(YInt32 index)
{
    HYImageFormat format = nullptr;
    EXPECT_EQ(YImageFormatGetFormat(index, &format), 0);
    return format;
}

TEST(YImageFormatLoadSave, FormatChoiceByFileName)
{
    ytest::Image image = ytest::makeImage(ypfGrayscale, 2, 2);
    // No format writes TIFF: nothing is created.
    const fs::path tif = scratchPath("a.tif");
    // A file left by an earlier run would spoil both the check that saving creates nothing and the
    // not-found results below.
    fs::remove(tif);
    EXPECT_Y_ERROR(YImageSaveToFileW(image.get(), tif.wstring().c_str(), nullptr), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    // The path goes in as narrow characters, which needs a platform whose native path type is
    // char.
    EXPECT_EQ(YImageSaveToFileA(image.get(), tif.c_str(), nullptr), Y_ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(tif));
    EXPECT_EQ(YImageSaveToFileW(image.get(), L"a.gif", nullptr), Y_ERROR_NOT_SUPPORTED);

    // TIFF reads: the missing file is what stops the load, not the choice.
    HYImage loaded = nullptr;
    EXPECT_EQ(YImageCreateFromFileW(tif.wstring().c_str(), nullptr, &loaded), Y_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(YImageCreateFromFileA(tif.c_str(), nullptr, &loaded), Y_ERROR_FILE_NOT_FOUND);
    EXPECT_Y_ERROR(YImageCreateFromFileW(L"a.gif", nullptr, &loaded), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    EXPECT_EQ(loaded, nullptr);
}

TEST(YImageFormatLoadSave, ArgumentErrors)
{
    // The cases rest on these positions: the format at 1 refuses saving, while the one at 3 gets
    // past that check for a single image.
    HYImageFormat tiff = formatAt(1), png = formatAt(3);
    ytest::Image image = ytest::makeImage(ypfGrayscale, 2, 2);
    HYImage handle = image.get();
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    void* buffer = nullptr;
    YSizeType size = 0;

    // A NULL image handle variable is an invalid argument, checked first.
    EXPECT_Y_ERROR(YImageFormatLoadImageFromStream(nullptr, stream, nullptr), Y_ERROR_ARGUMENT, L"Invalid argument");
    EXPECT_EQ(YImageFormatLoadImageFromFileW(png, L"a.png", nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YImageFormatLoadImageFromMemory(png, "", 0, nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YImageCreateFromFileA("a.png", nullptr, nullptr), Y_ERROR_ARGUMENT);
    HYImage loaded = nullptr;
    EXPECT_Y_ERROR(YImageFormatLoadImageFromStream(nullptr, stream, &loaded), Y_ERROR_ARGUMENT_NULL,
                   L"hImageFormat is NULL", L"hImageFormat");
    EXPECT_EQ(YImageFormatLoadImageFromStream(png, nullptr, &loaded), Y_ERROR_ARGUMENT_NULL);

    // A stream handle passed as the format is not null, so the type check is the one that answers.
    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(stream, handle, stream), Y_ERROR_ARGUMENT,
                   L"hImageFormat type is not the one that is expected", L"hImageFormat");
    EXPECT_EQ(YImageFormatSaveImageToStream(png, handle, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatSaveImageToMemory(png, handle, nullptr, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatSaveImageToMemory(png, handle, &buffer, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(tiff, handle, stream), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(png, nullptr, stream), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");

    // Several images: count, then the array, then what the format offers, then each image.
    HYImage two[] = {handle, handle};
    HYImage withNull[] = {nullptr};
    EXPECT_Y_ERROR(YImageFormatSaveImagesToStream(png, 0, two, stream), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"Argument is out of range");
    EXPECT_EQ(YImageFormatSaveImagesToMemory(png, -1, two, &buffer, &size), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(YImageFormatSaveImagesToStream(png, 1, nullptr, stream), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatSaveImagesToStream(png, 2, two, stream), Y_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(YImageFormatSaveImagesToStream(tiff, 1, two, stream), Y_ERROR_NOT_SUPPORTED);
    // Count, array and format all pass here, so the null entry is reached. It gives the plain
    // argument error, where the single-image call above gives the null one.
    EXPECT_Y_ERROR(YImageFormatSaveImagesToStream(png, 1, withNull, stream), Y_ERROR_ARGUMENT, L"Invalid argument");
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
