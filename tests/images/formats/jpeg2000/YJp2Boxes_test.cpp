/*
 * Exercises the JP2 box code on its own and then through the image loader. Headers are built in
 * memory, composed around a codestream and parsed back, and the bytes are patched to reach unusual
 * and damaged box lengths. The palette tests share a fixture that keeps one encoded codestream and
 * its parsed header. A test changes a header, composes a new file from the two and loads it, so
 * the outcome depends on the boxes alone.
 */
#include "images/formats/jpeg2000/YJp2Boxes.h"

#include "images/formats/jpeg2000/YJp2Resolution.h"
#include "images/formats/jpeg2000/jpeg2000_fixtures.h"

#include "core/YErrors.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <limits>

namespace {

namespace jp2 = y::images::jp2;
using namespace ytest::jpeg2000;
using ytest::fieldsOf;
using ytest::Image;

TEST(YJp2Resolution, UsualResolutionsAreWrittenAsTheirFractionsAndReadBackExactly)
{
    // A resolution is numerator / denominator × 10^exponent dots per metre. An inch is 0.0254 m,
    // so 72 dpi is 72 × 5000 / 127 = 360000 / 127, or 36 / 127 × 10^4. These fractions are exact,
    // which is why the way back can be compared with EXPECT_EQ.
    const struct {
        float dpi;
        uint16_t numerator, denominator;
        int8_t exponent;
    } cases[] = {{72, 36, 127, 4}, {96, 48, 127, 4}, {300, 15, 127, 5}, {500, 25, 127, 5}, {1000, 50, 127, 5}};
    for (const auto& c : cases) {
        const auto box = jp2::resolutionBoxFor(c.dpi, c.dpi);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->horzNumerator, c.numerator) << c.dpi;
        EXPECT_EQ(box->horzDenominator, c.denominator) << c.dpi;
        EXPECT_EQ(box->horzExponent, c.exponent) << c.dpi;
        EXPECT_EQ(*box, (jp2::ResolutionBox{c.numerator, c.denominator, c.numerator, c.denominator, c.exponent,
                                            c.exponent}));
        EXPECT_EQ(jp2::resolutionOf(c.numerator, c.denominator, c.exponent), c.dpi);
    }
    // Axes apart; extreme but finite values still end in a fraction.
    const auto box = jp2::resolutionBoxFor(72, 500);
    EXPECT_EQ(box->horzNumerator, 36);
    EXPECT_EQ(box->vertNumerator, 25);
    // The read-back is compared as a quotient, because one absolute tolerance could not serve both
    // 1e30 and 1e-20.
    for (float r : {1e30f, 1e-20f, 123.456f}) {
        const auto extreme = jp2::resolutionBoxFor(r, r);
        ASSERT_TRUE(extreme.has_value()) << r;
        const float back = jp2::resolutionOf(extreme->horzNumerator, extreme->horzDenominator, extreme->horzExponent);
        EXPECT_NEAR(back / r, 1.0, 1e-4) << r;
    }
    // The largest and smallest floats still end the searches.
    EXPECT_TRUE(jp2::resolutionBoxFor(std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()));
    // A zero denominator reads as resolution 0 and not as infinity.
    EXPECT_EQ(jp2::resolutionOf(5, 0, 3), 0.0f);
}

