/*
 * Loads TIFF files and compares the decoded samples with the raw buffers the files were made from.
 * The sample tests generate a pattern, turn it into a TIFF with the libtiff command-line tools,
 * load it and compare row by row; they are skipped where the tools are not installed. The tests of
 * argument, header and image file checks build their bytes in memory and need no tools. Loads put
 * their handle into a small owner that frees it at the end of the scope.
 */
#include "images/formats/tiff/YTiff.h"

#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "images/YImageInternal.h"
#include "images/formats/tiff/tiff_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace ytest::tiff;

// Owns the image handle, including one that a test assigns by hand, and frees it once. Do not copy
// it or load into it twice: the first would free a handle twice and the second would lose one.
// fields() needs an image.
struct Loaded {
    YResult result = 0;
    HYImage image = nullptr;
    ~Loaded() { YObjectFree(image); }
    const YImage& fields() const { return *y::images::imageOf(image); }
};

// The result is stored rather than checked, so tests that expect a refusal can use this too. No
// info record is asked for.
void loadFile(const std::filesystem::path& file, YInt32 flags, Loaded* pLoaded)
{
    pLoaded->result = YTiffLoadImageFromFileExA(file.c_str(), flags, nullptr, &pLoaded->image);
}

// The image's rows (planes of a planar image re-interleaved) equal the raw buffer.
void expectSamples(const Loaded& loaded, const Raw& raw)
{
    // A failed ASSERT in this helper returns from the helper only, so the calling test goes on to
    // its next case.
    const YImage& image = loaded.fields();
    ASSERT_EQ(image.width, raw.width);
    ASSERT_EQ(image.height, raw.height);
    // This bit is what separates a planar format from its interleaved form: the plain RGB cases
    // below expect 0x303003 and the planes cases 0x10303003.
    const bool planar = (image.pixelFormat & 0x10000000) != 0;
    for (uint32_t y = 0; y < raw.height; ++y) {
        const uint8_t* expected = raw.bytes.data() + y * raw.rowBytes();
        if (!planar) {
            // Only the sample bytes are compared, so whatever padding an image row may have does
            // not matter. The raw rows follow each other without gaps.
            ASSERT_EQ(std::memcmp(y::images::rowOf(image, 0, y), expected, raw.rowBytes()), 0) << "row " << y;
            continue;
        }
        for (uint32_t x = 0; x < raw.width; ++x) {
            for (uint32_t b = 0; b < raw.bands; ++b) {
                // Plane b holds one sample per pixel, while the raw row interleaves the bands. For
                // x = 2, b = 1 and three bands of one byte, plane offset 2 is compared with raw
                // offset 2 × 3 + 1 = 7.
                const uint8_t* sample = y::images::rowOf(image, b, y) + size_t{x} * raw.bytesPerSample;
                ASSERT_EQ(std::memcmp(sample, expected + (size_t{x} * raw.bands + b) * raw.bytesPerSample,
                                      raw.bytesPerSample),
                          0)
                    << "x " << x << " y " << y << " plane " << b;
            }
        }
    }
}

struct ToolCase {
    const char* name;
    // A function rather than a buffer, so the samples are made when the case runs and not during
    // static initialisation.
    std::function<Raw()> raw;
    const char* dataType;
    const char* photometric;
    const char* copyOptions; // tiffcp options, nullptr: the raw2tiff file itself
    const char* setTags;     // tiffset arguments applied to the final file, or nullptr
    YInt32 flags;
    YPixelFormat format;
};

