#include "modules/capture/DeviceList.h"

#include "device_fixture.h"
#include "platform/media/v4l2/device_enumerator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace capture;
using ytest::fakeCamera;

namespace {

using DeviceListTest = ytest::CaptureDeviceFixture;

const std::vector<ytest::FakeMode> vga{{V4L2_PIX_FMT_YUYV, 640, 480, {30}}};

// Devices appear in node order; nodes that cannot be opened or capture no video are
// left out, and each listed device is opened once and kept open while the list lives.
TEST_F(DeviceListTest, ListsTheUsableDevicesInNodeOrderAndClosesThemWithTheLastUser)
{
    io.addDevice("/dev/video10", fakeCamera("Late", vga));
    io.addDevice("/dev/video2", fakeCamera("Early", vga));
    io.addDevice("/dev/video3", fakeCamera("Locked", vga));
    io.failOpen("/dev/video3", EBUSY);
    ytest::FakeV4l2Device metadata = fakeCamera("Metadata", vga);
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    io.addDevice("/dev/video4", metadata);

    ASSERT_EQ(attach(), 2);
    DeviceList& list = DeviceList::instance();
    {
        std::lock_guard lock(list.mutex());
        ASSERT_EQ(list.count(), 2);
        for (int index = 0; index < 2; ++index) {
            ListedDevice* device = list.device(index);
            ASSERT_NE(device, nullptr);
            EXPECT_TRUE(device->moniker);
            EXPECT_TRUE(device->filter);
            EXPECT_FALSE(device->record.inUse);
        }
        EXPECT_EQ(list.device(-1), nullptr);
        EXPECT_EQ(list.device(2), nullptr);
    }
    EXPECT_EQ(io.openCount(), 2);

    detach();
    EXPECT_EQ(io.openCount(), 0);
    std::lock_guard lock(list.mutex());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.users(), 0);
}

// The indexes stay fixed while any user lives: a device plugged in meanwhile is found
// only once every user has gone.
TEST_F(DeviceListTest, BuildsTheListOnceWhileAnyUserLives)
{
    io.addDevice("/dev/video0", fakeCamera("First", vga));
    ASSERT_EQ(attach(), 1);
    io.addDevice("/dev/video1", fakeCamera("Second", vga));
    EXPECT_EQ(attach(), 1);
    detach();
    detach();
    EXPECT_EQ(attach(), 2);
    detach();
}

TEST_F(DeviceListTest, WithoutDevicesTheListIsEmptyAndDetachingMoreThanAttachedIsHarmless)
{
    EXPECT_EQ(attach(), 0);
    EXPECT_EQ(attach(), 0);
    detach();
    detach();
    detach();
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    EXPECT_EQ(list.users(), 0);
}

// Cameras are set up and torn down on different threads; under the list's mutex the
// count and the list stay whole.
TEST_F(DeviceListTest, UsersOnSeveralThreadsKeepTheCountWhole)
{
    io.addDevice("/dev/video0", fakeCamera("Camera", vga));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int round = 0; round < 25; ++round) {
                EXPECT_EQ(attach(), 1);
                detach();
            }
        });
    for (std::thread& thread : threads) thread.join();
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    EXPECT_EQ(list.users(), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(io.openCount(), 0);
}

} // namespace
