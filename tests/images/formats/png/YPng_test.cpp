/*
 * Checks the PNG codec through its C functions by comparing equivalent calls with each other. One
 * memory save gives reference bytes that the stream, file and general format saves have to match.
 * One saved file is then loaded by each of the file and memory loads, which have to give back the
 * source pixels. The reference comes from the codec itself, so the tests show that the entry
 * points agree and that the round trip is lossless, not that the bytes match another encoder. The
 * last test covers the refusals: null arguments and a pixel format that cannot be saved.
 */
#include "images/formats/png/YPng.h"

#include "core/YMemoryStream.h"
#include "images/formats/YImageFormat.h"
#include "images/images.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ytest::fieldsOf;
using ytest::Image;
using Bytes = std::vector<uint8_t>;

using ytest::fileBytes;
using ytest::takeBuffer;

fs::path scratchPath(const std::string& name) { return ytest::scratchPath("png", name); }

// The copy call is given no capacity, so the vector must already have the stream's full length.
// The stream stays with the caller, who frees it.
Bytes streamBytes(HYStream stream)
{
    YInt64 length = 0;
    EXPECT_EQ(YStreamGetLength(stream, &length), 0);
    Bytes bytes(static_cast<size_t>(length));
    EXPECT_EQ(YMemoryStreamCopyToBuffer(stream, bytes.data()), 0);
    return bytes;
}

// Width and height differ, so a load that exchanged them would fail the size checks.
Image testImage()
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(ypfRgb, 17, 9, 0, 300, 300, &handle), 0);
    Image image(handle);
    ytest::fillRandom(image, 5);
    return image;
}

TEST(YPng, EverySaveOfTheSameSettingsWritesTheSameBytes)
{
    Image image = testImage();
    HYImage h = image.get();
    // The level has to equal the 6 given to the plain saves, otherwise the two forms could not be
    // compared byte for byte.
    const YPngWriteInfo settings = {Y_FALSE, 6};

    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YPngSaveImageToMemory(h, 6, &buffer, &size), 0);
    const Bytes reference = takeBuffer(buffer, size);
    // A PNG signature alone takes 8 bytes, so this rules out that the later comparisons are
    // between empty results.
    ASSERT_GT(reference.size(), 8u);

    // buffer and size can be used again because takeBuffer has already freed the previous block.
    ASSERT_EQ(YPngSaveImageToMemoryEx(h, &settings, &buffer, &size), 0);
    EXPECT_EQ(takeBuffer(buffer, size), reference);

    HYImageFormat png = nullptr;
    ASSERT_EQ(YImageFormatGetPng(&png), 0);
    // No settings are passed here, so equality ties the defaults of the format object to level 6.
    ASSERT_EQ(YImageFormatSaveImageToMemory(png, h, &buffer, &size), 0);
    EXPECT_EQ(takeBuffer(buffer, size), reference);

    // The first pass takes the plain form and the second the Ex form. Each needs a new stream,
    // since streamBytes reads the whole content and would include an earlier save.
    for (int ex = 0; ex < 2; ++ex) {
        HYStream stream = nullptr;
        ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
        ASSERT_EQ(ex ? YPngSaveImageToStreamEx(h, &settings, stream) : YPngSaveImageToStream(h, 6, stream), 0);
        EXPECT_EQ(streamBytes(stream), reference);
        YObjectFree(stream);
    }

    const fs::path path = scratchPath("same.png");
    const std::string narrow = path.string();
    const std::wstring wide = path.wstring();
    const std::function<YResult()> fileSaves[] = {
        [&] { return YPngSaveImageToFileA(h, 6, narrow.c_str()); },
        [&] { return YPngSaveImageToFileW(h, 6, wide.c_str()); },
        [&] { return YPngSaveImageToFileExA(h, &settings, narrow.c_str()); },
        [&] { return YPngSaveImageToFileExW(h, &settings, wide.c_str()); },
        [&] { return YImageFormatSaveImageToFileW(png, h, wide.c_str()); },
        [&] { return YImageSaveToFileA(h, narrow.c_str(), nullptr); },
    };
    // The temporary ofstream closes at the end of its statement, so the filler is on disk before
    // the save opens the path. A save that did not truncate would leave 100 trailing x bytes and
    // fail the comparison.
    for (size_t i = 0; i < std::size(fileSaves); ++i) {
        // A longer file is overwritten, not written over in part.
        std::ofstream(path, std::ios::binary) << std::string(reference.size() + 100, 'x');
        ASSERT_EQ(fileSaves[i](), 0) << i;
        EXPECT_EQ(fileBytes(path), reference) << i;
    }

    // A different level changes the bytes, not the pixels.
    ASSERT_EQ(YPngSaveImageToMemory(h, 0, &buffer, &size), 0);
    const Bytes stored = takeBuffer(buffer, size);
    EXPECT_NE(stored, reference);
    HYImage loaded = nullptr;
    ASSERT_EQ(YPngLoadImageFromMemory(stored.data(), static_cast<YSizeType>(stored.size()), &loaded), 0);
    EXPECT_EQ(ytest::pixelsOf(Image(loaded)), ytest::pixelsOf(image));
}

