// Media types own their format blocks; bitmaps' row and image sizes.
#include "platform/media/media_type.h"
#include "support/media_test_source.h"

#include <gtest/gtest.h>

using namespace media;


TEST(MediaType, CopiesOwnTheirFormatBlocks)
{
    CMediaType original = ytest::rgbVideoType(4, 2, 24);
    CMediaType copy = original;
    // The pointers must differ before the next write, which would otherwise change the original
    // too.
    ASSERT_NE(copy.pbFormat, original.pbFormat);
    EXPECT_TRUE(copy == original);
    // One changed bit in the block makes the types unequal, so the comparison reads the format
    // bytes as well as the fields.
    copy.pbFormat[0] ^= 1;
    EXPECT_FALSE(copy == original);

    AM_MEDIA_TYPE* handedOut = CreateMediaType(&original);
    ASSERT_NE(handedOut, nullptr);
    EXPECT_TRUE(*handedOut == original);
    EXPECT_NE(handedOut->pbFormat, original.pbFormat);
    DeleteMediaType(handedOut);

    copy = CMediaType();
    EXPECT_EQ(copy.pbFormat, nullptr);
    EXPECT_EQ(copy.cbFormat, 0u);
}

TEST(MediaType, PartialTypesMatchOnTheFieldsTheyGive)
{
    CMediaType type = ytest::rgbVideoType(4, 2, 24);
    // All fields are null, and a null field matches anything.
    AM_MEDIA_TYPE partial{};
    EXPECT_TRUE(type.MatchesPartial(partial));
    partial.majortype = MEDIATYPE_Video;
    EXPECT_TRUE(type.MatchesPartial(partial));
    partial.subtype = MEDIASUBTYPE_RGB32;
    EXPECT_FALSE(type.MatchesPartial(partial));
    // Cleared again so that the next mismatch can come only from the format type.
    partial.subtype = GUID_NULL;
    partial.formattype = FORMAT_VideoInfo2;
    EXPECT_FALSE(type.MatchesPartial(partial));
    EXPECT_FALSE(CMediaType::IsFullySpecified(partial));
    EXPECT_TRUE(CMediaType::IsFullySpecified(type));
}

TEST(MediaType, BitmapRowsAreWholeWords)
{
    struct Case {
        int width, height, bitCount;
        int64_t stride, imageSize;
    };
    // The sign of a size is ignored, and rows are rounded up to 32 bits: 5 pixels of 24 bits are
    // 120 bits, rounded to 128, or 16 bytes.
    for (const Case& c : {Case{1, 1, 24, 4, 4}, Case{2, 3, 24, 8, 24}, Case{3, -3, 24, 12, 36}, Case{5, 2, 24, 16, 32},
                          Case{-5, 2, 24, 16, 32}, Case{5, 2, 32, 20, 40}, Case{0, 7, 24, 0, 0}}) {
        BITMAPINFOHEADER header{};
        header.biWidth = c.width;
        header.biHeight = c.height;
        header.biBitCount = static_cast<uint16_t>(c.bitCount);
        EXPECT_EQ(bitmapStride(header), c.stride) << c.width << "x" << c.height;
        EXPECT_EQ(bitmapImageSize(header), c.imageSize) << c.width << "x" << c.height;
    }
    // A size beyond 64 bits saturates instead of wrapping round.
    BITMAPINFOHEADER huge{};
    // Both sides are 2^31 in magnitude. At 65535 bits the image needs about 2^75 bytes; at 8 bits
    // it is 2^31 times 2^31, which fits.
    huge.biWidth = INT32_MIN;
    huge.biHeight = INT32_MIN;
    huge.biBitCount = 65535;
    EXPECT_EQ(bitmapImageSize(huge), INT64_MAX);
    huge.biBitCount = 8;
    EXPECT_EQ(bitmapImageSize(huge), int64_t{1} << 62);
}
