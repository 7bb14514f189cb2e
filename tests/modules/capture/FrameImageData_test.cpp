// Frame data: copies share pixels without owning them twice, plane indexes stay within
// the 16 descriptors, and releasing deletes only frames that own their data.
#include "modules/capture/FrameImageData.h"

#include "core/YMemory.h"

#include <gtest/gtest.h>

using namespace capture;

namespace {

FramePlaneFormat planeOf(uint16_t width, uint16_t height)
{
    FramePlaneFormat plane{};
    plane.width = width;
    plane.height = height;
    plane.stride = static_cast<uint16_t>((width * 3 + 3) & ~3);
    plane.imageSize = uint32_t{plane.stride} * height;
    return plane;
}

} // namespace

TEST(FrameImageData, NewFrameIsEmpty)
{
    FrameImageData source;
    source.SetTimestamp(5);
    IFrameImageData* frame = source.NewFrame();
    EXPECT_EQ(frame->GetTimestamp(), 0);
    EXPECT_EQ(frame->GetTimestampFrequency(), 0);
    EXPECT_EQ(frame->GetSource(), 0);
    EXPECT_EQ(frame->GetData(), nullptr);
    EXPECT_EQ(frame->GetImage(), nullptr);
    EXPECT_EQ(frame->GetDataSize(), 0);
    EXPECT_EQ(frame->GetPlaneCount(), 0);
    EXPECT_FALSE(frame->GetOwnsData());
    EXPECT_EQ(frame->GetPlaneFormat(15)->width, 0);
    frame->Destroy(1);
}

TEST(FrameImageData, PlaneIndexesAreChecked)
{
    FrameImageData frame;
    FramePlaneFormat plane = planeOf(7, 3);
    frame.SetPlaneFormat(&plane, 15);
    EXPECT_EQ(frame.GetPlaneFormat(15)->width, 7);
    for (int outside : {-1, 16, 1000}) {
        frame.SetPlaneFormat(&plane, outside); // ignored
        EXPECT_EQ(frame.GetPlaneFormat(outside), nullptr) << outside;
    }
    frame.SetPlaneFormat(nullptr, 0);
    EXPECT_EQ(frame.GetPlaneFormat(0)->width, 0);
    frame.SetPlaneCount(16);
    EXPECT_EQ(frame.GetPlaneCount(), 16);
    frame.SetPlaneCount(17);
    frame.SetPlaneCount(-1);
    EXPECT_EQ(frame.GetPlaneCount(), 16);
}

// CopyFrom and Clone take every field but the image; the pixels are shared.
TEST(FrameImageData, CopiesShareThePixels)
{
    uint8_t pixels[24] = {};
    FrameImageData source;
    source.SetTimestamp(123);
    source.SetTimestampFrequency(1000);
    source.SetSource(0x700000002);
    source.SetAuxiliary(9);
    source.SetData(pixels);
    source.SetDataSize(24);
    source.SetPlaneCount(1);
    FramePlaneFormat plane = planeOf(2, 3);
    source.SetPlaneFormat(&plane, 0);
    source.SetImage(reinterpret_cast<HYImage>(&plane)); // never followed: not owned

    FrameImageData copy;
    copy.CopyFrom(&source);
    IFrameImageData* clone = source.Clone();
    for (IFrameImageData* frame : {static_cast<IFrameImageData*>(&copy), clone}) {
        EXPECT_EQ(frame->GetTimestamp(), 123);
        EXPECT_EQ(frame->GetTimestampFrequency(), 1000);
        EXPECT_EQ(frame->GetSource(), 0x700000002);
        EXPECT_EQ(frame->GetAuxiliary(), 9);
        EXPECT_EQ(frame->GetData(), pixels);
        EXPECT_EQ(frame->GetDataSize(), 24);
        EXPECT_EQ(frame->GetPlaneCount(), 1);
        EXPECT_EQ(frame->GetPlaneFormat(0)->stride, 8);
        EXPECT_EQ(frame->GetImage(), nullptr);
        EXPECT_FALSE(frame->GetOwnsData());
    }
    clone->Destroy(1);
}

// ReleaseFrame deletes an owning frame with its data (LeakSanitizer would report it
// otherwise) and leaves a frame that does not own its data to its creator.
TEST(FrameImageData, ReleaseFrameDeletesOnlyOwningFrames)
{
    FrameImageData transient;
    transient.ReleaseFrame(); // a stack frame: nothing happens

    auto* owning = new FrameImageData;
    void* block = nullptr;
    ASSERT_EQ(YMemAlloc(64, &block), 0);
    owning->SetData(static_cast<uint8_t*>(block));
    owning->SetOwnsData(true);
    owning->ReleaseFrame();

    auto* borrowed = new FrameImageData;
    uint8_t pixels[4] = {};
    borrowed->SetData(pixels);
    discardFrame(borrowed); // not owning: destroyed without touching the pixels
    discardFrame(nullptr);
}