TEST(YJp2Boxes, WhatIsComposedParsesBackAndLengthsZeroAndOneAreHonoured)
{
    jp2::Header header;
    header.width = 3;
    header.height = 2;
    // The depths and signs differ, so a single depth for the whole image could not bring both
    // components back.
    header.components = {{8, false}, {12, true}};
    header.enumeratedColourSpace = jp2::enumeratedGreyscale;
    header.channelDefinitions = std::vector<jp2::ChannelDefinition>{{0, 0, 1}, {1, 1, 0}};
    // All twelve numbers differ, so swapped axes or a capture box taken for the display box would
    // show. The -5 checks that exponents are read as signed.
    header.captureResolution = jp2::ResolutionBox{1, 2, 3, 4, -5, 6};
    header.displayResolution = jp2::ResolutionBox{7, 8, 9, 10, 11, 12};
    const Bytes codestream = {0xFF, 0x4F, 0xFF, 0x51, 1, 2, 3};
    const Bytes file = composed(header, codestream);
    const jp2::File back = parsed(file);
    EXPECT_EQ(back.header.width, 3u);
    EXPECT_EQ(back.header.components, header.components);
    EXPECT_EQ(back.header.enumeratedColourSpace, jp2::enumeratedGreyscale);
    EXPECT_EQ(back.header.channelDefinitions->size(), 2u);
    EXPECT_EQ(back.header.captureResolution, header.captureResolution);
    EXPECT_EQ(back.header.displayResolution, header.displayResolution);
    EXPECT_EQ(Bytes(back.codestream, back.codestream + back.codestreamSize), codestream);

    // The codestream box with length 0 (to the end), then with a 64-bit length.
    const size_t boxAt = file.size() - codestream.size() - 8;
    Bytes toEnd = file;
    // boxAt is where the last box begins: 4 length bytes and 4 type bytes stand before the 7
    // codestream bytes.
    toEnd[boxAt] = toEnd[boxAt + 1] = toEnd[boxAt + 2] = toEnd[boxAt + 3] = 0;
    EXPECT_EQ(parsed(toEnd).codestreamSize, codestream.size());
    Bytes wide(file.begin(), file.begin() + static_cast<ptrdiff_t>(boxAt));
    // A length of 1 puts the real length into the 8 bytes after the type. It counts the 16 header
    // bytes too, here 16 + 7 = 23.
    const Bytes longHeader = {0, 0, 0, 1, 'j', 'p', '2', 'c', 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(16 + codestream.size())};
    wide.insert(wide.end(), longHeader.begin(), longHeader.end());
    wide.insert(wide.end(), codestream.begin(), codestream.end());
    EXPECT_EQ(parsed(wide).codestreamSize, codestream.size());

    // Damaged: a length past the end, a codestream box without a header box before it.
    Bytes pastEnd = file;
    // The whole box is 8 + 7 = 15 bytes long, so 16 reaches one byte past the end of the file.
    pastEnd[boxAt + 3] = static_cast<uint8_t>(pastEnd[boxAt + 3] + 1);
    jp2::File ignored;
    EXPECT_FALSE(jp2::parse(pastEnd.data(), pastEnd.size(), &ignored));
    Bytes headerless(file.begin(), file.begin() + 32); // signature and file type boxes
    headerless.insert(headerless.end(), file.begin() + static_cast<ptrdiff_t>(boxAt), file.end());
    EXPECT_FALSE(jp2::parse(headerless.data(), headerless.size(), &ignored));
}

// Files composed around a codestream OpenJPEG made, with a palette and its mapping.
class YJp2PaletteFiles : public ::testing::Test {
protected:
    // The grey samples serve as palette indices. Saving them gives a one-component codestream, and
    // header_ starts without a palette, so each test adds just the boxes it needs. sRGB replaces
    // grey because the palette columns are colours.
    void SetUp() override
    {
        indices_ = randomImage(ypfGrayscale, 10, 6, 21);
        const Bytes file = saveEx(indices_.get(), losslessSettings());
        codestream_ = codestreamOf(file);
        header_ = parsed(file).header;
        header_.enumeratedColourSpace = jp2::enumeratedSrgb;
    }

    // Values lie entry by entry, three columns each: entry 0 is 3, 10, 17 and entry 1 is 24, 31,
    // 38. The mask keeps them within 8 bits even when the columns are declared wider.
    static jp2::Palette palette(uint32_t entryCount, uint8_t bits = 8)
    {
        jp2::Palette p;
        p.columns.assign(3, jp2::Depth{bits, false});
        p.entryCount = entryCount;
        for (uint32_t i = 0; i < entryCount * 3; ++i) p.values.push_back((i * 7 + 3) & 0xFF);
        return p;
    }

    // Each triple is component, mapping type, palette column. Type 1 looks the sample up in the
    // palette, so component 0 feeds all three channels.
    static std::vector<jp2::ComponentMapping> identityMapping()
    {
        return {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}};
    }

    YResult loadWith(const jp2::Header& header, Image* loaded) { return load(composed(header, codestream_), loaded); }

    Image indices_;
    Bytes codestream_;
    jp2::Header header_;
};

