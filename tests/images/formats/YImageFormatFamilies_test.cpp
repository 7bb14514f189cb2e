// The load and save families over a toy codec whose "file" is one gray byte.
#include "images/formats/YImageFormatFamilies.h"

#include "core/YMemory.h"
#include "images/YImageInternal.h"
#include "images/images.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace y::images;
using ytest::Image;

// Filled by readToy when the caller passes one; the loads also accept null in its place.
struct ToyInfo {
    YUInt32 value;
};

struct ToySettings {
    YByte added; // added to the pixel when writing
};

// Both outputs are written only after the last step that can fail, so an error leaves the caller's
// record and handle as they were. On success the caller owns the new image.
YResult readToy(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    // Signed and wider than a byte, so that the end of the stream, reported as a negative value,
    // stays distinct from the pixel values 0 to 255.
    YInt32 value = -1;
    Y_RETURN_IF_FAILED(YStreamReadByte(hStream, &value));
    if (value < 0) return y::raise(Y_ERROR_END_OF_STREAM);
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(ypfGrayscale, 1, 1, 0, 0, 0, &image));
    *static_cast<YByte*>(imageOf(image)->planes[0]) = static_cast<YByte>(value);
    if (pInfo != nullptr) static_cast<ToyInfo*>(pInfo)->value = static_cast<YUInt32>(value);
    *pHImage = image;
    return Y_OK;
}

// Only 1 × 1 images; a taller one is refused with an error of the check's own.
YResult checkToy(HYImage hImage, const void*, YBool* pResult)
{
    // A check can refuse in two ways. An error returned here reaches the caller unchanged, while
    // success with a false result is turned into Y_ERROR_ARGUMENT by the save functions.
    if (imageOf(hImage)->height > 1) return y::raise(Y_ERROR_FORMAT);
    *pResult = imageOf(hImage)->width == 1 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

// Reads the settings and the image without checking them, so it relies on the save functions to
// refuse null and to run checkToy first.
YResult writeToy(HYImage hImage, const void* pWriteInfo, HYStream hStream)
{
    const YByte pixel = *static_cast<const YByte*>(imageOf(hImage)->planes[0]);
    // The sum is cut to a byte: 'a' with 1 added is written as 'b', and 255 with 1 added would
    // become 0.
    return YStreamWriteByte(hStream, static_cast<YByte>(pixel + static_cast<const ToySettings*>(pWriteInfo)->added));
}

// The order matters: the check comes first, then the write.
constexpr ImageWriter toyWriter = {checkToy, writeToy};

fs::path scratchPath(const std::string& name) { return ytest::scratchPath("families", name); }

std::string fileText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ytest::fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sets only the first pixel, the one that writeToy looks at.
Image toyImage(YUInt32 width, YUInt32 height, YByte value)
{
    Image image = ytest::makeImage(ypfGrayscale, width, height);
    *ytest::rowBytes(image, 0) = value;
    return image;
}

TEST(YImageFormatFamilies, LoadsFillTheInfoRecordOnlyOnSuccess)
{
    const fs::path path = scratchPath("toy");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load opens it.
    std::ofstream(path, std::ios::binary) << 'A';
    const YByte memory[] = {'B'};
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer("C", 1, &stream), 0);
    // Each source holds a different letter, so a load from the wrong one shows up. The letter is
    // expected both as the pixel and in the info record.
    const struct {
        std::function<YResult(ToyInfo*, HYImage*)> load;
        YByte expected;
    } cases[] = {
        {[&](ToyInfo* i, HYImage* p) { return loadImageFromFile(readToy, path.c_str(), i, p); }, 'A'},
        {[&](ToyInfo* i, HYImage* p) { return loadImageFromFile(readToy, path.wstring().c_str(), i, p); }, 'A'},
        {[&](ToyInfo* i, HYImage* p) { return loadImageFromMemory(readToy, memory, 1, i, p); }, 'B'},
        {[&](ToyInfo* i, HYImage* p) { return loadImageFromStream(readToy, stream, i, p); }, 'C'},
    };
    for (const auto& c : cases) {
        ToyInfo info = {0};
        HYImage image = nullptr;
        ASSERT_EQ(c.load(&info, &image), 0);
        Image owned(image);
        EXPECT_EQ(*ytest::rowBytes(owned, 0), c.expected);
        EXPECT_EQ(info.value, c.expected);
        // Without a record; the stream is used up by now.
        HYImage again = nullptr;
        // Files and memory are opened afresh by each load and succeed again. The caller's stream
        // keeps its position after its single byte, so the second load from it finds the end and
        // leaves the handle null.
        EXPECT_EQ(c.load(nullptr, &again), c.expected == 'C' ? Y_ERROR_END_OF_STREAM : 0);
        YObjectFree(again);
    }
    // The value 7 is a marker: it must survive both failing loads below.
    ToyInfo info = {7};
    HYImage image = nullptr;
    // A size of zero with a valid pointer is not an argument error; the empty data simply ends
    // before the first byte.
    EXPECT_EQ(loadImageFromMemory(readToy, memory, 0, &info, &image), Y_ERROR_END_OF_STREAM);
    EXPECT_EQ(loadImageFromFile(readToy, "/nonexistent/toy", &info, &image), Y_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(info.value, 7u);
    EXPECT_EQ(image, nullptr);
    YObjectFree(stream);
}

TEST(YImageFormatFamilies, SavesCheckBeforeTheyCreateAnything)
{
    Image good = toyImage(1, 1, 'a');
    // Two pixels wide, so the check answers false; the image after it is two high and makes the
    // check fail with its own error.
    Image refused = toyImage(2, 1, 'a');
    Image failing = toyImage(1, 2, 'a');
    const ToySettings settings = {1};
    const fs::path path = scratchPath("saved");

    fs::remove(path);
    EXPECT_EQ(saveImageToFile(toyWriter, good.get(), &settings, path.c_str()), 0);
    EXPECT_EQ(fileText(path), "b");
    // The old content is longer than the new. If saving did not cut the file, it would read
    // "bonger" afterwards.
    std::ofstream(path, std::ios::binary) << "longer";
    EXPECT_EQ(saveImageToFile(toyWriter, good.get(), &settings, path.wstring().c_str()), 0);
    EXPECT_EQ(fileText(path), "b");

    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(saveImageToMemory(toyWriter, good.get(), &settings, &buffer, &size), 0);
    ASSERT_EQ(size, 1u);
    EXPECT_EQ(*static_cast<char*>(buffer), 'b');
    // The buffer belongs to the caller and is released with YMemFree. The variable is then set to
    // null, so that the later refused save can be seen to leave it alone.
    YMemFree(buffer);
    buffer = nullptr;

    // The file from the earlier saves has to go, or the check that refused images create none
    // would mean nothing.
    fs::remove(path);
    EXPECT_Y_ERROR(saveImageToFile(toyWriter, refused.get(), &settings, path.c_str()), Y_ERROR_ARGUMENT,
                   L"Invalid argument");
    EXPECT_EQ(saveImageToFile(toyWriter, failing.get(), &settings, path.c_str()), Y_ERROR_FORMAT);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(saveImageToMemory(toyWriter, refused.get(), &settings, &buffer, &size), Y_ERROR_ARGUMENT);
    EXPECT_EQ(buffer, nullptr);

    // A failing write leaves the caller's handle variables alone.
    HYStream readOnly = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer("x", 1, &readOnly), 0);
    // The check passes for this image, so the error comes from the write itself: this stream can
    // be read but not written.
    EXPECT_LT(saveImageToStream(toyWriter, good.get(), &settings, readOnly), 0);
    YObjectFree(readOnly);
}

