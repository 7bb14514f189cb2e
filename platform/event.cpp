#include "platform/event.h"

#include <algorithm>

namespace platform {

// One wait for any of several events: each event that was not yet set when the wait
// began holds the waiter and wakes it when set.
struct Event::Waiter {
    std::mutex mutex;
    std::condition_variable woken;
    bool signalled = false;

    void wake()
    {
        std::lock_guard lock(mutex);
        signalled = true;
        woken.notify_one();
    }
};

Deadline deadlineAfter(std::chrono::milliseconds timeout)
{
    return std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds(0));
}

Event::Event(EventReset reset, bool initiallySet) : reset_(reset), set_(initiallySet) {}

void Event::set()
{
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
    for (Waiter* waiter : waiters_) waiter->wake();
}

void Event::reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::takeLocked()
{
    if (!set_) return false;
    if (reset_ == EventReset::automatic) set_ = false;
    return true;
}

bool Event::waitUntil(Deadline deadline)
{
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [this] { return set_; });
    return takeLocked();
}

void Event::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
    takeLocked();
}

bool Event::tryTake()
{
    std::lock_guard lock(mutex_);
    return takeLocked();
}

int waitForAny(std::initializer_list<Event*> events, Deadline deadline)
{
    Event::Waiter waiter;
    auto withdraw = [&](std::size_t registered) {
        for (std::size_t i = 0; i < registered; ++i) {
            Event* event = events.begin()[i];
            std::lock_guard lock(event->mutex_);
            std::erase(event->waiters_, &waiter);
        }
    };
    for (;;) {
        // Take the first event that is set; hold the waiter in each one that is not, so
        // that a set() after the look wakes this wait.
        std::size_t registered = 0;
        for (Event* event : events) {
            std::unique_lock lock(event->mutex_);
            if (event->takeLocked()) {
                lock.unlock();
                withdraw(registered);
                return static_cast<int>(registered);
            }
            event->waiters_.push_back(&waiter);
            ++registered;
        }
        bool signalled;
        {
            std::unique_lock lock(waiter.mutex);
            signalled = waiter.woken.wait_until(lock, deadline, [&] { return waiter.signalled; });
            waiter.signalled = false;
        }
        withdraw(registered);
        if (!signalled) {
            // One last look: an event set just as the deadline passed still counts.
            int index = 0;
            for (Event* event : events) {
                if (event->tryTake()) return index;
                ++index;
            }
            return -1;
        }
    }
}

bool waitForAll(const std::vector<Event*>& events, Deadline deadline)
{
    for (Event* event : events) {
        if (!event->waitUntil(deadline)) return false;
    }
    return true;
}

} // namespace platform
