/*
 * Tests loading and saving whole images through a format object, or by file name with the format
 * chosen from the extension. The choice depends on direction: TIFF can be picked for a load but
 * not for a save. Further tests fix the order in which arguments are checked, since callers see
 * different errors depending on which check comes first. The last one saves an image as PNG by
 * several routes, loads it back by several others, and compares bytes and pixels.
 */
#include "images/formats/YImageFormat.h"

#include "core/YMemoryStream.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/png/YPng.h"
#include "images/images.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path scratchPath(const std::string& name) { return ytest::scratchPath("image-format-load-save", name); }

// Index 1 is TIFF and 3 is PNG here. The tests do not free these handles.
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
    // A file left by an earlier run would defeat both the check that nothing is created and the
    // loads below that expect it to be missing.
    fs::remove(tif);
    EXPECT_Y_ERROR(YImageSaveToFileW(image.get(), tif.wstring().c_str(), nullptr), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    EXPECT_EQ(YImageSaveToFileA(image.get(), tif.c_str(), nullptr), Y_ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(tif));
    EXPECT_EQ(YImageSaveToFileW(image.get(), L"a.gif", nullptr), Y_ERROR_NOT_SUPPORTED);

    // TIFF reads: the missing file is what stops the load, not the choice.
    HYImage loaded = nullptr;
    EXPECT_EQ(YImageCreateFromFileW(tif.wstring().c_str(), nullptr, &loaded), Y_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(YImageCreateFromFileA(tif.c_str(), nullptr, &loaded), Y_ERROR_FILE_NOT_FOUND);
    // No format reads this extension, so the call fails at the choice and reports that, not a
    // missing file.
    EXPECT_Y_ERROR(YImageCreateFromFileW(L"a.gif", nullptr, &loaded), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    EXPECT_EQ(loaded, nullptr);
}

TEST(YImageFormatLoadSave, ArgumentErrors)
{
    HYImageFormat tiff = formatAt(1), png = formatAt(3);
    ytest::Image image = ytest::makeImage(ypfGrayscale, 2, 2);
    HYImage handle = image.get();
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    void* buffer = nullptr;
    YSizeType size = 0;

    // A NULL image handle variable is an invalid argument, checked first.
    EXPECT_Y_ERROR(YImageFormatLoadImageFromStream(nullptr, stream, nullptr), Y_ERROR_ARGUMENT, L"Invalid argument");
    // The same code as above with a valid format: a missing output is Y_ERROR_ARGUMENT here, not
    // Y_ERROR_ARGUMENT_NULL as for the other pointers.
    EXPECT_EQ(YImageFormatLoadImageFromFileW(png, L"a.png", nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YImageFormatLoadImageFromMemory(png, "", 0, nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YImageCreateFromFileA("a.png", nullptr, nullptr), Y_ERROR_ARGUMENT);
    HYImage loaded = nullptr;
    // The same call as the first one but with an output variable, so the check now gets as far as
    // the null format.
    EXPECT_Y_ERROR(YImageFormatLoadImageFromStream(nullptr, stream, &loaded), Y_ERROR_ARGUMENT_NULL,
                   L"hImageFormat is NULL", L"hImageFormat");
    EXPECT_EQ(YImageFormatLoadImageFromStream(png, nullptr, &loaded), Y_ERROR_ARGUMENT_NULL);

    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(stream, handle, stream), Y_ERROR_ARGUMENT,
                   L"hImageFormat type is not the one that is expected", L"hImageFormat");
    EXPECT_EQ(YImageFormatSaveImageToStream(png, handle, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatSaveImageToMemory(png, handle, nullptr, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatSaveImageToMemory(png, handle, &buffer, nullptr), Y_ERROR_ARGUMENT_NULL);
    // All the arguments are valid; the refusal comes from TIFF having no writer.
    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(tiff, handle, stream), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");
    // A null image gives the general message without a parameter name, unlike a null format.
    EXPECT_Y_ERROR(YImageFormatSaveImageToStream(png, nullptr, stream), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");

    // Several images: count, then the array, then what the format offers, then each image.
    HYImage two[] = {handle, handle};
    HYImage withNull[] = {nullptr};
    EXPECT_Y_ERROR(YImageFormatSaveImagesToStream(png, 0, two, stream), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"Argument is out of range");
    EXPECT_EQ(YImageFormatSaveImagesToMemory(png, -1, two, &buffer, &size), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(YImageFormatSaveImagesToStream(png, 1, nullptr, stream), Y_ERROR_ARGUMENT_NULL);
    // PNG takes a list of one image but not of two. The refusal is about the format, so it comes
    // before any image is looked at.
    EXPECT_EQ(YImageFormatSaveImagesToStream(png, 2, two, stream), Y_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(YImageFormatSaveImagesToStream(tiff, 1, two, stream), Y_ERROR_NOT_SUPPORTED);
    // A null inside the array is an invalid argument, while a null array is reported as a null
    // argument.
    EXPECT_Y_ERROR(YImageFormatSaveImagesToStream(png, 1, withNull, stream), Y_ERROR_ARGUMENT, L"Invalid argument");
    EXPECT_EQ(buffer, nullptr);
}

TEST(YImageFormatLoadSave, ExtensionsHandedToTheCodecs)
{
    // The extension starts at the last dot, provided that no slash, backslash or colon follows it.
    // So "d:.jpg" has one but "a.b:c" has none, and neither does a name whose only dot is in a
    // directory. The dot is part of the result, the case is kept, and a lone dot at the end counts
    // as an extension.
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"out.JPL", ".JPL"},
        {"C:\\photos.old\\image", nullptr},
        {"/photos.old/image", nullptr},
        {"d:.jpg", ".jpg"},
        {"x.tar.gz", ".gz"},
        {"x.", "."},
        {"image", nullptr},
        {"a.b:c", nullptr},
    };
    for (const auto& c : cases) {
        const char* narrow = y::images::fileNameExtension(c.name);
        EXPECT_STREQ(narrow, c.extension) << c.name;
        // Widening character by character is enough because the names are plain ASCII.
        const std::wstring wideName(c.name, c.name + std::strlen(c.name));
        const YWChar* wide = y::images::fileNameExtension(wideName.c_str());
        EXPECT_EQ(wide == nullptr, c.extension == nullptr) << c.name;
        if (wide != nullptr) {
            // Both results point into the name they were given, so their offsets can be compared:
            // 5 in each form of "x.tar.gz".
            EXPECT_EQ(wide - wideName.c_str(), narrow - c.name);
        }
    }
}

TEST(YImageFormatLoadSave, PngThroughTheFormatObject)
{
    HYImageFormat png = formatAt(3);
    HYImage source = nullptr;
    ASSERT_EQ(YImageCreate(ypfRgb, 5, 4, 0, 96, 96, &source), 0);
    ytest::Image image(source);
    ytest::fillRandom(image, 2);

    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YImageFormatSaveImageToMemory(png, source, &buffer, &size), 0);
    const std::vector<uint8_t> bytes = ytest::takeBuffer(buffer, size);
    HYImage many[] = {source};
    // A list of one image must give the same bytes as saving that image alone.
    ASSERT_EQ(YImageFormatSaveImagesToMemory(png, 1, many, &buffer, &size), 0);
    EXPECT_EQ(ytest::takeBuffer(buffer, size), bytes);

    const fs::path path = scratchPath("several.png");
    const fs::path other = scratchPath("other.png");
    ASSERT_EQ(YImageFormatSaveImagesToFileW(png, 1, many, path.wstring().c_str()), 0);
    ASSERT_EQ(YImageFormatSaveImagesToFileA(png, 1, many, other.c_str()), 0);
    // Saves over the file that the line above has just written, so an existing file must not stop
    // the call.
    ASSERT_EQ(YImageFormatSaveImageToFileA(png, source, other.c_str()), 0);
    EXPECT_EQ(ytest::fileBytes(path), bytes);

    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &stream), 0);
    // Each entry runs once. The first reads from the shared stream and would need it rewound to
    // run again. The last two go by file name, one leaving the format to be chosen and one naming
    // it.
    const std::function<YResult(HYImage*)> loads[] = {
        [&](HYImage* p) { return YImageFormatLoadImageFromStream(png, stream, p); },
        [&](HYImage* p) { return YImageFormatLoadImageFromFileA(png, path.c_str(), p); },
        [&](HYImage* p) { return YImageFormatLoadImageFromFileW(png, path.wstring().c_str(), p); },
        [&](HYImage* p) {
            return YImageFormatLoadImageFromMemory(png, bytes.data(), static_cast<YSizeType>(bytes.size()), p);
        },
        [&](HYImage* p) { return YImageCreateFromFileA(path.c_str(), nullptr, p); },
        [&](HYImage* p) { return YImageCreateFromFileW(path.wstring().c_str(), png, p); },
    };
    for (size_t i = 0; i < std::size(loads); ++i) {
        HYImage loaded = nullptr;
        ASSERT_EQ(loads[i](&loaded), 0) << i;
        ytest::Image owned(loaded);
        EXPECT_EQ(ytest::pixelsOf(owned), ytest::pixelsOf(image)) << i;
        // PNG stores the resolution in whole pixels per metre. 96 dpi is 3779.53, stored as 3780,
        // and that is 96.012 dpi on the way back, given as 96.01.
        EXPECT_EQ(ytest::fieldsOf(owned).horzResolution, 96.01f);
    }
    // The caller's stream stays open after the load.
    YBool open = 0;
    ASSERT_EQ(YStreamIsOpen(stream, &open), 0);
    EXPECT_EQ(open, 1);
    YObjectFree(stream);

    // Codec failures pass through.
    HYImage loaded = nullptr;
    // Ten bytes hold the 8-byte PNG signature and little more, so the codec fails while reading.
    EXPECT_EQ(YImageFormatLoadImageFromMemory(png, bytes.data(), 10, &loaded), Y_ERROR_FAILED);
    ytest::Image noColour = ytest::makeImage(0x302000, 2, 2);
    // The file exists from the saves above and must be gone for the last check to show anything.
    fs::remove(other);
    // PNG does not take this pixel format, and the refusal comes before the file is created.
    EXPECT_EQ(YImageFormatSaveImageToFileA(png, noColour.get(), other.c_str()), Y_ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(other));
}

} // namespace
