// Events in the manner of the capture library's waits: a flag that threads wait for,
// either manual-reset (stays set until reset) or auto-reset (one wait takes it and
// clears it), with waits bounded by a deadline on the monotonic clock, a wait for any
// of several events and a wait for all of them against one deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;

// The deadline that lies the given number of milliseconds from now.
Deadline deadlineAfter(std::chrono::milliseconds timeout);

enum class EventReset { manual, automatic };

class Event {
public:
    explicit Event(EventReset reset, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();

    // True when the event was set before the deadline; an auto-reset event is taken.
    bool waitUntil(Deadline deadline);
    bool wait(std::chrono::milliseconds timeout) { return waitUntil(deadlineAfter(timeout)); }
    // Waits without a limit.
    void wait();
    // Looks without waiting: true when set (an auto-reset event is taken).
    bool tryTake();

private:
    friend int waitForAny(std::initializer_list<Event*> events, Deadline deadline);
    struct Waiter;

    bool takeLocked();

    const EventReset reset_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
    std::vector<Waiter*> waiters_; // waits for any of several events, woken by set()
};

// Waits until one of the events is set and takes it (the first set one in list order);
// its position in the list, or -1 when the deadline passed first.
int waitForAny(std::initializer_list<Event*> events, Deadline deadline);

// Waits for each event in turn, all against the one deadline; false when one of them was
// not set in time (the events taken before it stay taken).
bool waitForAll(const std::vector<Event*>& events, Deadline deadline);

} // namespace platform
