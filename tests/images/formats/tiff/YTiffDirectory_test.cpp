// Hand-built files: what the tools do not write, malformed directories and data, and
// the info record.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"
#include "images/formats/tiff/YTiff.h"
#include "images/formats/tiff/tiff_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ytest::tiff;

// Holds the outcome of one load and frees the image at the end of the scope, also when a refused
// load left the handle null. Blocks inside info are not freed here, so a test that asks for the
// record calls freeInfo. Pass it by pointer: a copy would free the same handle twice. fields()
// needs a loaded image.
struct Loaded {
    YResult result = 0;
    HYImage image = nullptr;
    YTiffInfo info{};
    ~Loaded() { YObjectFree(image); }
    const YImage& fields() const { return *y::images::imageOf(image); }
};

// Use a new Loaded for each call, as a second load would overwrite the first handle without
// freeing it. withInfo does more than fill the record: without one the loader does not check
// DateTime.
void load(const std::vector<uint8_t>& bytes, Loaded* pLoaded, YInt32 flags = 0, bool withInfo = false)
{
    pLoaded->result =
        YTiffLoadImageFromMemoryEx(bytes.data(), bytes.size(), flags, withInfo ? &pLoaded->info : nullptr,
                                   &pLoaded->image);
}

// The blocks are separate allocations, and those that the file gave no value for go to YMemFree as
// null. The pointers are not reset, so call this once per record.
void freeInfo(YTiffInfo& info)
{
    for (void* block : {static_cast<void*>(info.samples), static_cast<void*>(info.strips),
                        static_cast<void*>(info.imageDescription), static_cast<void*>(info.dateTime),
                        static_cast<void*>(info.software), info.colorMap.values, info.minSampleValue.values,
                        info.maxSampleValue.values}) {
        YMemFree(block);
    }
    // The values go first, because their pointers are in the array that is freed next.
    for (int i = 0; i < info.otherTagCount; ++i) YMemFree(info.otherTags[i].value.values);
    YMemFree(info.otherTags);
}

// A gray page with one entry replaced or added (entries stay in tag order).
Page withEntry(Page page, const Entry& entry)
{
    auto& entries = page.entries;
    auto at = entries.begin();
    while (at != entries.end() && at->tag < entry.tag) ++at;
    // at is now the first entry whose tag is not smaller. An equal tag is overwritten; otherwise
    // inserting here keeps the order, and a tag above all others goes to the end. Where a tag is
    // repeated, the first one is replaced.
    if (at != entries.end() && at->tag == entry.tag) *at = entry;
    else entries.insert(at, entry);
    return page;
}

// Works on its own copy, like withEntry, so one base page can serve many cases.
Page withoutEntry(Page page, uint16_t tag)
{
    std::erase_if(page.entries, [&](const Entry& e) { return e.tag == tag; });
    return page;
}

// Gives 1, 8, 15 and so on, modulo 256. As 7 is odd, the first 256 values all differ, so a byte
// read from the wrong place shows up.
std::vector<uint8_t> pixelsOf(size_t count)
{
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    return pixels;
}

