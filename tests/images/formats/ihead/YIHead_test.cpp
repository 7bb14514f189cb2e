/*
 * Saves images as IHead, checks the saved bytes field by field and loads them back. Header offsets
 * are written out by hand, so a change in the saved layout shows here even if saving and loading
 * still agree. The memory save is the reference: the file and format object saves have to give the
 * same bytes, and the stream saves are checked by reading back the pixels. Refused saves must
 * leave no file behind, and null arguments no buffer.
 */
#include "images/formats/ihead/YIHead.h"

#include "core/YMemoryStream.h"
#include "images/YImageCopy.h"
#include "images/formats/YImageFile.h"
#include "images/formats/YImageFormat.h"
#include "images/formats/saved_files.h"
#include "images/images.h"
#include "images/formats/ihead/ihead_fixtures.h"
#include "support/error_assertions.h"

#include <cstring>

using namespace ytest;
using ytest::ihead::freeTexts;

namespace {

namespace fs = std::filesystem;

Image grayImage(YUInt32 width, YUInt32 height, YSingle resolution)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(ypfGrayscale, width, height, 0, resolution, resolution, &handle), 0);
    Image image(handle);
    fillRandom(image, width + height);
    return image;
}

// EXPECT is used in these helpers because GoogleTest's ASSERT macros work only in functions that
// return void.
std::vector<uint8_t> savedToMemory(const Image& image)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YIHeadSaveImageToMemory(image.get(), &buffer, &size), 0);
    return takeBuffer(buffer, size);
}

// If the load fails and leaves the handle null, the Image is empty, which callers catch with
// ASSERT_TRUE before they look at its fields.
Image loadFromMemory(const std::vector<uint8_t>& bytes)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YIHeadLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &handle), 0);
    return Image(handle);
}

// The 8 bytes of a number field at the offset as text and zero padding.
std::string fieldAt(const std::vector<uint8_t>& bytes, size_t offset, size_t size = 8)
{
    // The zero bytes are kept, so a comparison sees the padding as well as the digits.
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(YIHead, A640By480ImageIsItsHeaderAndItsPixels)
{
    const Image image = grayImage(640, 480, 72.6f);
    const std::vector<uint8_t> bytes = savedToMemory(image);
    ASSERT_EQ(bytes.size(), 296u + 307200u);
    using namespace std::string_literals;
    // The s suffix keeps the zeros in the literal; a plain character pointer would end at the
    // first one.
    EXPECT_EQ(fieldAt(bytes, 0), "288\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 8, 106), std::string(106, '\0')); // identifier and creation date
    EXPECT_EQ(fieldAt(bytes, 114), "640\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 122), "480\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 130), "8\0\0\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 138), "73\0\0\0\0\0\0"s); // 72.6 rounded
    EXPECT_EQ(fieldAt(bytes, 146), "0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 154), "0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 162), "8\0\0\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 170), "8\0\0\0\0\0\0\0"s);
    // These flags are the character 0, unlike absent fields, which are zero bytes.
    EXPECT_EQ(fieldAt(bytes, 178, 2), "00");
    EXPECT_EQ(fieldAt(bytes, 180), "0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 188), "255\0\0\0\0\0"s);
    EXPECT_EQ(fieldAt(bytes, 196, 4), "0000");
    // 80 + 8 + 8 bytes, which end the header at 296.
    EXPECT_EQ(fieldAt(bytes, 200, 96), std::string(96, '\0')); // parent, parent x and y absent

    const Image loaded = loadFromMemory(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, ypfGrayscale);
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 73);
    EXPECT_EQ(fieldsOf(loaded).vertResolution, 73);
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(image));
}

TEST(YIHead, SavesWriteEightBitGray)
{
    // RGB as gray: the conversion's gray; a resolution of more than 7 digits as none.
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreate(ypfRgb, 7, 5, 0, 1e8f, 1e8f, &handle), 0);
    const Image rgb(handle);
    fillRandom(rgb, 9);
    HYImage converted = nullptr;
    ASSERT_EQ(YImageCreateFromImage(ypfGrayscale, 0, rgb.get(), &converted), 0);
    const Image gray(converted);
    const std::vector<uint8_t> bytes = savedToMemory(rgb);
    // One byte for each of the 7 × 5 pixels: the rows are written without padding.
    EXPECT_EQ(bytes.size(), 296u + 35u);
    const Image loaded = loadFromMemory(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, ypfGrayscale);
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 0);
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(gray));
}

