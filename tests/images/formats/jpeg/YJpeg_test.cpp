#include "images/formats/jpeg/YJpeg.h"

#include "core/YMemory.h"
#include "images/formats/YImageFile.h"
#include "images/formats/YImageFormat.h"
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

fs::path scratchPath(const std::string& name)
{
    fs::path dir = fs::path(VIGILUX_TEST_TMP_DIR) / "jpeg";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

std::vector<YByte> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<YByte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Image rgbImage()
{
    HYImage handle = nullptr;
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
    EXPECT_EQ(YJpegSaveImageToMemory(image.get(), quality, &buffer, &size), 0);
    std::vector<YByte> bytes(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

// A baseline frame header (SOF0) follows SOI and the JFIF segment.
bool isBaseline(const std::vector<YByte>& bytes)
{
    for (size_t i = 2; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xC0 && bytes[i + 1] <= 0xC3) return bytes[i + 1] == 0xC0;
    }
    return false;
}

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
    ASSERT_EQ(YJpegLoadImageFromMemoryEx(memory.data(), static_cast<YSizeType>(memory.size()), nullptr, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
}

TEST(YJpeg, QualityOutsideTheRangeCreatesNothing)
{
    const Image image = rgbImage();
    for (YInt32 quality : {0, 101, -5}) {
        const fs::path path = scratchPath("refused.jpg");
        EXPECT_Y_ERROR(YJpegSaveImageToFileA(image.get(), quality, path.c_str()), -10, L"Invalid argument");
        EXPECT_FALSE(fs::exists(path));
        void* buffer = reinterpret_cast<void*>(0x1);
        YSizeType size = 7;
        EXPECT_EQ(YJpegSaveImageToMemory(image.get(), quality, &buffer, &size), -10);
        EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
    }
}

TEST(YJpeg, FailedLoads)
{
    HYImage loaded = reinterpret_cast<HYImage>(0x1234);
    const YByte empty[1] = {};
    EXPECT_Y_ERROR(YJpegLoadImageFromMemory(empty, 0, &loaded), -1, L"Operation failed");
    const fs::path missing = scratchPath("missing.jpg");
    EXPECT_EQ(YJpegLoadImageFromFileA(missing.c_str(), &loaded), Y_ERROR_FILE_NOT_FOUND);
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
    const std::vector<YByte> at75 = savedToMemory(image, 75);
    for (const char* name : {"face.jpg", "face.jpeg", "face.jpl.old"}) {
        const fs::path path = scratchPath(name);
        ASSERT_EQ(YImageFormatSaveImageToFileW(jpeg, image.get(), path.wstring().c_str()), 0) << name;
        EXPECT_EQ(fileBytes(path), at75) << name;
    }
    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YImageFormatSaveImageToMemory(jpeg, image.get(), &buffer, &size), 0);
    EXPECT_EQ(std::vector<YByte>(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size), at75);
    YMemFree(buffer);

    // Lossless output has no encoder yet: refused before anything is created.
    const fs::path lossless = scratchPath("face.JPL");
    EXPECT_Y_ERROR(YImageFormatSaveImageToFileW(jpeg, image.get(), lossless.wstring().c_str()), -5,
                   L"Operation is not implemented");
    EXPECT_FALSE(fs::exists(lossless));

    // Reading by file name picks the JPEG format.
    HYImage loaded = nullptr;
    ASSERT_EQ(YImageCreateFromFileA(scratchPath("face.jpeg").c_str(), nullptr, &loaded), -21);
    const fs::path path = scratchPath("photo.JPE");
    ASSERT_EQ(YJpegSaveImageToFileA(image.get(), 75, path.c_str()), 0);
    ASSERT_EQ(YImageCreateFromFileA(path.c_str(), nullptr, &loaded), 0);
    expectRgb40x30At300Dpi(loaded);
}

TEST(YJpeg, ImagesWithoutColourSpaceAreNotWritten)
{
    const Image unnamed = makeImage(0x302000, 4, 4);
    const fs::path path = scratchPath("unnamed.jpg");
    EXPECT_Y_ERROR(YJpegSaveImageToFileW(unnamed.get(), 75, path.wstring().c_str()), -6,
                   L"Operation is not supported");
    EXPECT_FALSE(fs::exists(path));
}

TEST(YJpeg, SaveArgumentErrors)
{
    const Image image = rgbImage();
    void* buffer = nullptr;
    YSizeType size = 0;
    const YJpegWriteInfo settings{0, 75};
    EXPECT_Y_ERROR(YJpegSaveImageToMemory(nullptr, 75, &buffer, &size), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToMemoryEx(image.get(), nullptr, &buffer, &size), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToMemoryEx(image.get(), &settings, &buffer, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToStream(image.get(), 75, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YJpegSaveImageToFileExA(image.get(), &settings, nullptr), -11, L"Argument is NULL");
}

} // namespace
