/*
 * Checks how the formats of a V4L2 capture device are described to callers, using fake devices in
 * place of hardware. A test adds a fake device, describeOnly attaches to the shared DeviceList and
 * describes its single entry under the list's mutex, and the test then reads the result row by row
 * and format by format. An optional device record stands for an open device and decides which
 * format is marked as current. The fake device has to be added before attaching, because the list
 * is built at that point.
 */
#include "modules/capture/DeviceCapabilities.h"

#include "device_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace capture;
using ytest::fakeCamera;
using ytest::FakeMode;

namespace {

// Packs the first character into the lowest byte, as bitmap headers store a compression code: 'Y',
// 'U', 'Y', '2' gives 0x32595559.
constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

// A description is given back through Release and not with delete. unique_ptr does not call this
// for a null pointer, so an absent description needs no special care.
struct Released {
    void operator()(MultipletCapabilities* multiplet) const { multiplet->Release(); }
};
using Multiplet = std::unique_ptr<MultipletCapabilities, Released>;

struct Expected {
    int width;
    int height;
    float rate;
    int bitCount;
    uint32_t compression;
};

class DeviceCapabilitiesTest : public ytest::CaptureDeviceFixture {
protected:
    // The description of the only device, with record as its open record when given.
    Multiplet describeOnly(const DeviceRecord* record = nullptr)
    {
        EXPECT_EQ(attach(), 1);
        DeviceList& list = DeviceList::instance();
        // The list is shared by all its users, so the device entry may be used only while this
        // lock is held. The returned description is read after the lock has gone and does not need
        // it.
        std::lock_guard lock(list.mutex());
        ListedDevice* device = list.device(0);
        if (device == nullptr) return nullptr;
        return Multiplet(describeDevice(device->moniker.get(), device->filter.get(), record));
    }

    static void expectFormats(MultipletCapabilities& multiplet, const std::vector<Expected>& formats)
    {
        // Has to stop here when the counts differ, since the loop below indexes both sides by the
        // expected count.
        ASSERT_EQ(multiplet.GetFormatCount(0), static_cast<int>(formats.size()));
        for (int index = 0; index < static_cast<int>(formats.size()); ++index) {
            SCOPED_TRACE(index);
            const Expected& expected = formats[static_cast<size_t>(index)];
            int width = 0, height = 0, bitCount = 0, planes = 0;
            float rate = 0;
            uint32_t compression = 0;
            ASSERT_EQ(multiplet.GetFormatSize(0, index, &width, &height), 0);
            ASSERT_EQ(multiplet.GetFormatFrameRate(0, index, &rate), 0);
            ASSERT_EQ(multiplet.GetFormatPixelFormat(0, index, &bitCount, &planes, &compression), 0);
            EXPECT_EQ(width, expected.width);
            EXPECT_EQ(height, expected.height);
            EXPECT_NEAR(rate, expected.rate, 0.001);
            EXPECT_EQ(bitCount, expected.bitCount);
            EXPECT_EQ(planes, 1);
            EXPECT_EQ(compression, expected.compression);
        }
    }
};

const std::vector<FakeMode> webcamModes{
    {V4L2_PIX_FMT_YUYV, 640, 480, {30, 15}},
    {V4L2_PIX_FMT_MJPEG, 1280, 720, {30}},
    {V4L2_PIX_FMT_BGR24, 320, 240, {25}},
};
// Each rate of a mode becomes a format of its own, in the order of the modes: the first mode with
// rates 30 and 15 gives indexes 0 and 1, so three modes make four formats. Uncompressed RGB has
// compression 0.
const std::vector<Expected> webcamFormats{
    {640, 480, 30, 16, fourcc('Y', 'U', 'Y', '2')},
    {640, 480, 15, 16, fourcc('Y', 'U', 'Y', '2')},
    {1280, 720, 30, 24, fourcc('M', 'J', 'P', 'G')},
    {320, 240, 25, 24, 0},
};

TEST_F(DeviceCapabilitiesTest, ListsEveryFormatOfAClosedDeviceUnderItsFriendlyName)
{
    io.addDevice("/dev/video0", fakeCamera("USB Webcam", webcamModes));
    Multiplet multiplet = describeOnly();
    ASSERT_TRUE(multiplet);

    // Without a buffer the call returns the length needed, terminator included: 16 characters and
    // one more. The string below has 16, and its own closing null takes the terminator.
    EXPECT_EQ(multiplet->GetNameW(nullptr), 17);
    std::wstring name(16, L'\0');
    multiplet->GetNameW(name.data());
    EXPECT_EQ(name, L"Camera Multiplet");
    ASSERT_EQ(multiplet->GetRowCount(), 1);
    std::wstring rowName(static_cast<size_t>(multiplet->GetRowNameW(0, nullptr)), L'\0');
    multiplet->GetRowNameW(0, rowName.data());
    // The buffer was sized with the returned length, so the terminator is part of the string and
    // the expected name needs one as well.
    EXPECT_EQ(rowName, std::wstring(L"USB Webcam") + L'\0');

    expectFormats(*multiplet, webcamFormats);
    EXPECT_FALSE(multiplet->IsRowInUse(0));
    for (int index = 0; index < 4; ++index) EXPECT_FALSE(multiplet->IsCurrentFormat(0, index));

    int width = 0, height = 0;
    // Index 4 is one past the last format and row 1 one past the only row; both are refused with
    // -1.
    EXPECT_EQ(multiplet->GetFormatSize(0, 4, &width, &height), -1);
    EXPECT_EQ(multiplet->GetFormatSize(1, 0, &width, &height), -1);
}

// The open device's record names its current format by size, rate (within 0.01), bit
// count and compression.
TEST_F(DeviceCapabilitiesTest, MarksTheOpenDevicesCurrentFormat)
{
    io.addDevice("/dev/video0", fakeCamera("USB Webcam", webcamModes));
    struct Case {
        DeviceRecord record;
        int current; // -1: none
    };
    const uint32_t yuy2 = fourcc('Y', 'U', 'Y', '2');
    // The listed rate is 15, so 15.004 is 0.004 away and matches, while 15.02 is 0.02 away and
    // does not. The rows expecting -1 each spoil a single property of a format that would
    // otherwise match.
    const Case cases[] = {
        {{true, nullptr, 0, 640, 480, 15.004f, 16, yuy2}, 1},
        {{true, nullptr, 0, 640, 480, 30.0f, 16, yuy2}, 0},
        {{true, nullptr, 0, 320, 240, 25.0f, 24, 0}, 3},
        {{true, nullptr, 0, 640, 480, 15.02f, 16, yuy2}, -1},   // rate too far off
        {{true, nullptr, 0, 640, 480, 30.0f, 24, yuy2}, -1},    // another bit count
        {{true, nullptr, 0, 1280, 720, 30.0f, 24, 0}, -1},      // another compression
        {{false, nullptr, 0, 640, 480, 30.0f, 16, yuy2}, -1},   // not open
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.record.width << "x" << test.record.height << " @" << test.record.frameRate);
        Multiplet multiplet = describeOnly(&test.record);
        ASSERT_TRUE(multiplet);
        // An open record is not enough for the row to count as in use: when it matches none of the
        // formats, the row is reported as free.
        EXPECT_EQ(multiplet->IsRowInUse(0), test.current >= 0);
        for (int index = 0; index < 4; ++index) EXPECT_EQ(multiplet->IsCurrentFormat(0, index), index == test.current);
        // Balances the attach in describeOnly, so each case starts with a newly built list.
        detach();
    }
}

