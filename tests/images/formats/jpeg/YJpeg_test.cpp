/*
 * Exercises the JPEG save and load functions end to end, through files, memory and streams, both
 * lossy and lossless. A save to memory serves as the reference: saves of the same image by other
 * routes must give the same bytes. Lossy images are checked after loading by format, size and
 * resolution, lossless ones also pixel by pixel. Refused calls must return the right error and,
 * where a test looks, leave no file behind and the caller's output pointer unchanged.
 */
#include "images/formats/jpeg/YJpeg.h"

#include "core/YMemory.h"
#include "images/formats/YImageFile.h"
#include "images/formats/YImageFormat.h"
#include "images/YImageCopy.h"
#include "images/images.h"
#include "images/formats/jpeg/jpeg_fixtures.h"
#include "support/error_assertions.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ytest;

namespace {

namespace fs = std::filesystem;

// Deletes a file left by an earlier run, so that a later existence check or load sees only what
// the running test wrote. Calling it again for a file just saved deletes that file too. The folder
// is shared and tests run in parallel, so each test needs file names of its own.
fs::path scratchPath(const std::string& name)
{
    fs::path dir = fs::path(VIGILUX_TEST_TMP_DIR) / "jpeg";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

std::vector<YByte> fileBytes(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, which then fails the comparison with the
    // expected bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<YByte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Image rgbImage()
{
    HYImage handle = nullptr;
    // The size and resolution must match what expectRgb40x30At300Dpi checks.
    EXPECT_EQ(YImageCreate(ypfRgb, 40, 30, 0, 300, 300, &handle), 0);
    Image image(handle);
    fillRandom(image, 5);
    return image;
}

// The bytes of a memory save, freed with YMemFree.
std::vector<YByte> savedToMemory(const Image& image, YInt32 quality)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    // ASSERT cannot be used in a function that returns a value, so a failed save runs on. The null
    // buffer and zero size set above then give an empty vector.
    EXPECT_EQ(YJpegSaveImageToMemory(image.get(), quality, &buffer, &size), 0);
    std::vector<YByte> bytes(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

// The frame header marker after SOI and the JFIF segment: 0xC0 baseline, 0xC3 lossless.
int frameMarkerOf(const std::vector<YByte>& bytes)
{
    // Starts behind the two SOI bytes and compares raw byte pairs without following segment
    // lengths. The range ends at 0xC3 because 0xC4 marks Huffman tables, not a frame. The result
    // is 0 when no pair matches.
    for (size_t i = 2; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xC0 && bytes[i + 1] <= 0xC3) return bytes[i + 1];
    }
    return 0;
}

bool isBaseline(const std::vector<YByte>& bytes) { return frameMarkerOf(bytes) == 0xC0; }
bool isLossless(const std::vector<YByte>& bytes) { return frameMarkerOf(bytes) == 0xC3; }

Image loadFromMemory(const std::vector<YByte>& bytes)
{
    HYImage handle = nullptr;
    // A failure is recorded here and the test runs on, so tests check the returned image before
    // they read its fields.
    EXPECT_EQ(YJpegLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &handle), 0);
    return Image(handle);
}

std::vector<YByte> savedLossless(const Image& image)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YJpegSaveImageToMemoryLossless(image.get(), &buffer, &size), 0);
    std::vector<YByte> bytes(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

// Hands the handle to a local Image, so pass a freshly loaded one and do not use it afterwards. A
// failed ASSERT leaves only this helper, not the calling test.
void expectRgb40x30At300Dpi(HYImage handle)
{
    Image image(handle);
    ASSERT_TRUE(image);
    EXPECT_EQ(fieldsOf(image).pixelFormat, ypfRgb);
    EXPECT_EQ(fieldsOf(image).width, 40u);
    EXPECT_EQ(fieldsOf(image).height, 30u);
    EXPECT_EQ(fieldsOf(image).horzResolution, 300);
}

TEST(YJpeg, SavesAndLoadsThroughFilesMemoryAndStreams)
{
    const Image image = rgbImage();
    // The reference for both file saves below, which use the same quality of 80.
    const std::vector<YByte> memory = savedToMemory(image, 80);
    EXPECT_TRUE(isBaseline(memory));

    const fs::path narrow = scratchPath("narrow.jpg"), wide = scratchPath("wide.jpg");
    ASSERT_EQ(YJpegSaveImageToFileA(image.get(), 80, narrow.c_str()), 0);
    ASSERT_EQ(YJpegSaveImageToFileW(image.get(), 80, wide.wstring().c_str()), 0);
    EXPECT_EQ(fileBytes(narrow), memory);
    EXPECT_EQ(fileBytes(wide), memory);

    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    jpeg::Stream streamHolder(stream);
    const YJpegWriteInfo settings{0, 80};
    ASSERT_EQ(YJpegSaveImageToStreamEx(image.get(), &settings, stream), 0);
    // Saving left the position behind the last byte written, and the load reads from the current
    // position.
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);

    HYImage loaded = nullptr;
    YJpegInfo info{};
    ASSERT_EQ(YJpegLoadImageFromStream(stream, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
    ASSERT_EQ(YJpegLoadImageFromFileExA(narrow.c_str(), &info, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
    EXPECT_EQ(info.width, 40u);
    EXPECT_EQ(info.height, 30u);
    ASSERT_EQ(YJpegLoadImageFromFileW(wide.wstring().c_str(), &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
    // The info pointer is optional: null is accepted here.
    ASSERT_EQ(YJpegLoadImageFromMemoryEx(memory.data(), static_cast<YSizeType>(memory.size()), nullptr, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
}

TEST(YJpeg, QualityOutsideTheRangeCreatesNothing)
{
    const Image image = rgbImage();
    // 0 and 101 lie on either side of the accepted range.
    for (YInt32 quality : {0, 101, -5}) {
        const fs::path path = scratchPath("refused.jpg");
        EXPECT_Y_ERROR(YJpegSaveImageToFileA(image.get(), quality, path.c_str()), -10, L"Invalid argument");
        // The quality has to be checked before the file is opened, or an empty file would remain.
        EXPECT_FALSE(fs::exists(path));
        // A marker value that is never dereferenced; finding it unchanged shows that the refused
        // save did not touch the output.
        void* buffer = reinterpret_cast<void*>(0x1);
        YSizeType size = 7;
        EXPECT_EQ(YJpegSaveImageToMemory(image.get(), quality, &buffer, &size), -10);
        EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
    }
}

TEST(YJpeg, FailedLoads)
{
    HYImage loaded = reinterpret_cast<HYImage>(0x1234);
    // An array needs at least one element. The pointer is valid and the size is 0, which tests
    // empty input apart from the null pointer refused with -11 below.
    const YByte empty[1] = {};
    EXPECT_Y_ERROR(YJpegLoadImageFromMemory(empty, 0, &loaded), -1, L"Operation failed");
    const fs::path missing = scratchPath("missing.jpg");
    EXPECT_EQ(YJpegLoadImageFromFileA(missing.c_str(), &loaded), Y_ERROR_FILE_NOT_FOUND);
    // Neither of the failed loads above may write the output handle.
    EXPECT_EQ(loaded, reinterpret_cast<HYImage>(0x1234));
    EXPECT_Y_ERROR(YJpegLoadImageFromMemory(nullptr, 4, &loaded), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegLoadImageFromStream(nullptr, &loaded), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegLoadImageFromFileW(L"x.jpg", nullptr), -11, L"Argument is NULL");
}

TEST(YJpeg, TheFormatObjectSavesByExtension)
{
    HYImageFormat jpeg = nullptr;
    ASSERT_EQ(YImageFormatGetJpeg(&jpeg), 0);
    const Image image = rgbImage();
    // The format object takes no quality from its caller; its lossy saves must equal a save at 75.
    const std::vector<YByte> at75 = savedToMemory(image, 75);
    // Only the last extension counts: "face.jpl.old" has ".jpl" in the middle and is still saved
    // lossy.
    for (const char* name : {"face.jpg", "face.jpeg", "face.jpl.old"}) {
        const fs::path path = scratchPath(name);
        ASSERT_EQ(YImageFormatSaveImageToFileW(jpeg, image.get(), path.wstring().c_str()), 0) << name;
        EXPECT_EQ(fileBytes(path), at75) << name;
    }
    void* buffer = nullptr;
    YSizeType size = 0;
    // With no file name there is no extension to ask for lossless, so this save is lossy as well.
    ASSERT_EQ(YImageFormatSaveImageToMemory(jpeg, image.get(), &buffer, &size), 0);
    EXPECT_EQ(std::vector<YByte>(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size), at75);
    YMemFree(buffer);

    // ".jpl" in any letter case saves lossless.
    for (const char* name : {"face.JPL", "face.jpl"}) {
        const fs::path lossless = scratchPath(name);
        ASSERT_EQ(YImageFormatSaveImageToFileW(jpeg, image.get(), lossless.wstring().c_str()), 0);
        const std::vector<YByte> bytes = fileBytes(lossless);
        EXPECT_TRUE(isLossless(bytes)) << name;
        EXPECT_EQ(pixelsOf(loadFromMemory(bytes)), pixelsOf(image)) << name;
    }

    // Reading by file name picks the JPEG format.
    HYImage loaded = nullptr;
    // scratchPath has just deleted the face.jpeg saved above, so this load finds no file and fails
    // with -21.
    ASSERT_EQ(YImageCreateFromFileA(scratchPath("face.jpeg").c_str(), nullptr, &loaded), -21);
    const fs::path path = scratchPath("photo.JPE");
    // Written by the direct JPEG function, so the upper-case ".JPE" matters only for the load that
    // follows.
    ASSERT_EQ(YJpegSaveImageToFileA(image.get(), 75, path.c_str()), 0);
    ASSERT_EQ(YImageCreateFromFileA(path.c_str(), nullptr, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
}

TEST(YJpeg, LosslessSavesKeepEveryPixel)
{
    // Lossless JPEG predicts the first row from the left neighbour and the first column from the
    // sample above. Images one pixel wide or high test those rules alone, and 1 × 1 has no
    // neighbour at all.
    struct Case {
        YPixelFormat format;
        YUInt32 width, height;
    } cases[] = {
        {ypfGrayscale, 1, 1}, {ypfGrayscale, 1, 17}, {ypfGrayscale, 23, 1}, {ypfGrayscale, 37, 29},
        {ypfRgb, 1, 1},       {ypfRgb, 1, 13},       {ypfRgb, 19, 1},       {ypfRgb, 41, 27},
    };
    for (const Case& c : cases) {
        const Image image = makeImage(c.format, c.width, c.height);
        fillRandom(image, c.width * 7 + c.height);
        const std::vector<YByte> bytes = savedLossless(image);
        EXPECT_TRUE(isLossless(bytes));
        const Image loaded = loadFromMemory(bytes);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, c.format);
        EXPECT_EQ(pixelsOf(loaded), pixelsOf(image)) << std::hex << c.format << std::dec << " " << c.width << " × "
                                                      << c.height;
    }
}

TEST(YJpeg, LosslessSavesWhateverTheFileName)
{
    const Image image = rgbImage();
    const std::vector<YByte> memory = savedLossless(image);
    // The names ask for lossy JPEG and for PNG, yet both files must hold the same lossless bytes:
    // these functions ignore the extension.
    const fs::path narrow = scratchPath("lossless.jpg"), wide = scratchPath("lossless.png");
    ASSERT_EQ(YJpegSaveImageToFileLosslessA(image.get(), narrow.c_str()), 0);
    ASSERT_EQ(YJpegSaveImageToFileLosslessW(image.get(), wide.wstring().c_str()), 0);
    EXPECT_EQ(fileBytes(narrow), memory);
    EXPECT_EQ(fileBytes(wide), memory);
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    jpeg::Stream streamHolder(stream);
    ASSERT_EQ(YJpegSaveImageToStreamLossless(image.get(), stream), 0);
    ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
    HYImage loaded = nullptr;
    ASSERT_EQ(YJpegLoadImageFromStream(stream, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
    // The Ex saves check the quality also when they save lossless.
    const YJpegWriteInfo noQuality{1, 0};
    EXPECT_Y_ERROR(YJpegSaveImageToFileExA(image.get(), &noQuality, narrow.c_str()), -10, L"Invalid argument");
    EXPECT_Y_ERROR(YJpegSaveImageToMemoryLossless(nullptr, nullptr, nullptr), -11, L"Argument is NULL");
}

TEST(YJpeg, LosslessSavesConvertToEightBitGrayOrRgb)
{
    // RGBA as RGB, 16-bit gray as 8-bit gray: the samples the conversion gives.
    for (auto [format, written] : {std::pair{ypfRgba, ypfRgb}, std::pair{ypfGrayscale16, ypfGrayscale}}) {
        const Image image = makeImage(format, 9, 7);
        fillRandom(image, 3);
        HYImage converted = nullptr;
        // The library's own conversion gives the expected pixels, so the save must convert in the
        // same way before it encodes.
        ASSERT_EQ(YImageCreateFromImage(written, 0, image.get(), &converted), 0);
        const Image expected(converted);
        const Image loaded = loadFromMemory(savedLossless(image));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, written);
        EXPECT_EQ(pixelsOf(loaded), pixelsOf(expected)) << std::hex << format;
    }
}

TEST(YJpeg, LosslessSavesKeepTheResolutionAsJfifDensity)
{
    // Densities are stored as whole numbers and cut, not rounded: 72.6 loads as 72, not 73.
    // Differing values survive separately, as 300 and 150 do, but if one is 0 both are lost: 96
    // and 0 load as 0 and 0.
    struct Case {
        YSingle horz, vert, loadedHorz, loadedVert;
    } cases[] = {{300, 300, 300, 300}, {72.6f, 72.6f, 72, 72}, {300, 150, 300, 150}, {0, 0, 0, 0}, {96, 0, 0, 0}};
    for (const Case& c : cases) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, 5, 4, 0, c.horz, c.vert, &handle), 0);
        const Image image(handle);
        const Image loaded = loadFromMemory(savedLossless(image));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(fieldsOf(loaded).horzResolution, c.loadedHorz) << c.horz;
        EXPECT_EQ(fieldsOf(loaded).vertResolution, c.loadedVert) << c.vert;
    }
}

TEST(YJpeg, ImagesWithoutColourSpaceAreNotWritten)
{
    const Image unnamed = makeImage(0x302000, 4, 4);
    const fs::path path = scratchPath("unnamed.jpg");
    EXPECT_Y_ERROR(YJpegSaveImageToFileW(unnamed.get(), 75, path.wstring().c_str()), -6,
                   L"Operation is not supported");
    // scratchPath removed any older file, so one found here would come from the refused save.
    EXPECT_FALSE(fs::exists(path));
}

TEST(YJpeg, SaveArgumentErrors)
{
    const Image image = rgbImage();
    void* buffer = nullptr;
    YSizeType size = 0;
    // Valid settings, so that in each call below the single null argument is the only reason to
    // fail.
    const YJpegWriteInfo settings{0, 75};
    EXPECT_Y_ERROR(YJpegSaveImageToMemory(nullptr, 75, &buffer, &size), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToMemoryEx(image.get(), nullptr, &buffer, &size), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToMemoryEx(image.get(), &settings, &buffer, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToStream(image.get(), 75, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToFileExA(image.get(), &settings, nullptr), -11, L"Argument is NULL");
}

} // namespace