// Samples have to come out as they were given, whatever the file's layout: both byte orders expect
// the same format and values, and white-is-zero samples are not inverted. Many sizes leave a
// partial last unit: 11 rows at 3 per strip end with a strip of 2, and 40 × 20 in tiles of 16
// makes 3 × 2 tiles, the last ones clipped to 8 columns or 4 rows. ExtraSamples 1 is associated
// alpha and 2 unassociated; RGBA without the tag expects the same format as 1.
const ToolCase toolCases[] = {
    {"gray16 little-endian", [] { return patternRaw(23, 7, 1, 2); }, "short", "minisblack", "-L", nullptr, 0,
     0x401001},
    {"gray16 big-endian", [] { return patternRaw(23, 7, 1, 2); }, "short", "minisblack", "-B", nullptr, 0, 0x401001},
    {"signed 16 big-endian LZW predictor 2", [] { return patternRaw(19, 9, 1, 2); }, "sshort", "minisblack",
     "-B -c lzw:2 -r 2", nullptr, 0, 0x411001},
    {"RowsPerStrip absent", [] { return patternRaw(17, 5, 1, 1); }, "byte", "minisblack", "-r 100", "-u 278", 0,
     0x301001},
    {"several strips", [] { return patternRaw(17, 11, 3, 1); }, "byte", "rgb", "-r 3", nullptr, 0, 0x303003},
    {"clipped tiles", [] { return patternRaw(40, 20, 3, 1); }, "byte", "rgb", "-t -w 16 -l 16", nullptr, 0,
     0x303003},
    {"white is zero", [] { return patternRaw(9, 4, 1, 1); }, "byte", "miniswhite", nullptr, nullptr, 0, 0x301001},
    {"LZW predictor 2 RGB", [] { return patternRaw(33, 13, 3, 1); }, "byte", "rgb", "-c lzw:2 -r 4", nullptr, 0,
     0x303003},
    {"LZW large strip", [] { return patternRaw(300, 40, 3, 1); }, "byte", "rgb", "-c lzw", nullptr, 0, 0x303003},
    {"PackBits fill order 2", [] { return patternRaw(33, 13, 3, 1); }, "byte", "rgb", "-c packbits -f lsb2msb -r 5",
     nullptr, 0, 0x303003},
    {"planes", [] { return patternRaw(21, 6, 3, 1); }, "byte", "rgb", "-p separate -r 4", nullptr, 0, 0x10303003},
    {"planes tiled LZW", [] { return patternRaw(21, 18, 3, 1); }, "byte", "rgb", "-p separate -c lzw:2 -t -w 16 -l 16",
     nullptr, 0, 0x10303003},
    {"float 32 predictor 3", [] { return floatRaw<float>(15, 6, 1); }, "float", "minisblack", "-c lzw:3 -r 4",
     nullptr, 0, 0x521001},
    {"float 64 predictor 3", [] { return floatRaw<double>(15, 6, 1); }, "double", "minisblack", "-c lzw:3", nullptr,
     0, 0x621001},
    {"float 32 predictor 3 tiled clipped", [] { return floatRaw<float>(40, 20, 1); }, "float", "minisblack",
     "-c lzw:3 -t -w 16 -l 16", nullptr, 0, 0x521001},
    {"float 64 RGB tiled clipped", [] { return floatRaw<double>(40, 20, 3); }, "double", "rgb",
     "-c lzw:3 -t -w 16 -l 16", nullptr, 0, 0x623003},
    // Big-endian files with predictor 3 are left out: libtiff 4.5 does not read its own back.
    {"float 32 big-endian", [] { return floatRaw<float>(7, 3, 1); }, "float", "minisblack", "-B", nullptr, 0,
     0x521001},
    {"float 64 big-endian", [] { return floatRaw<double>(7, 3, 1); }, "double", "minisblack", "-B -c lzw", nullptr, 0,
     0x621001},
    {"unsigned 32 big-endian PackBits tiles", [] { return patternRaw(20, 17, 1, 4); }, "long", "minisblack",
     "-B -c packbits -t -w 16 -l 16", nullptr, 0, 0x501001},
    {"RGBA without ExtraSamples", [] { return patternRaw(10, 3, 4, 1); }, "byte", "rgb", nullptr, nullptr, 0,
     0x304203},
    {"ExtraSamples 2", [] { return patternRaw(10, 3, 4, 1); }, "byte", "rgb", nullptr, "-s 338 1 2", 0, 0x304103},
    {"ExtraSamples 1", [] { return patternRaw(10, 3, 4, 1); }, "byte", "rgb", nullptr, "-s 338 1 1", 0, 0x304203},
    {"CMYK with other photometric", [] { return patternRaw(10, 3, 4, 1); }, "byte", "cmyk", nullptr, nullptr,
     ytlfOtherPhotometric, 0x304000},
};

