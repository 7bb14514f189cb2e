// The device monitor across threads: hot-plugged devices reach the system callback on
// the thread that the notification mode names.
#include "devices/ScannerBridgeInternal.h"

#include "scanner_bridge_support.h"

#include <gtest/gtest.h>

#include <atomic>

using ytest::DeviceChanges;
using ytest::ScannerBridgeSession;
using ytest::ScannerFolder;

// A polled device that is plugged in and out is reported once each way, on the monitor
// thread in mode 1 and on the monitor target's thread in mode 0.
TEST(ScannerMonitor, PolledDeviceComesAndGoes)
{
    for (int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ScannerFolder folder;
        folder.addScannerModule("ScanmodPolled", "ScanmodA");
        ScannerBridgeSession session;
        ScannerBridgeSession::load(folder, "ScanmodA.so");
        ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
        ASSERT_EQ(ScannerBridgeSetValue(mode), 0);
        DeviceChanges changes;

        folder.writeIds("ScanmodA", {"plug-1"});
        ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_ADDED, L"plug-1"));
        folder.writeIds("ScanmodA", {});
        ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_REMOVED, L"plug-1"));
        std::vector<DeviceChanges::Change> all = changes.all();
        ASSERT_EQ(all.size(), 2u);
        for (const DeviceChanges::Change& change : all) {
            EXPECT_EQ(change.onMonitorThread, mode == 1);
            EXPECT_EQ(change.onMonitorTargetThread, mode == 0);
        }
    }
}

// A notifying module's devices arrive and leave through its own messages only, and a
// device that just arrived can be opened from the callback. The polled module beside it
// shows that polling went on meanwhile: its changes come from later passes.
TEST(ScannerMonitor, NotifyingDevicesOnlyThroughTheirOwnMessages)
{
    ScannerFolder folder;
    folder.addScannerModule("ScanmodNotifying", "ScanmodB");
    folder.addScannerModule("ScanmodPolled", "ScanmodA");
    ScannerBridgeSession session;
    ScannerBridgeSession::load(folder, "ScanmodB.so");
    ScannerBridgeSession::load(folder, "ScanmodA.so");
    ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
    std::atomic<ScanHResult> openedOnArrival{1};
    DeviceChanges changes([&](const DeviceChanges::Change& change) {
        if (change.status != SCAN_DEVICE_ADDED || change.id != L"note-1") return;
        ScannerImpl* handle = nullptr;
        openedOnArrival = ScannerBridgeOpenScanner(change.id.c_str(), &handle);
    });

    folder.writeIds("ScanmodB", {"note-1"});
    folder.writeIds("ScanmodA", {"plug-1"});
    ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_ADDED, L"note-1"));
    ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_ADDED, L"plug-1"));
    folder.writeIds("ScanmodA", {});
    ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_REMOVED, L"plug-1")); // a pass that saw note-1 again
    EXPECT_EQ(changes.count(SCAN_DEVICE_ADDED, L"note-1"), 1);
    EXPECT_EQ(openedOnArrival.load(), 0);

    folder.writeIds("ScanmodB", {});
    ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_REMOVED, L"note-1"));
    folder.writeIds("ScanmodA", {"plug-2"});
    ASSERT_TRUE(changes.waitFor(SCAN_DEVICE_ADDED, L"plug-2"));
    EXPECT_EQ(changes.count(SCAN_DEVICE_REMOVED, L"note-1"), 1);
    for (const DeviceChanges::Change& change : changes.all()) {
        if (change.id == L"note-1") {
            EXPECT_TRUE(change.onMonitorTargetThread);
        }
    }
}

// A bridge terminated and initialised again (the scanner manager's last reference and a
// new first one) notices devices again.
TEST(ScannerMonitor, ReportsArrivalsAgainAfterARestart)
{
    ScannerFolder folder;
    folder.addScannerModule("ScanmodPolled", "ScanmodA");
    {
        ScannerBridgeSession first;
        ScannerBridgeSession::load(folder, "ScanmodA.so");
        ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
    }
    ScannerBridgeSession second;
    ScannerBridgeSession::load(folder, "ScanmodA.so");
    ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
    DeviceChanges changes;
    folder.writeIds("ScanmodA", {"plug-1"});
    EXPECT_TRUE(changes.waitFor(SCAN_DEVICE_ADDED, L"plug-1"));
}
