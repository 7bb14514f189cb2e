// The scripted V4L2 device in place of the real ones for one test, with helpers that
// describe cameras in a few words.
#pragma once

#include "modules/capture/DeviceList.h"
#include "platform/media/v4l2/device_enumerator.h"
#include "support/fake_v4l2_device.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ytest {

struct FakeMode {
    uint32_t pixelFormat;
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> rates; // frames per second, listed in this order
};

// A camera listing each mode as one size of its pixel format (the pixel formats in the
// order of their first mode); the first mode is current.
inline FakeV4l2Device fakeCamera(const std::string& card, const std::vector<FakeMode>& modes)
{
    FakeV4l2Device device;
    device.card = card;
    for (const FakeMode& mode : modes) {
        FakeV4l2Size size{mode.width, mode.height, {}, {}};
        for (uint32_t rate : mode.rates) size.intervals.push_back({1, rate});
        auto format = std::find_if(device.formats.begin(), device.formats.end(),
                                   [&](const FakeV4l2Format& listed) { return listed.pixelFormat == mode.pixelFormat; });
        if (format == device.formats.end())
            device.formats.push_back({mode.pixelFormat, {size}, {}, {}});
        else
            format->sizes.push_back(size);
    }
    if (!modes.empty()) {
        device.current.pixelformat = modes[0].pixelFormat;
        device.current.width = modes[0].width;
        device.current.height = modes[0].height;
        device.timePerFrame = {1, modes[0].rates.empty() ? 30 : modes[0].rates[0]};
    }
    return device;
}

class CaptureDeviceFixture : public ::testing::Test {
protected:
    CaptureDeviceFixture()
    {
        media::v4l2::registerV4l2MediaClasses();
        media::v4l2::setCaptureDeviceIo(&io);
    }
    ~CaptureDeviceFixture() override
    {
        // A test that failed half-way may have left users behind.
        capture::DeviceList& list = capture::DeviceList::instance();
        std::lock_guard lock(list.mutex());
        while (list.users() > 0) list.detach();
        media::v4l2::setCaptureDeviceIo(nullptr);
    }

    int attach()
    {
        capture::DeviceList& list = capture::DeviceList::instance();
        std::lock_guard lock(list.mutex());
        return list.attach();
    }
    void detach()
    {
        capture::DeviceList& list = capture::DeviceList::instance();
        std::lock_guard lock(list.mutex());
        list.detach();
    }

    FakeV4l2 io;
};

} // namespace ytest
