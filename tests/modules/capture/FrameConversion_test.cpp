// The capturer's own processing of a grabber's frame.
#include "modules/capture/FrameConversion.h"

#include "images/YImageInternal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace capture;

namespace {

struct FrameDeleter {
    void operator()(IFrameImageData* frame) const { discardFrame(frame); }
};
using FrameHolder = std::unique_ptr<IFrameImageData, FrameDeleter>;

// A transient frame over pixels, as a grabber builds it.
struct GrabbedFrame {
    GrabbedFrame(uint16_t width, uint16_t height, bool bottomUp, std::vector<uint8_t> data)
        : pixels(std::move(data))
    {
        plane.width = width;
        plane.height = height;
        plane.stride = static_cast<uint16_t>((width * 3 + 3) & ~3);
        plane.padding = static_cast<uint16_t>(plane.stride - width * 3);
        plane.bitCount = 24;
        plane.one = 1;
        plane.planes = 1;
        plane.bottomUp = bottomUp;
        plane.imageSize = uint32_t{plane.stride} * height;
        plane.xPelsPerMeter = 3937; // 100 dots per inch
        plane.yPelsPerMeter = 7874;
        frame.SetTimestamp(77);
        frame.SetTimestampFrequency(1000);
        frame.SetSource(3);
        frame.SetData(pixels.data());
        frame.SetDataSize(static_cast<int32_t>(pixels.size()));
        frame.SetPlaneCount(1);
        frame.SetPlaneFormat(&plane, 0);
    }

    std::vector<uint8_t> pixels;
    FramePlaneFormat plane{};
    FrameImageData frame;
};

FrameHolder convert(GrabbedFrame& grabbed, bool* failed)
{
    FrameHolder destination(grabbed.frame.NewFrame());
    *failed = convertGrabbedFrame(destination.get(), &grabbed.frame);
    return destination;
}

} // namespace

// Bottom-up BGR rows with padding become top-down RGB rows, with an image over them
// whose resolution is in dots per inch.
TEST(FrameConversion, BottomUpBgrBecomesTopDownRgb)
{
    // 2 × 2 pixels, stride 8 (2 bytes of padding). Stored bottom row first.
    GrabbedFrame grabbed(2, 2, true, {
        /* bottom row */ 1, 2, 3, 4, 5, 6, 0xEE, 0xEF,
        /* top row */ 10, 20, 30, 40, 50, 60, 0xFE, 0xFF,
    });
    bool failed = true;
    FrameHolder converted = convert(grabbed, &failed);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(converted->GetOwnsData());
    EXPECT_NE(converted->GetData(), grabbed.pixels.data());
    EXPECT_EQ(converted->GetTimestamp(), 77);
    EXPECT_EQ(converted->GetSource(), 3);
    EXPECT_EQ(converted->GetDataSize(), 16);

    const uint8_t* rows = converted->GetData();
    const uint8_t expectedRows[] = {30, 20, 10, 60, 50, 40, 0xFE, 0xFF, 3, 2, 1, 6, 5, 4, 0xEE, 0xEF};
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 16), std::vector<uint8_t>(std::begin(expectedRows), std::end(expectedRows)));

    HYImage image = converted->GetImage();
    ASSERT_NE(image, nullptr);
    const YImage* instance = y::images::imageOf(image);
    EXPECT_EQ(instance->pixelFormat, ypfRgb);
    EXPECT_EQ(instance->width, 2u);
    EXPECT_EQ(instance->height, 2u);
    EXPECT_EQ(instance->stride, 8u);
    EXPECT_EQ(instance->planes[0], converted->GetData());
    EXPECT_FALSE(instance->ownsPixels);
    EXPECT_NEAR(instance->horzResolution, 100.0f, 0.01f);
    EXPECT_NEAR(instance->vertResolution, 200.0f, 0.01f);
}

TEST(FrameConversion, TopDownRowsKeepTheirOrder)
{
    GrabbedFrame grabbed(1, 2, false, {1, 2, 3, 9, 4, 5, 6, 9});
    bool failed = true;
    FrameHolder converted = convert(grabbed, &failed);
    ASSERT_FALSE(failed);
    const uint8_t* rows = converted->GetData();
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 8), (std::vector<uint8_t>{3, 2, 1, 9, 6, 5, 4, 9}));
}

// Data that is not one plane of height × stride bytes is copied unchanged, never past
// the new buffer of width × height × 4 bytes (AddressSanitizer watches the copy).
TEST(FrameConversion, MismatchedFramesAreCopiedWithinTheBuffer)
{
    struct Case {
        const char* name;
        std::size_t dataSize;
        int planeCount;
        int32_t expectedSize;
    };
    // 2 × 2 pixels: rows of 8 bytes (16 in all), a 16-byte buffer.
    const Case cases[] = {
        {"larger than the buffer", 4096, 1, 16},
        {"shorter than the rows", 12, 1, 12},
        {"two planes", 16, 2, 16},
        {"two planes, oversized", 100, 2, 16},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<uint8_t> data(entry.dataSize);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
        GrabbedFrame grabbed(2, 2, true, data);
        grabbed.frame.SetPlaneCount(entry.planeCount);
        bool failed = true;
        FrameHolder converted = convert(grabbed, &failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(converted->GetImage(), nullptr);
        EXPECT_EQ(converted->GetDataSize(), entry.expectedSize);
        const uint8_t* copied = converted->GetData();
        EXPECT_EQ(std::vector<uint8_t>(copied, copied + entry.expectedSize),
                  std::vector<uint8_t>(data.begin(), data.begin() + entry.expectedSize));
    }
}

// A descriptor whose stride is wider than the buffer's rows cannot be converted in place:
// its bytes are copied as far as the buffer holds them.
TEST(FrameConversion, StrideWiderThanTheBuffer)
{
    GrabbedFrame grabbed(1, 2, false, std::vector<uint8_t>(64, 7));
    grabbed.plane.stride = 32; // 2 rows of 32 bytes against a buffer of 1 × 2 × 4 bytes
    grabbed.frame.SetPlaneFormat(&grabbed.plane, 0);
    bool failed = true;
    FrameHolder converted = convert(grabbed, &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(converted->GetDataSize(), 8);
    EXPECT_EQ(converted->GetImage(), nullptr);
}

TEST(FrameConversion, FramesThatCannotBeImagesFail)
{
    // No pixels at all, and a stride narrower than the pixels of a row.
    GrabbedFrame empty(0, 0, true, {});
    bool failed = false;
    FrameHolder none = convert(empty, &failed);
    EXPECT_TRUE(failed);

    GrabbedFrame narrow(4, 1, true, std::vector<uint8_t>(8, 1));
    narrow.plane.stride = 8; // 4 pixels need 12 bytes
    narrow.frame.SetPlaneFormat(&narrow.plane, 0);
    FrameHolder refused = convert(narrow, &failed);
    EXPECT_TRUE(failed);

    EXPECT_TRUE(convertGrabbedFrame(nullptr, &narrow.frame));
}