TEST_F(YJp2PaletteFiles, A256EntryPaletteStaysWithTheImage)
{
    header_.palette = palette(256);
    header_.componentMapping = identityMapping();
    // Red and blue swapped by the channel definitions.
    header_.channelDefinitions = std::vector<jp2::ChannelDefinition>{{0, 0, 3}, {1, 0, 2}, {2, 0, 1}};
    Image loaded;
    ASSERT_EQ(loadWith(header_, &loaded), 0);
    ASSERT_EQ(fieldsOf(loaded).pixelFormat, ypfIndexed8);
    ASSERT_EQ(fieldsOf(loaded).paletteLength, 256u);
    EXPECT_EQ(ytest::pixelsOf(loaded).size(), 60u);
    for (YUInt32 y = 0; y < 6; ++y) {
        // The indices must arrive unchanged; the swap of red and blue may touch the palette only.
        EXPECT_EQ(std::memcmp(ytest::rowBytes(loaded, y), ytest::rowBytes(indices_, y), 10), 0);
    }
    const auto* entries = static_cast<const YByte*>(fieldsOf(loaded).palette);
    const std::vector<uint32_t>& values = header_.palette->values;
    // Channel 0 is associated with colour 3, blue, so loaded entry 0 must be 17, 10, 3 where the
    // file holds 3, 10, 17.
    for (size_t e = 0; e < 256; ++e) {
        EXPECT_EQ(entries[3 * e], values[3 * e + 2]);
        EXPECT_EQ(entries[3 * e + 1], values[3 * e + 1]);
        EXPECT_EQ(entries[3 * e + 2], values[3 * e]);
    }
}

TEST_F(YJp2PaletteFiles, BoxesTheImageCannotHoldAreRefused)
{
    using Change = std::function<void(jp2::Header&)>;
    // Each change spoils one thing in a header that is otherwise that of a one-component image. A
    // channel definition is channel, type, association: with a single channel 0 and a single
    // colour, channel 5 or association 2 points at nothing, and an empty list leaves channel 0
    // undescribed.
    const struct {
        const char* what;
        Change change;
        YResult expected;
    } cases[] = {
        {"16 entries", [](jp2::Header& h) { h.palette = palette(16); }, Y_ERROR_NOT_SUPPORTED},
        {"12-bit columns", [](jp2::Header& h) { h.palette = palette(256, 12); }, Y_ERROR_NOT_SUPPORTED},
        {"palette column 2 first",
         [](jp2::Header& h) {
             // The same swap is accepted when channel definitions express it; as a column order in
             // the mapping it is refused.
             h.palette = palette(256);
             h.componentMapping = std::vector<jp2::ComponentMapping>{{0, 1, 2}, {0, 1, 1}, {0, 1, 0}};
         },
         Y_ERROR_NOT_SUPPORTED},
        {"mapping from component 1",
         [](jp2::Header& h) {
             h.palette = palette(256);
             h.componentMapping = std::vector<jp2::ComponentMapping>{{1, 1, 0}, {0, 1, 1}, {0, 1, 2}};
         },
         Y_ERROR_FAILED},
        {"direct mapping type with a palette",
         [](jp2::Header& h) {
             h.palette = palette(256);
             h.componentMapping = std::vector<jp2::ComponentMapping>{{0, 0, 0}, {0, 1, 1}, {0, 1, 2}};
         },
         Y_ERROR_FAILED},
        {"two mapping entries",
         [](jp2::Header& h) { h.componentMapping = std::vector<jp2::ComponentMapping>{{0, 0, 0}, {0, 0, 0}}; },
         Y_ERROR_NOT_SUPPORTED},
        {"channel beyond the components",
         [](jp2::Header& h) { h.channelDefinitions = std::vector<jp2::ChannelDefinition>{{5, 0, 1}}; },
         Y_ERROR_NOT_SUPPORTED},
        {"association beyond the components",
         [](jp2::Header& h) { h.channelDefinitions = std::vector<jp2::ChannelDefinition>{{0, 0, 2}}; },
         Y_ERROR_NOT_SUPPORTED},
        {"colour without association",
         [](jp2::Header& h) { h.channelDefinitions = std::vector<jp2::ChannelDefinition>{{0, 0, 0}}; },
         Y_ERROR_NOT_SUPPORTED},
        {"premultiplied opacity",
         [](jp2::Header& h) { h.channelDefinitions = std::vector<jp2::ChannelDefinition>{{0, 2, 0}}; },
         Y_ERROR_NOT_SUPPORTED},
        {"channel left unnamed",
         [](jp2::Header& h) { h.channelDefinitions = std::vector<jp2::ChannelDefinition>{}; },
         Y_ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        jp2::Header header = header_;
        c.change(header);
        // This made-up handle is only compared. It shows that a failed load leaves the caller's
        // variable untouched.
        HYImage sentinel = reinterpret_cast<HYImage>(0x99);
        const Bytes bytes = composed(header, codestream_);
        EXPECT_EQ(YJpeg2000LoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &sentinel),
                  c.expected)
            << c.what;
        EXPECT_EQ(sentinel, reinterpret_cast<HYImage>(0x99)) << c.what;
    }
}

} // namespace