TEST(TiffDirectory, MalformedAndUnsupportedPages)
{
    const Page gray = grayPage(4, 2, pixelsOf(8));
    // Contradictory or missing entries give Y_ERROR_FORMAT, and features that are legal in TIFF
    // but not handled give Y_ERROR_NOT_SUPPORTED. BitsPerSample defaults to 1 in TIFF, so leaving
    // it out describes a bilevel page. One row per strip (278) needs two strips for the height of
    // 2, but the page has one. An offset list of 1000000000 values is a format error, while a
    // single offset of 1000 beyond the data is an end of stream.
    const struct {
        const char* name;
        Page page;
        YResult result;
    } cases[] = {
        {"no BitsPerSample", withoutEntry(gray, 258), Y_ERROR_NOT_SUPPORTED},
        {"no photometric", withoutEntry(gray, 262), Y_ERROR_FORMAT},
        {"no width", withoutEntry(gray, 256), Y_ERROR_FORMAT},
        {"zero height", withEntry(gray, longEntry(257, {0})), Y_ERROR_FORMAT},
        {"width of two values", withEntry(gray, longEntry(256, {4, 4})), Y_ERROR_FORMAT},
        {"SamplesPerPixel not matching", withEntry(gray, shortEntry(277, {3})), Y_ERROR_FORMAT},
        {"tile width not a multiple of 16", withEntry(gray, longEntry(322, {20})), Y_ERROR_FORMAT},
        {"wrong strip count", withEntry(gray, shortEntry(278, {1})), Y_ERROR_FORMAT},
        {"uncompressed byte count not the decoded size", withEntry(gray, longEntry(279, {7})), Y_ERROR_FORMAT},
        {"LZW without byte counts", withEntry(withoutEntry(gray, 279), shortEntry(259, {5})), Y_ERROR_FORMAT},
        {"JPEG compression", withEntry(gray, shortEntry(259, {7})), Y_ERROR_NOT_SUPPORTED},
        {"orientation 3", withEntry(gray, shortEntry(274, {3})), Y_ERROR_NOT_SUPPORTED},
        {"predictor 2 on 4 bits", withEntry(withEntry(gray, shortEntry(258, {4})), shortEntry(317, {2})),
         Y_ERROR_NOT_SUPPORTED},
        {"palette of 16 bits", withEntry(withEntry(gray, shortEntry(258, {16})), shortEntry(262, {3})),
         Y_ERROR_NOT_SUPPORTED},
        {"palette without colour map", withEntry(gray, shortEntry(262, {3})), Y_ERROR_FORMAT},
        {"strip offsets past the stream", withEntry(gray, Entry{273, 4, 1000000000, {0, 0, 0, 1}}), Y_ERROR_FORMAT},
        {"strip data past the stream", withEntry(gray, longEntry(273, {1000})), Y_ERROR_END_OF_STREAM},
        // 65536 × 65536 bytes do not fit 32 bits: refused before anything is allocated.
        {"absurd tile size", withEntry(withEntry(withEntry(gray, longEntry(322, {65536})), longEntry(323, {65536})),
                                       shortEntry(259, {5})),
         Y_ERROR_FORMAT},
        {"tiles without their size", withEntry(withoutEntry(withoutEntry(gray, 273), 279), longEntry(324, {8})),
         Y_ERROR_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        load(buildTiff({c.page}), &loaded);
        EXPECT_EQ(loaded.result, c.result);
        EXPECT_EQ(loaded.image, nullptr);
    }
}

TEST(TiffDirectory, TagsOutOfOrderAreRefused)
{
    Page page = grayPage(4, 2, pixelsOf(8));
    // The swap is made directly on the entries, since withEntry would put them in order.
    std::swap(page.entries[0], page.entries[1]);
    Loaded loaded;
    load(buildTiff({page}), &loaded);
    EXPECT_EQ(loaded.result, Y_ERROR_FORMAT);
}

TEST(TiffDirectory, ResolutionUnits)
{
    // Unit 2 is the inch and unit 3 the centimetre: 118 per cm × 2.54 is 299.72 dpi. Unit 1 has no
    // absolute size, so the result is 0. A zero denominator also gives 0, and the page still
    // loads.
    const struct {
        uint32_t numerator, denominator, unit;
        float expected;
    } cases[] = {{300, 1, 2, 300.0f}, {118, 1, 3, 299.72f}, {300, 1, 1, 0.0f}, {300, 0, 2, 0.0f}};
    for (const auto& c : cases) {
        Page page = grayPage(2, 1, pixelsOf(2));
        page = withEntry(page, rationalEntry(282, c.numerator, c.denominator));
        page = withEntry(page, rationalEntry(283, c.numerator, c.denominator));
        page = withEntry(page, shortEntry(296, {c.unit}));
        Loaded loaded;
        load(buildTiff({page}), &loaded);
        ASSERT_EQ(loaded.result, 0);
        EXPECT_FLOAT_EQ(loaded.fields().horzResolution, c.expected);
        EXPECT_FLOAT_EQ(loaded.fields().vertResolution, c.expected);
    }
}

TEST(TiffDirectory, StripsWithTileTagsAreReadAsTiles)
{
    // 20 × 16 pixels in two 16 × 16 tiles given as strips; the right-hand one is clipped.
    std::vector<uint8_t> left = pixelsOf(256), right(256);
    // Each row of the right tile counts from 200 to 215. The image is 20 wide, so only its first 4
    // columns, 200 to 203, may appear.
    for (size_t i = 0; i < 256; ++i) right[i] = static_cast<uint8_t>(200 + i % 16);
    Page page = grayPage(20, 16, {});
    page.units = {left, right};
    // Both tiles are stored whole, 16 × 16 = 256 bytes, although just 4 × 16 pixels of the second
    // are inside the image.
    page = withEntry(page, longEntry(279, {256, 256}));
    page = withEntry(page, longEntry(322, {16}));
    page = withEntry(page, longEntry(323, {16}));
    Loaded loaded;
    load(buildTiff({page}), &loaded, 0, true);
    ASSERT_EQ(loaded.result, 0);
    for (uint32_t y = 0; y < 16; ++y) {
        const YByte* row = y::images::rowOf(loaded.fields(), 0, y);
        EXPECT_EQ(std::memcmp(row, left.data() + y * 16, 16), 0);
        EXPECT_EQ(std::memcmp(row + 16, right.data() + y * 16, 4), 0);
    }
    // The record describes the page as tiles even though the data came under the strip tags: no
    // rows per strip, and 20 / 16 rounded up to 2 tiles across.
    EXPECT_EQ(loaded.info.layout, 2);
    EXPECT_EQ(loaded.info.rowsPerStrip, 0u);
    EXPECT_EQ(loaded.info.tilesAcross, 2u);
    freeInfo(loaded.info);
}

TEST(TiffDirectory, InfoRecordHoldsStringsAndOtherTags)
{
    Page page = grayPage(2, 1, pixelsOf(2));
    Entry description = asciiEntry(270, "scan", false); // no terminator stored
    page = withEntry(page, description);
    page = withEntry(page, asciiEntry(305, "tool"));
    page = withEntry(page, asciiEntry(306, "2024:02:29 13:45:00"));
    page = withEntry(page, shortEntry(40000, {1, 2, 3}));
    // withEntry would replace the first 40000, so this one is appended directly. Equal
    // neighbouring tags are accepted, unlike descending ones.
    page.entries.push_back(shortEntry(40000, {9})); // repeated: kept as another tag
    Loaded loaded;
    load(buildTiff({page}), &loaded, ytlfKeepOtherTags, true);
    ASSERT_EQ(loaded.result, 0);
    const YTiffInfo& info = loaded.info;
    // The comparison reads up to a terminator, so the loader has to add the one that the file does
    // not store.
    EXPECT_STREQ(info.imageDescription, "scan");
    // The count is 1 for a text of four characters, so it does not count characters.
    EXPECT_EQ(info.imageDescriptionCount, 1);
    EXPECT_STREQ(info.software, "tool");
    EXPECT_STREQ(info.dateTime, "2024:02:29 13:45:00");
    // Values for what the page does not have: -1 for the page number and the extra sample type,
    // and type 7 (UNDEFINED in TIFF) for the colour map. 0xFFFFFFFF is TIFF's default for
    // RowsPerStrip, one strip for the whole image.
    EXPECT_EQ(info.pageNumber, -1);
    EXPECT_EQ(info.rowsPerStrip, 0xFFFFFFFFu);
    EXPECT_EQ(info.colorMap.type, 7);
    EXPECT_EQ(info.samplesPerPixel, 1);
    EXPECT_EQ(info.samples[0].bitsPerSample, 8);
    EXPECT_EQ(info.samples[0].extraSampleType, -1);
    ASSERT_EQ(info.otherTagCount, 2);
    EXPECT_EQ(info.otherTags[0].tag, 40000);
    EXPECT_EQ(info.otherTags[0].value.count, 3);
    EXPECT_EQ(static_cast<const uint16_t*>(info.otherTags[0].value.values)[2], 3);
    EXPECT_EQ(static_cast<const uint16_t*>(info.otherTags[1].value.values)[0], 9);
    freeInfo(loaded.info);

    // Without the flag the other tags are skipped; without a record the DateTime is not checked.
    Loaded plain;
    load(buildTiff({page}), &plain, 0, true);
    ASSERT_EQ(plain.result, 0);
    EXPECT_EQ(plain.info.otherTagCount, 0);
    EXPECT_EQ(plain.info.otherTags, nullptr);
    freeInfo(plain.info);
    // Same length as a valid date, but with dashes where TIFF wants colons, so the separators
    // alone make it wrong.
    const Page badDate = withEntry(page, asciiEntry(306, "2024-02-29 13:45:00"));
    Loaded bad, unchecked;
    load(buildTiff({badDate}), &bad, 0, true);
    EXPECT_EQ(bad.result, Y_ERROR_FORMAT);
    // A failed load leaves no samples block in the record, so freeInfo is not called for it.
    EXPECT_EQ(bad.info.samples, nullptr);
    load(buildTiff({badDate}), &unchecked);
    EXPECT_EQ(unchecked.result, 0);
}

TEST(TiffDirectory, CyclicDirectoryChainEndsAfterEachPageOnce)
{
    Page first = grayPage(2, 1, {1, 2}), second = grayPage(3, 1, {3, 4, 5});
    second.nextPage = 0; // back to the first directory
    const std::vector<uint8_t> bytes = buildTiff({first, second});
    HYImageFormat tiff = nullptr;
    ASSERT_EQ(YImageFormatGetTiff(&tiff), 0);
    HYImageFile file = nullptr;
    ASSERT_EQ(YImageFormatOpenFileFromMemory(tiff, bytes.data(), bytes.size(), &file), 0);
    int pages = 0;
    // The limit ends the test even if the reader follows the cycle; it would then count 5 pages
    // instead of hanging. A null image with result 0 marks the end of the file.
    for (int i = 0; i < 5; ++i) {
        HYImage image = nullptr;
        ASSERT_EQ(YImageFileReadImage(file, &image), 0);
        if (image == nullptr) break;
        ++pages;
        YObjectFree(image);
    }
    EXPECT_EQ(pages, 2);
    YObjectFree(file);
}

// LZW codes written most significant bit first with the reader's widths.
std::vector<uint8_t> lzwCodes(const std::vector<uint32_t>& codes)
{
    std::vector<uint8_t> out;
    uint64_t buffer = 0;
    // 256 is the clear code and 257 the end code, so 258 is the first free entry. count is the
    // number of bits in buffer not yet written, at most 7 between codes.
    int count = 0, width = 9, next = 258;
    bool first = true;
    for (uint32_t code : codes) {
        buffer = buffer << width | code;
        count += width;
        while (count >= 8) out.push_back(static_cast<uint8_t>(buffer >> (count -= 8)));
        // The clear code itself has been written with the old width; the reset applies from the
        // next code on.
        if (code == 256) {
            width = 9, next = 258, first = true;
        } else if (first) {
            // The first code after a clear adds no entry, because an entry is made from the
            // previous code and the current one.
            first = false;
        } else if (next < 4096) {
            ++next;
            // TIFF widens one code early: at 511 rather than 512, and likewise at 1023 and 2047.
            // The width therefore ends at 12 bits.
            if (next == 511 || next == 1023 || next == 2047) ++width;
        }
    }
    // The remaining bits move to the top of the last byte and zeros fill the rest: 3 bits are
    // shifted up by 5.
    if (count > 0) out.push_back(static_cast<uint8_t>(buffer << (8 - count)));
    return out;
}

TEST(TiffDirectory, NeverClearingLzwStripStopsAtAFullTable)
{
    // Code 1 over and over: each adds an entry; 3838 fit after the 258 fixed ones.
    std::vector<uint32_t> codes = {256};
    // The first 1 adds no entry and the next 3838 fill the table up to 4096, so 3839 pixels come
    // out.
    codes.insert(codes.end(), 4000, 1);
    const std::vector<uint8_t> data = lzwCodes(codes);
    Page page = grayPage(4000, 1, data);
    page = withEntry(page, shortEntry(259, {5}));
    Loaded loaded;
    load(buildTiff({page}), &loaded);
    ASSERT_EQ(loaded.result, 0);
    const YByte* row = y::images::rowOf(loaded.fields(), 0, 0);
    EXPECT_EQ(std::count(row, row + 3839, 1), 3839);
    // The codes after the full table give no pixels. The load still succeeds and the last 161
    // pixels are zero.
    EXPECT_EQ(std::count(row + 3839, row + 4000, 0), 4000 - 3839);
}

TEST(TiffDirectory, ShortPackBitsStripAfterAFullOneLeavesZeros)
{
    // A PackBits header n from 0 to 127 is followed by n + 1 literal bytes, so 7 gives a full row
    // of 8 and 2 gives three pixels. The other five must be zero, not the 4 to 8 that the first
    // strip would leave in a reused buffer.
    const std::vector<uint8_t> full = {7, 1, 2, 3, 4, 5, 6, 7, 8}, shortStrip = {2, 9, 9, 9};
    Page page = grayPage(8, 2, {});
    page.units = {full, shortStrip};
    page = withEntry(page, shortEntry(259, {32773}));
    page = withEntry(page, shortEntry(278, {1}));
    // Byte counts are those of the packed data, header included: 1 + 8 and 1 + 3.
    page = withEntry(page, longEntry(279, {9, 4}));
    Loaded loaded;
    load(buildTiff({page}), &loaded);
    ASSERT_EQ(loaded.result, 0);
    const uint8_t expected[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 0, 0, 0, 0, 0}};
    for (uint32_t y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(y::images::rowOf(loaded.fields(), 0, y), expected[y], 8), 0);
}

} // namespace
