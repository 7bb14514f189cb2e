// The call windows through which scanner objects notify their subscribers.
#include "devices/ScannerBridgeInternal.h"

#include "platform/clock.h"
#include "platform/msgtarget.h"

#include <new>
#include <vector>

namespace {

class NotifierLock {
public:
    explicit NotifierLock(ScanNotifier* notifier) : notifier_(notifier) { pthread_mutex_lock(&notifier_->Lock); }
    ~NotifierLock() { pthread_mutex_unlock(&notifier_->Lock); }
    NotifierLock(const NotifierLock&) = delete;
    NotifierLock& operator=(const NotifierLock&) = delete;

private:
    ScanNotifier* notifier_;
};

// A pending wait with a time-out runs out once that many milliseconds have passed since
// it began.
bool waitRanOut(const ScanNotifier& notifier)
{
    return notifier.WaitPending != 0 && notifier.WaitTimeout != 0 &&
           platform::tickCount() - notifier.WaitStart >= notifier.WaitTimeout;
}

bool shouldDispatch(const ScanNotifier& notifier, uint32_t message)
{
    if (notifier.Finished != 0 || waitRanOut(notifier)) return false;
    return message != SCAN_MSG_IMAGE || notifier.Cancelled == 0;
}

void callSubscriber(const ScanSubscriber& subscriber, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto code = static_cast<int32_t>(wParam);
    switch (message) {
    case SCAN_MSG_IMAGE:
        if (subscriber.Image != nullptr)
            subscriber.Image(subscriber.Parameter, static_cast<int32_t>(wParam & 0xFFFFu),
                             static_cast<int32_t>((wParam >> 16) & 0xFFFFu), lParam);
        break;
    case SCAN_MSG_PROGRESS:
        if (subscriber.Progress != nullptr) subscriber.Progress(subscriber.Parameter, code);
        break;
    default:
        if (subscriber.Status != nullptr) subscriber.Status(subscriber.Parameter, code);
        break;
    }
}

// After an image, dispatched or not: a pending wait is finished, and the image counts as
// delivered.
void settleImage(ScanNotifier* notifier)
{
    if (notifier->WaitPending != 0) {
        notifier->Finished = 1;
        notifier->WaitPending = 0;
    }
    notifier->ImageDelivered = 1;
    pthread_cond_broadcast(&notifier->Changed);
}

} // namespace

extern "C" {

int32_t ScannerBridgeRegisterCallWindow(void)
{
    return platform::registerTargetClass(SCAN_CALL_WINDOW_CLASS, ScannerBridgeCallWindowProc) ? 1 : 0;
}

intptr_t ScannerBridgeCallWindowProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != SCAN_MSG_IMAGE && message != SCAN_MSG_PROGRESS && message != SCAN_MSG_STATUS)
        return ScanMsgDefaultProc(target, message, wParam, lParam);
    auto* notifier = reinterpret_cast<ScanNotifier*>(target->Ops->GetUserData(target));
    if (notifier == nullptr) return 0;

    // The subscribers are called without the lock, from a copy, so that they may call
    // the scanner, which takes the lock to change them.
    std::vector<ScanSubscriber> subscribers;
    int32_t wasBusy = 0;
    {
        NotifierLock guard(notifier);
        wasBusy = notifier->Busy;
        notifier->Busy = 1;
        if (shouldDispatch(*notifier, message) && notifier->Subscribers != nullptr && notifier->SubscriberCount > 0) {
            try {
                subscribers.assign(notifier->Subscribers, notifier->Subscribers + notifier->SubscriberCount);
            } catch (const std::bad_alloc&) {
                subscribers.clear();
            }
        }
    }
    for (const ScanSubscriber& subscriber : subscribers) callSubscriber(subscriber, message, wParam, lParam);
    NotifierLock guard(notifier);
    if (message == SCAN_MSG_IMAGE) settleImage(notifier);
    notifier->Busy = wasBusy;
    return 0;
}

} // extern "C"
