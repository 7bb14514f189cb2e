// The call windows: which notifications reach the subscribers, and the notifier's events.
#include "devices/ScannerBridgeInternal.h"

#include "platform/clock.h"
#include "platform/msgtarget.h"
#include "scanner_bridge_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using ytest::ScannerBridgeSession;

namespace {

// What one subscriber received, with the notifier's busy flag during each call.
struct Received {
    // Guards the vectors, which are filled on the call window's thread while the test thread may
    // be waiting or reading.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> calls;
    std::vector<uint8_t> pixels;
    std::vector<std::thread::id> threads;
    ScanNotifier* notifier = nullptr; // read during the call when set
    std::vector<int32_t> busyDuringCalls;

    // The thread is stored along with each call, so the two vectors match index by index. Busy is
    // noted only if a notifier was set, so busyDuringCalls may stay empty.
    void note(const std::string& call)
    {
        {
            std::lock_guard guard(lock);
            calls.push_back(call);
            threads.push_back(std::this_thread::get_id());
            if (notifier != nullptr) busyDuringCalls.push_back(notifier->Busy);
        }
        arrived.notify_all();
    }

    // Waits for the pixels, not for the entry in calls. onImage stores the pixels first, so this
    // can return before "image" has been noted; a test has to let the delivery finish before it
    // compares calls.
    bool waitForImage()
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, ytest::changeDeadline, [this] { return !pixels.empty(); });
    }
};

int32_t onImage(void* parameter, int32_t width, int32_t height, intptr_t pixels)
{
    auto* received = static_cast<Received*>(parameter);
    {
        // This block ends before note() is called, because note() takes the same lock and
        // std::mutex can't be locked twice by one thread.
        std::lock_guard guard(received->lock);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
        // Copies one byte per pixel, 3 x 2 = 6 for the table's image, so that the check doesn't
        // depend on the buffer after the callback returns.
        received->pixels.assign(bytes, bytes + width * height);
    }
    received->note("image " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}

int32_t onProgress(void* parameter, int32_t code)
{
    static_cast<Received*>(parameter)->note("progress " + std::to_string(code));
    return 0;
}

int32_t onStatus(void* parameter, int32_t code)
{
    static_cast<Received*>(parameter)->note("status " + std::to_string(code));
    return 0;
}

// A call window of the bridge's class whose procedure the test calls itself.
class CallWindow {
public:
    CallWindow()
    {
        // The test plays the notifier's owner here: the lock and the condition have to be ready
        // before a target refers to them.
        pthread_mutex_init(&notifier.Lock, nullptr);
        pthread_cond_init(&notifier.Changed, nullptr);
        subscriber = ScanSubscriber{&received, onImage, onProgress, onStatus};
        notifier.Subscribers = &subscriber;
        notifier.SubscriberCount = 1;
        received.notifier = &notifier;
        // Terminating the bridge unregisters this class, so a ScannerBridgeSession has to be alive
        // whenever a CallWindow is made.
        target = platform::createTarget(SCAN_CALL_WINDOW_CLASS, SCAN_CALL_WINDOW_CLASS);
        EXPECT_NE(target, nullptr);
        // The user data is the link from the target to the notifier, whose state decides what the
        // procedure does with a message.
        platform::setTargetUserData(target, reinterpret_cast<intptr_t>(&notifier));
    }
    ~CallWindow()
    {
        // The target goes first, since its user data still points to the notifier with the lock
        // and condition destroyed next.
        platform::destroyTarget(target);
        pthread_cond_destroy(&notifier.Changed);
        pthread_mutex_destroy(&notifier.Lock);
    }
    // The target points to the notifier, the notifier to the subscriber and the subscriber to
    // received, all within this object. A copy would keep pointing into the one it was made from.
    CallWindow(const CallWindow&) = delete;
    CallWindow& operator=(const CallWindow&) = delete;

    ScanNotifier notifier{};
    ScanSubscriber subscriber{};
    Received received;
    ScanMsgTarget* target = nullptr;
};

constexpr uint8_t imagePixels[6] = {9, 8, 7, 6, 5, 4};
// Packs the width into the low 16 bits and the height above them: 3 + 2 * 65536 = 131075 is read
// back as 3x2.
const uintptr_t imageSize = 3u | (2u << 16);

} // namespace