// Runs up to three tools in a row: raw2tiff, tiffcp and tiffset. A null copyOptions still gives a
// copy, made without options.
std::filesystem::path makeFile(const ToolCase& c, const Raw& raw)
{
    // 100000 rows per strip is more than the height of any case, so the first file has a single
    // strip.
    std::filesystem::path file = rawToTiff(raw, c.dataType, c.photometric, "-r 100000");
    // raw2tiff marks its output with fill order 2; a plain copy stores fill order 1.
    file = copyTiff(c.copyOptions != nullptr ? c.copyOptions : "", file, "copy.tif");
    // Tags are changed last, so that no copy can write them anew, such as the RowsPerStrip entry
    // (278) that one case removes.
    if (c.setTags != nullptr) runTool(words("tiffset", c.setTags, quoted(file)));
    return file;
}

TEST(Tiff, GeneratedFilesLoadToTheirSamples)
{
    SKIP_WITHOUT_TIFF_TOOLS();
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.name);
        const Raw raw = c.raw();
        const std::filesystem::path file = makeFile(c, raw);
        Loaded loaded;
        loadFile(file, c.flags, &loaded);
        ASSERT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.fields().pixelFormat, c.format) << std::hex << loaded.fields().pixelFormat;
        expectSamples(loaded, raw);
    }
}

TEST(Tiff, WhiteIsZeroExchangesTheValueBlocks)
{
    SKIP_WITHOUT_TIFF_TOOLS();
    const std::filesystem::path file = copyTiff("", rawToTiff(patternRaw(4, 2, 1, 1), "byte", "miniswhite"), "w.tif");
    Loaded loaded;
    loadFile(file, 0, &loaded);
    ASSERT_EQ(loaded.result, 0);
    // The stored samples stay as they are, and the exchange tells a reader which end is black: the
    // minimum is 255 and the maximum 0.
    EXPECT_EQ(*static_cast<const uint8_t*>(loaded.fields().minValue), 255);
    EXPECT_EQ(*static_cast<const uint8_t*>(loaded.fields().maxValue), 0);
}