TEST(YIHead, ImagesItDoesNotSave)
{
    HYImage handle = nullptr;
    // The header has a single density field, so unequal resolutions cannot be stored.
    ASSERT_EQ(YImageCreate(ypfGrayscale, 4, 4, 0, 500, 600, &handle), 0);
    const Image unequal(handle);
    const Image unnamed = makeImage(0x302000, 4, 4);
    // Wider than 7 digits, over memory that is never touched.
    YByte pixel = 0;
    // 10000000 pixels of 1 bit need a stride of 1250000 bytes, but only one byte stands behind the
    // image. The width has to be refused before any pixel is read.
    ASSERT_EQ(YImageCreateWrapper(ypfMonochrome, 10000000, 1, 1250000, 0, 0, &pixel, Y_FALSE, &handle), 0);
    const Image wide(handle);
    const Image fine = grayImage(4, 4, 0);
    struct Case {
        const char* name;
        const Image* image;
        YInt32 reserved;
        YResult code;
    } cases[] = {
        {"500 × 600 dpi", &unequal, 0, -6},
        {"no colour space", &unnamed, 0, -6},
        {"wider than 9999999", &wide, 0, -6},
        {"reserved 1", &fine, 1, -10},
    };
    for (const Case& c : cases) {
        const fs::path path = scratchPath("ihead", "refused.pct");
        // The cases share one path, so a file from an earlier case or run has to go before its
        // absence can prove anything.
        fs::remove(path);
        const YIHeadWriteInfo settings{c.reserved};
        EXPECT_EQ(YIHeadSaveImageToFileExA(c.image->get(), &settings, path.c_str()), c.code) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
    // Checked after the loop, so it concerns the last case only; the row with reserved 1 has to
    // stay last.
    EXPECT_TRUE(hasError(-10, L"Invalid argument"));
}

TEST(YIHead, SavesAndLoadsThroughFilesStreamsAndTheFormatObject)
{
    const Image image = grayImage(13, 7, 500);
    const std::vector<uint8_t> memory = savedToMemory(image);
    const fs::path narrow = scratchPath("ihead", "narrow.pct"), wide = scratchPath("ihead", "wide.pct");
    ASSERT_EQ(YIHeadSaveImageToFileA(image.get(), narrow.c_str()), 0);
    ASSERT_EQ(YIHeadSaveImageToFileW(image.get(), wide.wstring().c_str()), 0);
    EXPECT_EQ(fileBytes(narrow), memory);
    EXPECT_EQ(fileBytes(wide), memory);
    const YIHeadWriteInfo settings{0};
    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YIHeadSaveImageToMemoryEx(image.get(), &settings, &buffer, &size), 0);
    EXPECT_EQ(takeBuffer(buffer, size), memory);

    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    // The Image serves as a holder for the stream here, so the stream is released even when an
    // ASSERT leaves the test early.
    const Image streamHolder(stream);
    ASSERT_EQ(YIHeadSaveImageToStreamEx(image.get(), &settings, stream), 0);
    ASSERT_EQ(YIHeadSaveImageToStream(image.get(), stream), 0);
    // The saves left the position behind the second image. Each image takes 296 + 13 * 7 = 387
    // bytes, and the first load has to stop exactly there for the second to find its header.
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
    for (int i = 0; i < 2; ++i) { // two images one after the other
        HYImage loaded = nullptr;
        ASSERT_EQ(YIHeadLoadImageFromStream(stream, &loaded), 0);
        EXPECT_EQ(pixelsOf(Image(loaded)), pixelsOf(image));
    }

    HYImage loaded = nullptr;
    YIHeadInfo info{};
    ASSERT_EQ(YIHeadLoadImageFromFileExA(narrow.c_str(), 0, &info, &loaded), 0);
    EXPECT_EQ(pixelsOf(Image(loaded)), pixelsOf(image));
    EXPECT_EQ(info.density, 500);
    freeTexts(info);
    ASSERT_EQ(YIHeadLoadImageFromFileW(wide.wstring().c_str(), &loaded), 0);
    EXPECT_EQ(pixelsOf(Image(loaded)), pixelsOf(image));

    // The registry picks NIST IHead for ".pct" and writes what the saves write.
    HYImageFormat ihead = nullptr;
    ASSERT_EQ(YImageFormatGetIHead(&ihead), 0);
    // The upper-case extension checks that the format is found whatever the case of the letters.
    const fs::path byFormat = scratchPath("ihead", "finger.PCT");
    ASSERT_EQ(YImageFormatSaveImageToFileW(ihead, image.get(), byFormat.wstring().c_str()), 0);
    EXPECT_EQ(fileBytes(byFormat), memory);
    ASSERT_EQ(YImageCreateFromFileA(byFormat.c_str(), nullptr, &loaded), 0);
    EXPECT_EQ(pixelsOf(Image(loaded)), pixelsOf(image));
}

TEST(YIHead, NullArguments)
{
    const Image image = grayImage(2, 2, 0);
    HYImage loaded = nullptr;
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_Y_ERROR(YIHeadLoadImageFromMemory(nullptr, 4, &loaded), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIHeadLoadImageFromStream(nullptr, &loaded), -11, L"Argument is NULL");
    // The file need not exist: the null output handle has to be reported before the path is
    // opened.
    EXPECT_Y_ERROR(YIHeadLoadImageFromFileExW(L"x.pct", 0, nullptr, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIHeadSaveImageToMemory(nullptr, &buffer, &size), -11, L"Argument is NULL");
    // Null settings do not stand for the defaults: the Ex form insists on a record.
    EXPECT_Y_ERROR(YIHeadSaveImageToMemoryEx(image.get(), nullptr, &buffer, &size), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YIHeadSaveImageToFileA(image.get(), nullptr), -11, L"Argument is NULL");
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