// Images reach the subscribers unless cancelled, finished or out of time; progress and
// status unless finished or out of time. After every image a pending wait is finished and
// the image counts as delivered.
TEST(ScannerCallWindow, DispatchTable)
{
    // How the wait is set up: none leaves WaitPending at 0, pending has a timeout of 0 and so no
    // limit, pendingWithTime has used none of its 60000 ticks, and ranOut is 1000 ticks into a
    // limit of 50.
    enum class Wait { none, pending, pendingWithTime, ranOut };
    const struct {
        const char* name;
        uint32_t message;
        bool cancelled;
        bool finished;
        Wait wait;
        const char* dispatched; // NULL: none
    } cases[] = {
        {"image", SCAN_MSG_IMAGE, false, false, Wait::none, "image 3x2"},
        {"image, cancelled", SCAN_MSG_IMAGE, true, false, Wait::none, nullptr},
        {"image, finished", SCAN_MSG_IMAGE, false, true, Wait::none, nullptr},
        {"image, waited for", SCAN_MSG_IMAGE, false, false, Wait::pending, "image 3x2"},
        {"image, waited for within time", SCAN_MSG_IMAGE, false, false, Wait::pendingWithTime, "image 3x2"},
        {"image, wait ran out", SCAN_MSG_IMAGE, false, false, Wait::ranOut, nullptr},
        {"progress", SCAN_MSG_PROGRESS, false, false, Wait::none, "progress 7"},
        {"progress, cancelled", SCAN_MSG_PROGRESS, true, false, Wait::pending, "progress 7"},
        {"progress, finished", SCAN_MSG_PROGRESS, false, true, Wait::none, nullptr},
        {"progress, wait ran out", SCAN_MSG_PROGRESS, false, false, Wait::ranOut, nullptr},
        {"status", SCAN_MSG_STATUS, false, false, Wait::pendingWithTime, "status 7"},
        {"status, finished", SCAN_MSG_STATUS, false, true, Wait::none, nullptr},
        {"status, wait ran out", SCAN_MSG_STATUS, false, false, Wait::ranOut, nullptr},
        {"device status", SCAN_MSG_DEVICE_STATUS, false, false, Wait::pending, nullptr},
    };
    // Kept for the whole table, while each case gets a new window and so starts from a zeroed
    // notifier.
    ScannerBridgeSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallWindow window;
        ScanNotifier& notifier = window.notifier;
        notifier.Cancelled = c.cancelled;
        notifier.Finished = c.finished;
        notifier.WaitPending = c.wait != Wait::none;
        notifier.WaitTimeout = c.wait == Wait::pendingWithTime ? 60000 : c.wait == Wait::ranOut ? 50 : 0;
        notifier.WaitStart = platform::tickCount() - (c.wait == Wait::ranOut ? 1000 : 0);

        uintptr_t wParam = c.message == SCAN_MSG_IMAGE ? imageSize : 7;
        // Calling the procedure directly runs it on the test's thread, so the results can be read
        // without waiting.
        EXPECT_EQ(ScannerBridgeCallWindowProc(window.target, c.message, wParam, reinterpret_cast<intptr_t>(imagePixels)),
                  0);

        std::vector<std::string> expected;
        if (c.dispatched != nullptr) expected.push_back(c.dispatched);
        EXPECT_EQ(window.received.calls, expected);
        // Expects one 1 for each dispatched call and an empty vector where nothing is dispatched;
        // the next line checks that the flag is cleared again afterwards.
        EXPECT_EQ(window.received.busyDuringCalls, std::vector<int32_t>(expected.size(), 1));
        EXPECT_EQ(notifier.Busy, 0);
        if (c.message == SCAN_MSG_IMAGE) {
            EXPECT_EQ(notifier.ImageDelivered, 1);
            // An image that arrives during a wait ends it even if the image itself isn't passed
            // on, as in "image, wait ran out". Without a wait the flag keeps its value, so the
            // plain "image" case stays at 0.
            EXPECT_EQ(notifier.Finished, c.finished || c.wait != Wait::none);
            EXPECT_EQ(notifier.WaitPending, 0);
            if (c.dispatched != nullptr) {
                EXPECT_EQ(window.received.pixels, std::vector<uint8_t>(std::begin(imagePixels), std::end(imagePixels)));
            }
        } else {
            // Messages other than images leave the wait as it was, including one whose time has
            // run out.
            EXPECT_EQ(notifier.ImageDelivered, 0);
            EXPECT_EQ(notifier.Finished, c.finished);
            EXPECT_EQ(notifier.WaitPending, c.wait != Wait::none);
        }
    }
}

// A fake scanner notifies from its own thread through its call window: its subscriber
// hears progress, status and the image on the call window's thread, and nothing after
// the image finished the wait.
TEST(ScannerCallWindow, ScannerNotifiesThroughItsCallWindow)
{
    ytest::BridgeOverOneModule bridge({"dev-a"});
    ScannerImpl* scanner = nullptr;
    ASSERT_EQ(ScannerBridgeOpenScanner(L"dev-a", &scanner), 0);
    Received received;
    // Set before capturing starts, so that the first progress message already finds its
    // subscriber.
    ASSERT_EQ(ScannerBridgeSetCallbacks(scanner, &received, onImage, onProgress, onStatus), 0);

    ASSERT_EQ(ScannerBridgeStartCapturing(scanner), 0);
    ASSERT_TRUE(received.waitForImage());
    // Stopping and releasing come before the comparison: after the wait for the pixels, the
    // image's entry in calls may still be on its way.
    EXPECT_EQ(ScannerBridgeStopCapturing(scanner), 0);
    EXPECT_EQ(ScannerBridgeReleaseScanner(scanner), 0); // runs what was posted before it goes

    std::lock_guard guard(received.lock);
    EXPECT_EQ(received.calls, (std::vector<std::string>{"progress 3", "status 5", "image 4x2"}));
    EXPECT_EQ(received.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The callbacks must share one thread, the first one recorded, and it must not be the thread
    // of the test.
    for (std::thread::id thread : received.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, received.threads.front());
    }
}
