/*
 * Exercises image file objects, which hand out the images of an opened source one read at a time.
 * A small PNG made in memory is opened through a stream, a path and a buffer, and every way of
 * opening must behave the same: one image, then a successful read that yields null, then refusal
 * once closed. The other tests settle who owns the stream after a successful or failed open, what
 * a failed first read leaves behind, and which error each bad argument gives.
 */
#include "images/formats/YImageFile.h"

#include "core/YFileStream.h"
#include "core/YMemoryStream.h"
#include "images/formats/png/YPng.h"
#include "images/images.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ytest::Image;

// The tests use index 1 for TIFF and 3 for PNG. They do not free the handle they get.
HYImageFormat formatAt(YInt32 index)
{
    HYImageFormat format = nullptr;
    EXPECT_EQ(YImageFormatGetFormat(index, &format), 0);
    return format;
}

// The fixed seed gives the same pixels on every run. The width of 3 is what expectOneImageThenNone
// looks for, so the two must change together.
std::vector<uint8_t> pngBytes()
{
    Image image = ytest::makeImage(ypfGrayscale, 3, 2);
    ytest::fillRandom(image, 1);
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YPngSaveImageToMemory(image.get(), 6, &buffer, &size), 0);
    return ytest::takeBuffer(buffer, size);
}

// Lets a unique_ptr release an image file through the general object call, also when an ASSERT
// leaves the test early.
struct FileFree {
    void operator()(YObject* file) const { YObjectFree(file); }
};
using File = std::unique_ptr<YObject, FileFree>;

// Reads the one image, then nothing; after closing reading is refused.
void expectOneImageThenNone(HYImageFile file)
{
    HYImage image = nullptr;
    ASSERT_EQ(YImageFileReadImage(file, &image), 0);
    ASSERT_NE(image, nullptr);
    Image owned(image);
    EXPECT_EQ(ytest::fieldsOf(owned).width, 3u);
    // The bogus non-null value proves that the second read itself stores null. Without it, a read
    // that left the variable alone could pass unnoticed.
    image = reinterpret_cast<HYImage>(1);
    EXPECT_EQ(YImageFileReadImage(file, &image), 0);
    EXPECT_EQ(image, nullptr);

    YBool open = 0;
    ASSERT_EQ(YImageFileIsOpen(file, &open), 0);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(YImageFileClose(file), 0);
    // Closing twice is allowed and succeeds again.
    EXPECT_EQ(YImageFileClose(file), 0);
    ASSERT_EQ(YImageFileIsOpen(file, &open), 0);
    EXPECT_EQ(open, 0);
    EXPECT_Y_ERROR(YImageFileReadImage(file, &image), Y_ERROR_INVALID_OPERATION,
                   L"Attempted to execute operation that is not valid for the object");
    HYImageFormat format = nullptr;
    // The format can still be asked for after closing, unlike the images.
    ASSERT_EQ(YImageFileGetImageFormat(file, &format), 0);
    EXPECT_EQ(format, formatAt(3));
}

TEST(YImageFile, EverySourceYieldsTheOneImageOfAPngFile)
{
    const std::vector<uint8_t> bytes = pngBytes();
    HYImageFormat png = formatAt(3);
    // The upper-case extension checks that the choice of format by file name ignores case; it
    // matters for the opening call below that passes no format.
    const fs::path path = ytest::scratchPath("image-file", "one.PNG");
    {
        HYStream stream = nullptr;
        ASSERT_EQ(YFileStreamCreateWithModeW(path.wstring().c_str(), yfmCreate, &stream), 0);
        ASSERT_EQ(YStreamWrite(stream, bytes.data(), static_cast<YUInt32>(bytes.size())), 0);
        // The writing stream is freed before any path is opened, so that the readers find a
        // finished file.
        YObjectFree(stream);
    }

    HYStream caller = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &caller), 0);
    // The lambdas refer to the locals above and each runs once. The first one reads from the
    // caller's stream and moves its position, so running it again would need a rewind.
    const std::function<YResult(HYImageFile*)> opens[] = {
        [&](HYImageFile* p) { return YImageFormatOpenFileFromStream(png, caller, Y_FALSE, p); },
        [&](HYImageFile* p) { return YImageFormatOpenFileA(png, path.c_str(), p); },
        [&](HYImageFile* p) { return YImageFormatOpenFileW(png, path.wstring().c_str(), p); },
        [&](HYImageFile* p) {
            return YImageFormatOpenFileFromMemory(png, bytes.data(), static_cast<YSizeType>(bytes.size()), p);
        },
        [&](HYImageFile* p) { return YImageFileCreateFromFileA(path.c_str(), nullptr, p); },
        [&](HYImageFile* p) { return YImageFileCreateFromFileW(path.wstring().c_str(), png, p); },
    };
    for (size_t i = 0; i < std::size(opens); ++i) {
        SCOPED_TRACE(i);
        HYImageFile handle = nullptr;
        ASSERT_EQ(opens[i](&handle), 0);
        // Takes over the handle, which frees the image file at the end of each round, before the
        // next source is opened.
        File file(handle);
        expectOneImageThenNone(handle);
    }
    // Closing an image file that does not own its stream leaves the stream open.
    YBool open = 0;
    ASSERT_EQ(YStreamIsOpen(caller, &open), 0);
    EXPECT_EQ(open, 1);

    // An owned caller's stream is closed by YImageFileClose and freed with the file.
    HYStream owned = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &owned), 0);
    HYImageFile handle = nullptr;
    ASSERT_EQ(YImageFormatOpenFileFromStream(png, owned, Y_TRUE, &handle), 0);
    File file(handle);
    ASSERT_EQ(YImageFileClose(handle), 0);
    // The stream may be asked only while the image file still exists, since freeing the file frees
    // the stream too. For the same reason the test does not free it itself.
    ASSERT_EQ(YStreamIsOpen(owned, &open), 0);
    EXPECT_EQ(open, 0);
    YObjectFree(caller);
}