TEST(Tiff, UnsupportedPagesAreRefused)
{
    SKIP_WITHOUT_TIFF_TOOLS();
    // Both files have four bands. The CMYK page is the kind that loads in the table above with
    // ytlfOtherPhotometric, so here the missing flag decides. ExtraSamples 0 means that the fourth
    // band's purpose is unspecified.
    const struct {
        const char* name;
        const char* photometric;
        const char* setTags;
    } cases[] = {
        {"CMYK without the flag", "cmyk", nullptr},
        {"ExtraSamples 0", "rgb", "-s 338 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = copyTiff("", rawToTiff(patternRaw(6, 2, 4, 1), "byte", c.photometric), "u.tif");
        if (c.setTags != nullptr) runTool(words("tiffset", c.setTags, quoted(file)));
        Loaded loaded;
        loadFile(file, 0, &loaded);
        EXPECT_EQ(loaded.result, Y_ERROR_NOT_SUPPORTED);
        EXPECT_EQ(loaded.image, nullptr);
    }
}

TEST(Tiff, ShortPaletteLoadsAsIndexedRgbOf16BitChannels)
{
    SKIP_WITHOUT_TIFF_TOOLS();
    Raw raw{12, 6, 3, 1, {}};
    const uint8_t colours[4][3] = {{250, 10, 10}, {10, 240, 10}, {20, 20, 230}, {128, 128, 128}};
    // Runs of 5 pixels in four colours, continuing across row ends. The 72 pixels make 15 runs, so
    // each colour occurs.
    for (uint32_t i = 0; i < raw.width * raw.height; ++i) {
        const uint8_t* c = colours[(i / 5) % 4];
        raw.bytes.insert(raw.bytes.end(), c, c + 3);
    }
    const std::filesystem::path rgb = copyTiff("", rawToTiff(raw, "byte", "rgb"), "rgb.tif");
    const std::filesystem::path file = scratchFile("palette.tif");
    // Removes the output of an earlier run, so a tool that fails cannot leave an old file to be
    // tested.
    std::filesystem::remove(file);
    runTool(words("tiffmedian", quoted(rgb), quoted(file)));
    Loaded loaded;
    YTiffInfo info{};
    loaded.result = YTiffLoadImageFromFileExA(file.c_str(), 0, &info, &loaded.image);
    ASSERT_EQ(loaded.result, 0);
    const YImage& image = loaded.fields();
    ASSERT_EQ(image.pixelFormat, 0x4403003u);
    ASSERT_EQ(image.paletteLength, 256u);
    ASSERT_EQ(info.colorMap.type, 3);
    // 3 channels × 256 entries of type 3, 16-bit SHORT.
    ASSERT_EQ(info.colorMap.count, 768);
    // Entry i is (red i, green i, blue i) of the map, which holds all reds, then greens, then blues.
    const auto* palette = static_cast<const uint16_t*>(image.palette);
    const auto* map = static_cast<const uint16_t*>(info.colorMap.values);
    for (int i = 0; i < 256; ++i) {
        // For example, the green of entry 5 is palette[16] and map[261]. The palette is compared
        // with the file's own map, so the colours that tiffmedian picks do not matter.
        for (int c = 0; c < 3; ++c) ASSERT_EQ(palette[3 * i + c], map[256 * c + i]) << i;
    }
    // The indices are the stored bytes of the one uncompressed strip.
    ASSERT_EQ(info.stripCount, 1);
    const std::vector<uint8_t> bytes = ytest::fileBytes(file);
    for (uint32_t y = 0; y < raw.height; ++y) {
        EXPECT_EQ(std::memcmp(y::images::rowOf(image, 0, y), bytes.data() + info.strips[0].offset + y * raw.width,
                              raw.width),
                  0);
    }
    YMemFree(info.samples);
    YMemFree(info.strips);
    YMemFree(info.colorMap.values);
}

// Reads every page of the file through an image file.
std::vector<HYImage> readAllPages(const std::vector<uint8_t>& bytes, YResult* pLastResult)
{
    HYImageFormat tiff = nullptr;
    EXPECT_EQ(YImageFormatGetTiff(&tiff), 0);
    HYImageFile file = nullptr;
    EXPECT_EQ(YImageFormatOpenFileFromMemory(tiff, bytes.data(), bytes.size(), &file), 0);
    std::vector<HYImage> pages;
    // The limit keeps a reader that does not reach an end from looping for ever. On return
    // *pLastResult separates the two ways to stop: 0 with a null image at the end, negative on an
    // error.
    for (int i = 0; i < 10; ++i) {
        HYImage image = nullptr;
        *pLastResult = YImageFileReadImage(file, &image);
        if (*pLastResult < 0 || image == nullptr) break;
        pages.push_back(image);
    }
    // The pages are used after the file is gone, and the caller has to free them.
    YObjectFree(file);
    return pages;
}

TEST(Tiff, ThreePagesThenTheEnd)
{
    SKIP_WITHOUT_TIFF_TOOLS();
    // The pages differ in size, and in bands or sample width, so pages returned in the wrong order
    // would not pass.
    const Raw raws[3] = {patternRaw(5, 4, 1, 1, 1), patternRaw(7, 3, 3, 1, 2), patternRaw(6, 6, 1, 2, 3)};
    const std::filesystem::path files[3] = {rawToTiff(raws[0], "byte", "minisblack", "", "p0.tif"),
                                            rawToTiff(raws[1], "byte", "rgb", "", "p1.tif"),
                                            rawToTiff(raws[2], "short", "minisblack", "", "p2.tif")};
    const std::filesystem::path all = scratchFile("all.tif");
    std::filesystem::remove(all);
    runTool(words("tiffcp -c lzw", quoted(files[0]), quoted(files[1]), quoted(files[2]), quoted(all)));
    const std::vector<uint8_t> bytes = ytest::fileBytes(all);
    // Starts as a failure, so the 0 expected below must come from a read.
    YResult last = -1;
    std::vector<HYImage> pages = readAllPages(bytes, &last);
    EXPECT_EQ(last, 0);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Takes over the handle and frees it at the end of each pass.
        Loaded page;
        page.image = pages[i];
        expectSamples(page, raws[i]);
    }
    // The stream load gives the first page only.
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), bytes.size(), &stream), 0);
    Loaded first;
    first.result = YTiffLoadImageFromStream(stream, &first.image);
    // Freed before the samples are compared, so the image must not depend on the stream.
    YObjectFree(stream);
    ASSERT_EQ(first.result, 0);
    expectSamples(first, raws[0]);
}

