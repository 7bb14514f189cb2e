/*
 * Feeds IHead files built in memory to the loader and compares the image, the info record and the
 * result code with known values. The tests change the texts of a HeaderFields, fileBytesOf joins
 * header and pixel data, and load passes the bytes on and checks that a failed load leaves the
 * output handle alone. A test that asks for the info record frees its texts with freeTexts once it
 * has compared them.
 */
#include "images/formats/ihead/YIHead.h"

#include "core/YMemory.h"
#include "images/images.h"
#include "images/formats/ihead/ihead_fixtures.h"
#include "support/error_assertions.h"

#include <string>

using namespace ytest;
using namespace ytest::ihead;

namespace {

// Only compared, never dereferenced. As it is not null, a loader that cleared the output on
// failure would be noticed too.
HYImage const untouched = reinterpret_cast<HYImage>(0x1234);

// The returned Image holds the new handle; a failure gives an empty one, which the refusal tests
// check with EXPECT_FALSE. A caller that passes pInfo has to free the texts in it.
Image load(const std::vector<YByte>& bytes, YResult* pResult, YIHeadInfo* pInfo = nullptr)
{
    HYImage image = untouched;
    *pResult = YIHeadLoadImageFromMemoryEx(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, pInfo, &image);
    if (*pResult < 0) {
        EXPECT_EQ(image, untouched);
        return nullptr;
    }
    return Image(image);
}

// 4 × 3 pixels of 8 bits, row by row.
std::vector<YByte> pixels4x3()
{
    std::vector<YByte> pixels(12);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<YByte>(i * 20 + 5);
    return pixels;
}

TEST(IHeadRead, UncompressedEightBitPixels)
{
    HeaderFields fields;
    fields.identifier = "f0001_01.pct";
    fields.creationDate = "Tue Jan  5 10:13:52 1993";
    fields.parent = "SD4";
    fields.parentX = "12";
    YResult result = -99;
    YIHeadInfo info{};
    const Image image = load(fileBytesOf(fields, pixels4x3()), &result, &info);
    ASSERT_EQ(result, 0);
    const YImage& f = fieldsOf(image);
    EXPECT_EQ(f.pixelFormat, ypfGrayscale);
    EXPECT_EQ(f.width, 4u);
    EXPECT_EQ(f.height, 3u);
    EXPECT_EQ(f.horzResolution, 500);
    EXPECT_EQ(f.vertResolution, 500);
    for (YUInt32 y = 0; y < 3; ++y) {
        for (YUInt32 x = 0; x < 4; ++x) EXPECT_EQ(rowBytes(image, y)[x], pixels4x3()[y * 4 + x]);
    }
    EXPECT_EQ(info.headerLength, 288);
    EXPECT_STREQ(info.identifier, "f0001_01.pct");
    EXPECT_STREQ(info.creationDate, "Tue Jan  5 10:13:52 1993");
    EXPECT_STREQ(info.parent, "SD4");
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.density, 500);
    EXPECT_EQ(info.alignment, 8);
    EXPECT_EQ(info.whitePixelValue, 255);
    EXPECT_EQ(info.parentX, 12);
    // parentY was left empty and reads as 0, while the text of parentX became a number.
    EXPECT_EQ(info.parentY, 0);
    freeTexts(info);
}