TEST(YImageFile, AFailedFirstReadIsNotRepeated)
{
    const uint8_t junk[] = {1, 2, 3, 4};
    HYImageFile handle = nullptr;
    // Opening succeeds although the bytes are no PNG: the content is first looked at when an image
    // is read.
    ASSERT_EQ(YImageFormatOpenFileFromMemory(formatAt(3), junk, sizeof junk, &handle), 0);
    File file(handle);
    HYImage image = nullptr;
    EXPECT_EQ(YImageFileReadImage(handle, &image), Y_ERROR_FAILED);
    // The failed attempt used up the single read. The next call reports the end of the images with
    // success and null, not the same error again.
    EXPECT_EQ(YImageFileReadImage(handle, &image), 0);
    EXPECT_EQ(image, nullptr);
}

TEST(YImageFile, AFailedOpenLeavesTheStreamWithTheCaller)
{
    // TIFF's open-file fails on these bytes (or while its codec is not built).
    const uint8_t junk[] = {'n', 'o', 't', ' ', 't', 'i', 'f', 'f'};
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(junk, sizeof junk, &stream), 0);
    // A non-null start value shows that a failing open resets the output to null.
    HYImageFile file = reinterpret_cast<HYImageFile>(1);
    // Ownership is offered with Y_TRUE but passes only when the open succeeds. The exact error is
    // left open, as it depends on whether the codec is built.
    EXPECT_LT(YImageFormatOpenFileFromStream(formatAt(1), stream, Y_TRUE, &file), 0);
    EXPECT_EQ(file, nullptr);
    YBool open = 0;
    ASSERT_EQ(YStreamIsOpen(stream, &open), 0);
    EXPECT_EQ(open, 1);
    // The attempt may have consumed some bytes, so the position is set back before the first byte
    // is read.
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
    YInt32 byte = 0;
    ASSERT_EQ(YStreamReadByte(stream, &byte), 0);
    EXPECT_EQ(byte, 'n');
    // The caller still owns the stream after the failure and has to free it.
    YObjectFree(stream);
}

TEST(YImageFile, ArgumentErrors)
{
    HYImageFormat png = formatAt(3);
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    HYImageFile file = nullptr;
    EXPECT_Y_ERROR(YImageFormatOpenFileFromStream(nullptr, stream, Y_FALSE, &file), Y_ERROR_ARGUMENT_NULL,
                   L"hImageFormat is NULL", L"hImageFormat");
    // A stream is a valid object but of another type, so the handle check gives a different error
    // than for null.
    EXPECT_Y_ERROR(YImageFormatOpenFileFromStream(stream, stream, Y_FALSE, &file), Y_ERROR_ARGUMENT,
                   L"hImageFormat type is not the one that is expected", L"hImageFormat");
    EXPECT_EQ(YImageFormatOpenFileFromStream(png, nullptr, Y_FALSE, &file), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatOpenFileFromStream(png, stream, Y_FALSE, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatOpenFileW(png, L"a.png", nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFormatOpenFileW(png, L"/nonexistent/a.png", &file), Y_ERROR_FILE_NOT_FOUND);
    // The name alone decides this: no format takes the extension, so the result is not that of a
    // missing file.
    EXPECT_EQ(YImageFileCreateFromFileW(L"a.gif", nullptr, &file), Y_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(file, nullptr);

    YBool value = 0;
    HYImage image = nullptr;
    EXPECT_Y_ERROR(YImageFileReadImage(nullptr, &image), Y_ERROR_ARGUMENT_NULL, L"hImageFile is NULL",
                   L"hImageFile");
    EXPECT_Y_ERROR(YImageFileIsOpen(png, &value), Y_ERROR_ARGUMENT,
                   L"hImageFile type is not the one that is expected", L"hImageFile");
    const uint8_t byte = 0;
    // A single byte is enough for a valid image file handle, because opening does not decode.
    ASSERT_EQ(YImageFormatOpenFileFromMemory(png, &byte, 1, &file), 0);
    File owned(file);
    EXPECT_Y_ERROR(YImageFileIsOpen(file, nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue");
    EXPECT_EQ(YImageFileGetImageFormat(file, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YImageFileReadImage(file, nullptr), Y_ERROR_ARGUMENT_NULL);
}

} // namespace