TEST(YImageFormatFamilies, NullArguments)
{
    Image good = toyImage(1, 1, 'a');
    const ToySettings settings = {0};
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    HYImage image = nullptr;
    void* buffer = nullptr;
    YSizeType size = 0;
    // Each call has a null in a place where it is not allowed, with the rest usable. The info
    // record of a load may be null, but the settings of a save may not. A null memory pointer is
    // refused even with size 0, and a null output before the file "toy" is looked for. The casts
    // choose between the narrow and wide overloads.
    const std::function<YResult()> calls[] = {
        [&] { return loadImageFromStream(readToy, nullptr, nullptr, &image); },
        [&] { return loadImageFromStream(readToy, stream, nullptr, nullptr); },
        [&] { return loadImageFromFile(readToy, static_cast<const char*>(nullptr), nullptr, &image); },
        [&] { return loadImageFromFile(readToy, L"toy", nullptr, nullptr); },
        [&] { return loadImageFromMemory(readToy, nullptr, 0, nullptr, &image); },
        [&] { return saveImageToStream(toyWriter, nullptr, &settings, stream); },
        [&] { return saveImageToStream(toyWriter, good.get(), nullptr, stream); },
        [&] { return saveImageToStream(toyWriter, good.get(), &settings, nullptr); },
        [&] { return saveImageToFile(toyWriter, good.get(), &settings, static_cast<const YWChar*>(nullptr)); },
        [&] { return saveImageToMemory(toyWriter, good.get(), &settings, nullptr, &size); },
        [&] { return saveImageToMemory(toyWriter, good.get(), &settings, &buffer, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Names the failing entry by its index, as the calls share a single assertion.
        SCOPED_TRACE(i);
        EXPECT_Y_ERROR(calls[i](), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    }
}

} // namespace