TEST(IHeadRead, DepthsAlignmentsAndTheSignedFlag)
{
    struct Case {
        const char* name;
        const char *depth, *width, *alignment, *signedFlag;
        YPixelFormat format;
        // Width times depth, rounded up to the alignment in bits: 20 pixels of 1 bit take 32 bits
        // (4 bytes) at alignment 16 but 24 bits (3 bytes) at alignment 8, and 5 pixels of 2 bits
        // take 10 bits, rounded up to 32.
        YUInt32 rowBytes;
    } cases[] = {
        {"1 bit, alignment 16", "1", "20", "16", "0", ypfMonochrome, 4},
        {"1 bit", "1", "20", "8", "0", ypfMonochrome, 3},
        {"2 bits, alignment 32", "2", "5", "32", "0", 0x101001, 4},
        {"4 bits", "4", "5", "8", "0", 0x201001, 3},
        {"8 bits signed", "8", "5", "8", "1", 0x311001, 5},
        {"alignment absent: 8", "8", "5", "", "0", ypfGrayscale, 5},
    };
    for (const Case& c : cases) {
        HeaderFields fields;
        fields.depth = c.depth;
        fields.width = c.width;
        fields.height = "2";
        fields.alignment = c.alignment;
        fields.signedFlag = c.signedFlag;
        std::vector<YByte> data(2 * c.rowBytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<YByte>(0x5A + 3 * i);
        YResult result = -99;
        const Image image = load(fileBytesOf(fields, data), &result);
        ASSERT_EQ(result, 0) << c.name;
        EXPECT_EQ(fieldsOf(image).pixelFormat, c.format) << c.name;
        EXPECT_EQ(fieldsOf(image).stride, c.rowBytes) << c.name;
        for (YUInt32 y = 0; y < 2; ++y) {
            // Whole rows are compared, padding bits included, so the loader has to keep the file's
            // bytes as they are. In the first case the last 12 of a row's 32 bits lie beyond the
            // width.
            EXPECT_TRUE(std::equal(data.begin() + y * c.rowBytes, data.begin() + (y + 1) * c.rowBytes,
                                   rowBytes(image, y)))
                << c.name;
        }
    }
}

TEST(IHeadRead, SignedSamplesBelowEightBitsHaveNoPixelFormat)
{
    // Signed channels need 8 bits at least: the image cannot be made (-10).
    HeaderFields fields;
    fields.depth = "1";
    fields.signedFlag = "1";
    YResult result = 0;
    // Four 1-bit pixels fit in one byte at alignment 8, so three bytes are the full data and the
    // failure cannot come from a short stream.
    EXPECT_FALSE(load(fileBytesOf(fields, std::vector<YByte>(3)), &result));
    EXPECT_EQ(result, -10);
}

TEST(IHeadRead, NumbersAndAbsentFields)
{
    HeaderFields fields;
    fields.width = "  4";  // leading blanks
    fields.height = "3rd"; // what follows the digits does not count
    // An empty density reads as 0, no resolution, while an empty white pixel or unit size takes a
    // default, 255 or 8.
    fields.density = "";
    fields.whitePixel = "";
    fields.unitSize = "";
    fields.significantBit = std::string(1, '\0');
    fields.compression = "+0";
    YResult result = -99;
    YIHeadInfo info{};
    const Image image = load(fileBytesOf(fields, pixels4x3()), &result, &info);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(fieldsOf(image).width, 4u);
    EXPECT_EQ(fieldsOf(image).height, 3u);
    EXPECT_EQ(fieldsOf(image).horzResolution, 0);
    EXPECT_EQ(info.whitePixelValue, 255);
    EXPECT_EQ(info.unitSize, 8);
    EXPECT_EQ(info.significantBitFlag, 0);
    // An absent identifier arrives as an empty string, not as a null pointer: this line reads its
    // first character.
    EXPECT_EQ(info.identifier[0], 0);
    freeTexts(info);
}

// The codes tell the kinds of refusal apart: -13 for a wrong header length or a text that is no
// valid number or flag, -6 for a value that is readable but unsupported, -12 for a width of 0.
TEST(IHeadRead, HeadersItRefuses)
{
    struct Case {
        const char* name;
        // Each pair is a field, as a pointer to member, and its new text. It is a list because
        // some refusals need two fields together: compression 6 and depth 4 are each accepted
        // without the other.
        std::vector<std::pair<Text HeaderFields::*, const char*>> changes;
        YResult code;
    } cases[] = {
        {"header length 296", {{&HeaderFields::headerLength, "296"}}, -13},
        {"header length absent", {{&HeaderFields::headerLength, ""}}, -13},
        {"width absent", {{&HeaderFields::width, ""}}, -13},
        {"depth not a number", {{&HeaderFields::depth, "eight"}}, -13},
        {"negative density", {{&HeaderFields::density, "-72"}}, -13},
        {"a sign alone", {{&HeaderFields::alignment, "-"}}, -13},
        {"flag 2", {{&HeaderFields::byteOrder, "2"}}, -13},
        {"flag blank", {{&HeaderFields::signedFlag, " "}}, -13},
        {"depth 3", {{&HeaderFields::depth, "3"}}, -6},
        {"depth 16", {{&HeaderFields::depth, "16"}}, -6},
        {"compression 5", {{&HeaderFields::compression, "5"}}, -6},
        {"alignment 0", {{&HeaderFields::alignment, "0"}}, -6},
        {"alignment 12", {{&HeaderFields::alignment, "12"}}, -6},
        {"unit size 16", {{&HeaderFields::unitSize, "16"}}, -6},
        {"significant bit 1", {{&HeaderFields::significantBit, "1"}}, -6},
        {"column major", {{&HeaderFields::rowColumnMajor, "1"}}, -6},
        {"top-to-bottom 1", {{&HeaderFields::topToBottom, "1"}}, -6},
        {"left-to-right 1", {{&HeaderFields::leftToRight, "1"}}, -6},
        {"compressed 4 bits", {{&HeaderFields::compression, "6"}, {&HeaderFields::depth, "4"}}, -6},
        {"compressed alignment 16", {{&HeaderFields::compression, "6"}, {&HeaderFields::alignment, "16"}}, -6},
        {"width 0", {{&HeaderFields::width, "0"}}, -12},
    };
    for (const Case& c : cases) {
        HeaderFields fields;
        for (const auto& [field, value] : c.changes) fields.*field = value;
        YResult result = 0;
        // Depth 16 would need 24 bytes and only 12 follow the header, yet the code is -6 and not
        // -15: the header is judged before the pixels are read.
        EXPECT_FALSE(load(fileBytesOf(fields, pixels4x3()), &result)) << c.name;
        EXPECT_EQ(result, c.code) << c.name;
    }
}

TEST(IHeadRead, StreamsEndingEarly)
{
    const std::vector<YByte> whole = fileBytesOf(HeaderFields{}, pixels4x3());
    const std::vector<YByte> compressed = compressedFile(pixels4x3(), 4, 3, 4);
    for (const auto& [bytes, keep] : {std::pair{&whole, size_t{0}}, std::pair{&whole, size_t{100}},
                                      std::pair{&whole, size_t{295}}, std::pair{&whole, whole.size() - 1},
                                      std::pair{&compressed, compressed.size() - 1}}) {
        const std::vector<YByte> cut(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(keep));
        HYImage image = untouched;
        // data() of an empty vector may be null, and a null buffer is an error of its own, so the
        // empty stream is passed as a valid pointer with length 0.
        const YByte none = 0;
        EXPECT_EQ(YIHeadLoadImageFromMemory(cut.empty() ? &none : cut.data(), static_cast<YSizeType>(keep), &image),
                  -15)
            << keep;
        EXPECT_TRUE(hasError(-15, L"Unexpected end of stream")) << keep;
        EXPECT_EQ(image, untouched);
    }
}

TEST(IHeadRead, CompressedFiles)
{
    // Worked by hand: 2 × 2 pixels 130 131 / 129 133 with predictor 4 differ from their
    // predictions 128, 130 (left), 130 (above) and 129 + 131 - 130 by 2, 1, -1 and 3:
    // categories 2, 1, 1, 2. The table gives category 1 the code 0 and category 2 the
    // code 1; then 1 10 (2), 0 1 (1), 0 0 (-1), 1 11 (3) make 11001001 11, padded.
    const std::vector<YByte> data = {12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 0xC9, 0xC0};
    HeaderFields fields;
    fields.width = "2";
    fields.height = "2";
    fields.compression = "6";
    // The length byte, 10 counts, 2 symbols, the predictor and 2 bytes of codes make 16. The
    // length byte, 12, covers the counts and symbols only.
    fields.compressedLength = "16";
    YResult result = -99;
    YIHeadInfo info{};
    const Image image = load(fileBytesOf(fields, data), &result, &info);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rowBytes(image, 0)[0], 130);
    EXPECT_EQ(rowBytes(image, 0)[1], 131);
    EXPECT_EQ(rowBytes(image, 1)[0], 129);
    EXPECT_EQ(rowBytes(image, 1)[1], 133);
    EXPECT_EQ(info.compression, 6);
    EXPECT_EQ(info.compressedLength, 16);
    freeTexts(info);

    // Predictors 1 and 7 of the test compressor; 8 is refused.
    std::vector<YByte> pixels(31 * 9);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<YByte>(i * i % 251);
    for (int predictor : {1, 7}) {
        const Image decoded = load(compressedFile(pixels, 31, 9, predictor), &result);
        ASSERT_EQ(result, 0) << predictor;
        for (YUInt32 y = 0; y < 9; ++y) {
            EXPECT_TRUE(std::equal(pixels.begin() + y * 31, pixels.begin() + y * 31 + 31, rowBytes(decoded, y)));
        }
    }
    std::vector<YByte> eight = compressedFile(pixels, 31, 9, 1);
    // The predictor follows the table: 296 header bytes, the length byte, 10 counts and then the
    // symbols, whose number is the length byte minus 10.
    eight[296 + 1 + 10 + (eight[296] - size_t{10})] = 8;
    EXPECT_FALSE(load(eight, &result));
    EXPECT_TRUE(hasError(-10, L"Invalid argument"));
    // The data ends inside the compressed length: decoding stops there.
    std::vector<YByte> shortData = compressedFile(pixels, 31, 9, 1);
    const size_t length = shortData.size() - 296;
    const std::string fewer = std::to_string(length - 3);
    // The field is cleared first, since a shorter number would leave digits behind: 997 written
    // over 1000 would read 9970.
    std::fill(shortData.begin() + 154, shortData.begin() + 162, 0);
    std::copy(fewer.begin(), fewer.end(), shortData.begin() + 154);
    // Only the declared length shrinks by 3; the bytes are still in the stream. So the failure is
    // -13 and not the -15 of a stream that ends.
    EXPECT_FALSE(load(shortData, &result));
    EXPECT_TRUE(hasError(-13, L"Argument is of invalid format"));
}

} // namespace