TEST(YPng, EveryLoadGivesTheSameImageAndTheExFormsItsSize)
{
    Image image = testImage();
    const fs::path path = scratchPath("load.png");
    ASSERT_EQ(YPngSaveImageToFileW(image.get(), 9, path.wstring().c_str()), 0);
    const Bytes bytes = fileBytes(path);
    const std::string narrow = path.string();
    const std::wstring wide = path.wstring();
    const auto size = static_cast<YSizeType>(bytes.size());

    const std::function<YResult(YPngInfo*, HYImage*)> loads[] = {
        [&](YPngInfo*, HYImage* p) { return YPngLoadImageFromFileA(narrow.c_str(), p); },
        [&](YPngInfo*, HYImage* p) { return YPngLoadImageFromFileW(wide.c_str(), p); },
        [&](YPngInfo*, HYImage* p) { return YPngLoadImageFromMemory(bytes.data(), size, p); },
        [&](YPngInfo* i, HYImage* p) { return YPngLoadImageFromFileExA(narrow.c_str(), i, p); },
        [&](YPngInfo* i, HYImage* p) { return YPngLoadImageFromFileExW(wide.c_str(), i, p); },
        [&](YPngInfo* i, HYImage* p) { return YPngLoadImageFromMemoryEx(bytes.data(), size, i, p); },
        [&](YPngInfo*, HYImage* p) { return YPngLoadImageFromMemoryEx(bytes.data(), size, nullptr, p); },
    };
    for (size_t i = 0; i < std::size(loads); ++i) {
        SCOPED_TRACE(i);
        YPngInfo info = {0, 0};
        HYImage loaded = nullptr;
        ASSERT_EQ(loads[i](&info, &loaded), 0);
        Image owned(loaded);
        EXPECT_EQ(fieldsOf(owned).pixelFormat, ypfRgb);
        // PNG stores whole pixels per metre: 300 dpi is 11811.02, stored as 11811, which converts
        // back to about 299.9994. The exact comparison passes only if loading brings the value
        // back to 300.
        EXPECT_EQ(fieldsOf(owned).horzResolution, 300.0f);
        EXPECT_EQ(ytest::pixelsOf(owned), ytest::pixelsOf(image));
        // Indices 3 to 5 are the calls that hand the record on. The plain forms do not take one
        // and load 6 passes null, so info stays {0, 0} for those.
        if (i >= 3 && i <= 5) {
            EXPECT_EQ(info.width, 17u);
            EXPECT_EQ(info.height, 9u);
        }
    }

    // A failed load leaves the info record and the handle variable alone.
    YPngInfo info = {1, 2};
    // The value is compared but not dereferenced. It is not null, so a load that cleared the
    // handle on failure would be noticed as well.
    HYImage sentinel = reinterpret_cast<HYImage>(0x10);
    // 20 bytes are the signature (8), the length and type of the IHDR chunk (8) and the width (4),
    // so the data ends just before the height.
    EXPECT_EQ(YPngLoadImageFromMemoryEx(bytes.data(), 20, &info, &sentinel), Y_ERROR_FAILED);
    EXPECT_EQ(info.width, 1u);
    EXPECT_EQ(sentinel, reinterpret_cast<HYImage>(0x10));
    EXPECT_EQ(YPngLoadImageFromFileW(L"/nonexistent/missing.png", &sentinel), Y_ERROR_FILE_NOT_FOUND);
}

TEST(YPng, NullArgumentsAndRefusedImagesCreateNothing)
{
    Image image = testImage();
    HYImage h = image.get();
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    const YPngWriteInfo settings = {0, 6};
    HYImage out = nullptr;
    void* buffer = nullptr;
    YSizeType size = 0;
    const uint8_t byte = 0;
    // The check has to come before any other work: "a.png" need not exist, and the load of it must
    // still report the null handle pointer. The info record is optional, so in the
    // YPngLoadImageFromMemoryEx call it is the last null that counts.
    const std::function<YResult()> calls[] = {
        [&] { return YPngLoadImageFromStream(nullptr, &out); },
        [&] { return YPngLoadImageFromStream(stream, nullptr); },
        [&] { return YPngLoadImageFromFileA(nullptr, &out); },
        [&] { return YPngLoadImageFromFileW(L"a.png", nullptr); },
        [&] { return YPngLoadImageFromMemory(nullptr, 0, &out); },
        [&] { return YPngLoadImageFromMemoryEx(&byte, 1, nullptr, nullptr); },
        [&] { return YPngSaveImageToStream(nullptr, 6, stream); },
        [&] { return YPngSaveImageToStream(h, 6, nullptr); },
        [&] { return YPngSaveImageToStreamEx(h, nullptr, stream); },
        [&] { return YPngSaveImageToFileW(h, 6, nullptr); },
        [&] { return YPngSaveImageToFileExA(h, nullptr, "a.png"); },
        [&] { return YPngSaveImageToMemory(h, 6, nullptr, &size); },
        [&] { return YPngSaveImageToMemoryEx(h, &settings, &buffer, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_Y_ERROR(calls[i](), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    }

    Image noColour = ytest::makeImage(0x302000, 2, 2);
    const fs::path path = scratchPath("refused.png");
    // A file left by an earlier run would make the existence check below fail.
    fs::remove(path);
    EXPECT_EQ(YPngSaveImageToFileA(noColour.get(), 6, path.c_str()), Y_ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(YPngSaveImageToMemory(noColour.get(), 6, &buffer, &size), Y_ERROR_NOT_SUPPORTED);
    // Nothing has been stored in buffer since it was set to null, neither by the calls with null
    // arguments nor by the refused save. The same holds for out, which the load calls share.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(out, nullptr);
}

} // namespace
