/*
 * Implements a scanner object as a table of plain functions over one struct, with captures run on
 * a worker thread. A start launches the worker, which posts progress, status and image messages to
 * the call window and sleeps on the notifier's condition until the image counts as delivered.
 * Worker and window share that notifier through the window's user data, so its lock guards the
 * wait fields and the subscriber. Starting, stopping and destroying join the worker first, so one
 * capture runs at a time.
 */
#include "fake_scanner.h"

#include "fake_scanner_files.h"
#include "platform/clock.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace fake {

namespace {

constexpr int32_t imageWidth = 4, imageHeight = 2;
constexpr int deliveryWaitSeconds = 5; // a host that never delivers does not hang the test

struct FakeScanner : ScannerImpl {
    // Stays empty until an open succeeds; destroy then logs its event without an id.
    std::wstring id;
    ScanNotifier notifier{};
    ScanSubscriber subscriber{};
    ScanMsgTarget* callWindow = nullptr;
    std::thread worker;
    // The image message carries a pointer into this array, not a copy, so the object must outlive
    // the delivery.
    std::array<uint8_t, imageWidth * imageHeight> pixels{0, 1, 2, 3, 4, 5, 6, 7};
};

FakeScanner* scannerOf(ScannerImpl* self) { return static_cast<FakeScanner*>(self); }

class Locked {
public:
    explicit Locked(ScanNotifier& notifier) : notifier_(notifier) { pthread_mutex_lock(&notifier_.Lock); }
    ~Locked() { pthread_mutex_unlock(&notifier_.Lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    ScanNotifier& notifier_;
};

void post(FakeScanner* scanner, uint32_t message, uintptr_t wParam, intptr_t lParam = 0)
{
    scanner->callWindow->Ops->Post(scanner->callWindow, message, wParam, lParam);
}

void waitUntilDelivered(FakeScanner* scanner)
{
    // The timed wait takes an absolute time on the realtime clock, the default for a condition
    // made without attributes. Computing it once keeps spurious wake-ups from extending the five
    // seconds.
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += deliveryWaitSeconds;
    Locked guard(scanner->notifier);
    while (scanner->notifier.ImageDelivered == 0)
        if (pthread_cond_timedwait(&scanner->notifier.Changed, &scanner->notifier.Lock, &deadline) == ETIMEDOUT) break;
}

void capture(FakeScanner* scanner)
{
    // The previous capture's wait is over before this one's first post: a finished wait
    // would keep progress 3 and status 5 from the subscriber.
    {
        // A delivery flag left at 1 by the previous capture would end the new wait before its
        // image arrived.
        Locked guard(scanner->notifier);
        scanner->notifier.ImageDelivered = 0;
        scanner->notifier.Finished = 0;
        scanner->notifier.WaitPending = 1;
        scanner->notifier.WaitStart = platform::tickCount();
        scanner->notifier.WaitTimeout = 0;
    }
    post(scanner, SCAN_MSG_PROGRESS, 3);
    post(scanner, SCAN_MSG_STATUS, 5);
    // Width goes in the low 16 bits and height above them: 4 x 2 gives 4 + 2 * 65536 = 131076.
    post(scanner, SCAN_MSG_IMAGE, static_cast<uintptr_t>(imageWidth) | (static_cast<uintptr_t>(imageHeight) << 16),
         reinterpret_cast<intptr_t>(scanner->pixels.data()));
    waitUntilDelivered(scanner);
    post(scanner, SCAN_MSG_PROGRESS, 4);
    post(scanner, SCAN_MSG_STATUS, 6);
}

void joinWorker(FakeScanner* scanner)
{
    if (scanner->worker.joinable()) scanner->worker.join();
}

ScanHResult startWorker(FakeScanner* scanner)
{
    // Assigning to a std::thread that is still joinable terminates the process, so even a finished
    // worker is joined here.
    joinWorker(scanner);
    scanner->worker = std::thread(capture, scanner);
    return SCAN_S_OK;
}

// The order matters: the worker posts to the window and waits on the notifier, so it ends first,
// then the window, then the condition and lock. Bit 0 of deleteFlag also frees the object; with 0
// its memory stays allocated.
void destroy(ScannerImpl* self, int32_t deleteFlag)
{
    FakeScanner* scanner = scannerOf(self);
    try {
        joinWorker(scanner);
        // The call window runs what was posted before it goes; the notifier outlives it.
        scanner->callWindow->Ops->Destroy(scanner->callWindow);
        logEvent(scanner->id.empty() ? "destroy" : "destroy " + narrow(scanner->id));
    } catch (...) {
    }
    pthread_cond_destroy(&scanner->notifier.Changed);
    pthread_mutex_destroy(&scanner->notifier.Lock);
    if (deleteFlag & 1) delete scanner;
}

ScanHResult startCapturingEx(ScannerImpl* self, int32_t flag)
{
    return guarded([&] {
        logEvent("start " + std::to_string(flag));
        return startWorker(scannerOf(self));
    });
}

ScanHResult startCapturing(ScannerImpl* self)
{
    return guarded([&] {
        logEvent("start");
        return startWorker(scannerOf(self));
    });
}

// Lets a running capture finish instead of cancelling it, so "stop" is logged after the last post.
ScanHResult stopCapturing(ScannerImpl* self)
{
    return guarded([&] {
        joinWorker(scannerOf(self));
        logEvent("stop");
        return SCAN_S_OK;
    });
}

ScanHResult getDeviceId(ScannerImpl* self, ScanBStr* pId)
{
    *pId = ScanBStrAlloc(scannerOf(self)->id.c_str());
    return *pId != nullptr ? SCAN_S_OK : SCAN_E_UNEXPECTED;
}

ScanHResult openDevice(ScannerImpl* self, ScanBStr id)
{
    return guarded([&] {
        std::wstring wanted = id != nullptr ? id : L"";
        // Matches at position 0 only: "unopenable-2" fails, "my-unopenable" opens. A failed open
        // keeps the earlier id.
        if (wanted.rfind(L"unopenable", 0) == 0) {
            logEvent("open failed " + narrow(wanted));
            return openFailure;
        }
        scannerOf(self)->id = wanted;
        logEvent("open " + narrow(wanted));
        return SCAN_S_OK;
    });
}

ScanHResult setCallbacks(ScannerImpl* self, void* owner, ScanImageProc image, ScanCodeProc progress,
                         ScanCodeProc status)
{
    FakeScanner* scanner = scannerOf(self);
    {
        // The notifier points at the single subscriber inside the object, so a second call
        // replaces the first. The lock keeps its holders from seeing half of the change.
        Locked guard(scanner->notifier);
        scanner->subscriber = ScanSubscriber{owner, image, progress, status};
        scanner->notifier.Subscribers = &scanner->subscriber;
        scanner->notifier.SubscriberCount = 1;
    }
    return guarded([] {
        logEvent("callbacks");
        return SCAN_S_OK;
    });
}

ScanHResult setNotificationMode(ScannerImpl*, int32_t mode)
{
    return guarded([&] {
        logEvent("mode " + std::to_string(mode));
        return SCAN_S_OK;
    });
}

// Filled by position, so the order must follow the members of ScannerImplOps.
const ScannerImplOps operations = {
    destroy, startCapturingEx, startCapturing, stopCapturing, getDeviceId, openDevice, setCallbacks,
    setNotificationMode,
};

// The program's message targets: the module's own copy of the library knows none of the
// program's classes.
const ScanMsgTargetOps* programTargets()
{
    auto system = reinterpret_cast<ScanMsgTargetSystemProc>(dlsym(RTLD_DEFAULT, SCAN_MSG_TARGET_SYSTEM_SYMBOL));
    return system != nullptr ? system() : nullptr;
}

} // namespace

ScannerImpl* createScanner()
{
    // Both failure exits come before the lock and condition exist, so a plain delete is enough
    // there. The window gets the notifier last, once its lock is usable.
    const ScanMsgTargetOps* targets = programTargets();
    if (targets == nullptr) return nullptr;
    auto* scanner = new FakeScanner;
    scanner->callWindow = targets->Create(SCAN_CALL_WINDOW_CLASS, SCAN_CALL_WINDOW_CLASS);
    if (scanner->callWindow == nullptr) {
        delete scanner;
        return nullptr;
    }
    scanner->Ops = &operations;
    pthread_mutex_init(&scanner->notifier.Lock, nullptr);
    pthread_cond_init(&scanner->notifier.Changed, nullptr);
    scanner->callWindow->Ops->SetUserData(scanner->callWindow, reinterpret_cast<intptr_t>(&scanner->notifier));
    return scanner;
}

} // namespace fake
