// Events: manual and auto reset, timed waits, and waits for any or all of several.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::Event;
using platform::EventReset;
using namespace std::chrono_literals;

// A manual-reset event is not used up by waits: the one set() below serves a take, a timed wait
// and an untimed wait until reset() clears it.
TEST(Event, ManualResetStaysSetUntilReset)
{
    Event event(EventReset::manual);
    EXPECT_FALSE(event.tryTake());
    // The event was never set, so this wait runs its full millisecond and reports false for the
    // timeout.
    EXPECT_FALSE(event.wait(1ms));
    event.set();
    EXPECT_TRUE(event.tryTake());
    EXPECT_TRUE(event.wait(0ms));
    // The untimed wait has no deadline to end it, so the test would hang here if either call above
    // had cleared the event.
    event.wait();
    event.reset();
    EXPECT_FALSE(event.tryTake());
    EXPECT_TRUE(Event(EventReset::manual, true).tryTake());
}

TEST(Event, AutoResetIsTakenByOneWait)
{
    // Starting set stands in for a first set(), so the first take succeeds and the second finds
    // nothing.
    Event event(EventReset::automatic, true);
    EXPECT_TRUE(event.tryTake());
    EXPECT_FALSE(event.tryTake());
    event.set();
    EXPECT_TRUE(event.wait(1ms));
    EXPECT_FALSE(event.wait(1ms));
}

TEST(Event, WaitEndsWhenAnotherThreadSets)
{
    Event event(EventReset::automatic);
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        event.set();
    });
    EXPECT_TRUE(event.wait(10s));
    setter.join();
}

TEST(Event, WaitForAny)
{
    Event first(EventReset::manual), second(EventReset::automatic);
    // With neither event set, the result at the deadline is -1, which cannot be mistaken for an
    // index in the list.
    EXPECT_EQ(platform::waitForAny({&first, &second}, platform::deadlineAfter(1ms)), -1);
    second.set();
    EXPECT_EQ(platform::waitForAny({&first, &second}, platform::deadlineAfter(1ms)), 1);
    EXPECT_FALSE(second.tryTake()) << "taken by the wait";
    first.set();
    second.set();
    // Both are set, and only the one reported is taken: index 0 wins, and second is still there
    // for the tryTake that follows.
    EXPECT_EQ(platform::waitForAny({&first, &second}, platform::deadlineAfter(1ms)), 0) << "list order";
    EXPECT_TRUE(second.tryTake());

    // A manual event is still set after the wait that reported it. Left so, it would win the next
    // wait at once with index 0.
    first.reset();
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        second.set();
    });
    EXPECT_EQ(platform::waitForAny({&first, &second}, platform::deadlineAfter(10s)), 1);
    setter.join();
}

// Each set of an auto-reset event wakes exactly one of several waits.
TEST(Event, AutoResetWakesOneWaiterPerSet)
{
    // idle is never set, so a result of 1 means the waiter took shared, and -1 means it timed out.
    Event shared(EventReset::automatic), idle(EventReset::manual);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (platform::waitForAny({&idle, &shared}, platform::deadlineAfter(10s)) == 1) ++woken;
        });
    }
    for (int i = 0; i < 4; ++i) {
        shared.set();
        // Waits until this set has been counted before making the next one. A set on an event that
        // is still set would add nothing, and one of the four waiters would be left without its
        // wake.
        auto start = std::chrono::steady_clock::now();
        while (woken < i + 1 && std::chrono::steady_clock::now() - start < 10s) std::this_thread::sleep_for(1ms);
    }
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken, 4);
}

TEST(Event, WaitForAllAgainstOneDeadline)
{
    // first stays set throughout, so the outcome depends on second alone.
    Event first(EventReset::manual, true), second(EventReset::manual);
    EXPECT_FALSE(platform::waitForAll({&first, &second}, platform::deadlineAfter(1ms)));
    second.set();
    EXPECT_TRUE(platform::waitForAll({&first, &second}, platform::deadlineAfter(1ms)));
    // An empty list has nothing left to wait for, so it succeeds even with a deadline that is
    // already due.
    EXPECT_TRUE(platform::waitForAll({}, platform::deadlineAfter(0ms)));
}