// A camcorder's transport stream is listed as the picture it carries; sizes a frame
// description cannot hold are left out and the formats after them renumbered.
TEST_F(DeviceCapabilitiesTest, ListsTransportStreamsAsHdvAndLeavesOutOversizedFormats)
{
    ytest::FakeV4l2Device camcorder = fakeCamera("HDV camcorder", {
        {V4L2_PIX_FMT_YUYV, 30000, 16, {30}},
        {V4L2_PIX_FMT_MPEG, 0, 0, {}},
        {V4L2_PIX_FMT_YUYV, 720, 576, {25}},
    });
    camcorder.formats[1].sizes.clear(); // an encoder lists no sizes
    io.addDevice("/dev/video0", camcorder);
    Multiplet multiplet = describeOnly();
    ASSERT_TRUE(multiplet);
    // The oversized first mode is gone and the remaining formats are numbered from 0 without a
    // gap. The transport stream comes last, although the device names it before the 720 x 576
    // mode.
    expectFormats(*multiplet, {{720, 576, 25, 16, fourcc('Y', 'U', 'Y', '2')}, {1440, 1080, 24.9f, 24, 0}});
}

// Nothing the capturer could open: no description at all.
TEST_F(DeviceCapabilitiesTest, ADeviceWithoutCarriedFormatsHasNoDescription)
{
    // The device is still listed, as describeOnly expects one entry; it is the description that is
    // missing, because grey is its sole format.
    io.addDevice("/dev/video0", fakeCamera("Grey camera", {{V4L2_PIX_FMT_GREY, 640, 480, {30}}}));
    EXPECT_FALSE(describeOnly());
}

TEST(DeviceCapabilitiesArguments, NoDeviceHasNoDescription)
{
    EXPECT_EQ(describeDevice(nullptr, nullptr, nullptr), nullptr);
}

} // namespace