TEST(Tiff, ReadNextImageChecksItsImageFile)
{
    const std::vector<uint8_t> bytes = buildTiff({grayPage(2, 1, {1, 2})});
    HYImageFormat tiff = nullptr, png = nullptr;
    ASSERT_EQ(YImageFormatGetTiff(&tiff), 0);
    ASSERT_EQ(YImageFormatGetPng(&png), 0);
    HYImage image = nullptr;
    EXPECT_EQ(YTiffImageFileReadNextImage(nullptr, 0, nullptr, &image), Y_ERROR_ARGUMENT_NULL);
    HYImageFile file = nullptr;
    ASSERT_EQ(YImageFormatOpenFileFromMemory(tiff, bytes.data(), bytes.size(), &file), 0);
    EXPECT_EQ(YTiffImageFileReadNextImage(file, 0, nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    ASSERT_EQ(YTiffImageFileReadNextImage(file, 0, nullptr, &image), 0);
    ASSERT_NE(image, nullptr);
    YObjectFree(image);
    // image still holds the freed handle from the previous read, so the null below shows that the
    // call itself wrote it at the end of the file.
    EXPECT_EQ(YTiffImageFileReadNextImage(file, 0, nullptr, &image), 0);
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(YImageFileClose(file), 0);
    // A closed file remains a valid object until it is freed, and reading from it is reported as
    // an invalid operation.
    EXPECT_EQ(YTiffImageFileReadNextImage(file, 0, nullptr, &image), Y_ERROR_INVALID_OPERATION);
    YObjectFree(file);

    // The signature alone is enough to open an image file of the PNG format. Its kind is then what
    // the TIFF function has to refuse.
    const uint8_t pngBytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(pngBytes, sizeof pngBytes, &stream), 0);
    ASSERT_EQ(YImageFormatOpenFileFromStream(png, stream, Y_TRUE, &file), 0);
    EXPECT_EQ(YTiffImageFileReadNextImage(file, 0, nullptr, &image), Y_ERROR_ARGUMENT);
    YObjectFree(file);
}

TEST(Tiff, LoadsCheckTheirArgumentsAndTheHeader)
{
    HYImage image = nullptr;
    // A complete header whose directory offset is 0. With valid arguments it gives
    // Y_ERROR_ARGUMENT, as the table below shows, so the null handle pointer has to be found
    // first.
    const uint8_t bytes[] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    EXPECT_EQ(YTiffLoadImageFromMemory(nullptr, 1, &image), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YTiffLoadImageFromMemory(bytes, sizeof bytes, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YTiffLoadImageFromFileA(nullptr, &image), Y_ERROR_ARGUMENT_NULL);
    // The cases end at successive points of the header: before the byte order is complete, at a
    // mixed byte order, at a wrong version number, and after two of the four offset bytes. The
    // last one has its directory at 8, where one byte of the two-byte entry count is left.
    const struct {
        std::vector<uint8_t> bytes;
        YResult result;
    } cases[] = {
        {{'I'}, Y_ERROR_END_OF_STREAM},
        {{'I', 'M', 42, 0}, Y_ERROR_FORMAT},
        {{'I', 'I', 43, 0, 8, 0, 0, 0}, Y_ERROR_FORMAT}, // BigTIFF
        {{'M', 'M', 0, 42, 0, 0}, Y_ERROR_END_OF_STREAM},
        {{'I', 'I', 42, 0, 0, 0, 0, 0}, Y_ERROR_ARGUMENT}, // no page
        {{'I', 'I', 42, 0, 8, 0, 0, 0, 1}, Y_ERROR_END_OF_STREAM},
    };
    for (const auto& c : cases) {
        image = nullptr;
        EXPECT_EQ(YTiffLoadImageFromMemory(c.bytes.data(), c.bytes.size(), &image), c.result);
        EXPECT_EQ(image, nullptr);
    }
}

} // namespace
