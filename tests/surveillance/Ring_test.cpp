/*
 * Exercises a bounded queue of pointers that threads fill and empty, with a time limit on each
 * push and pop. The tests cover the order of items, the result codes for a timeout
 * (Y_ERROR_OVERFLOW) and for a stopped queue (Y_ERROR_FAILED), and what freeing the queue offers
 * to its callback. A stop is a lasting state that refuses pushes and pops but leaves queued items
 * in place, where RingDrainPop can still fetch them. Tests in the fixture call makeRing before
 * they use the shared ring, and TearDown frees it.
 */
#include "surveillance/Ring.h"

#include "support/error_assertions.h"
#include "surveillance/WaitTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Items are small integers dressed as pointers; the queue never looks behind them.
void* itemOf(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

class RingTest : public ::testing::Test {
protected:
    void makeRing(YInt32 capacity) { ASSERT_EQ(RingInit(&ring, capacity), 0); }
    void TearDown() override { RingFree(&ring, nullptr); }

    // Needs a free place already, since the wait is 0. The evicted pointer starts out non-NULL, so
    // the check proves that RingPush itself wrote the NULL.
    void push(std::uintptr_t value)
    {
        void* evicted = itemOf(1);
        ASSERT_EQ(RingPush(&ring, itemOf(value), &evicted, 0), 0);
        EXPECT_EQ(evicted, nullptr);
    }

    Ring ring;
};

TEST_F(RingTest, HandsItemsOutOldestFirstAcrossTheWrap)
{
    // Two items per round do not divide three places, so the rounds start at different places: in
    // a circular buffer the second pair takes the last place and then the first.
    makeRing(3);
    for (std::uintptr_t round = 0; round < 3; ++round) {
        push(10 * round + 1);
        push(10 * round + 2);
        void* item = nullptr;
        ASSERT_EQ(RingPop(&ring, &item, 0), 0);
        EXPECT_EQ(item, itemOf(10 * round + 1));
        ASSERT_EQ(RingPop(&ring, &item, 0), 0);
        EXPECT_EQ(item, itemOf(10 * round + 2));
    }
    EXPECT_EQ(ring.count, 0);
}

TEST_F(RingTest, TimesOutOnAnEmptyOrFullQueue)
{
    makeRing(1);
    // The output starts as a non-NULL marker, which shows that a failed pop clears it instead of
    // leaving the old value.
    void* item = itemOf(7);
    EXPECT_EQ(RingPop(&ring, &item, 5), Y_ERROR_OVERFLOW);
    EXPECT_EQ(item, nullptr);

    push(1);
    void* evicted = itemOf(7);
    EXPECT_EQ(RingPush(&ring, itemOf(2), &evicted, 1), Y_ERROR_OVERFLOW);
    EXPECT_EQ(evicted, nullptr);
    // Nothing of the refused push was stored.
    ASSERT_EQ(RingPop(&ring, &item, 0), 0);
    EXPECT_EQ(item, itemOf(1));
    EXPECT_EQ(RingPop(&ring, &item, 0), Y_ERROR_OVERFLOW);
}

TEST_F(RingTest, StopWinsOverAReadyPlaceOrItemButNotOverADrain)
{
    makeRing(2);
    push(1);
    ASSERT_EQ(RingSetStopped(&ring, 1), 0);

    // One item and one free place are ready here, so without the stop both calls would succeed at
    // once. The stop is checked first, even with an endless wait.
    void* item = itemOf(7);
    EXPECT_EQ(RingPop(&ring, &item, kWaitForever), Y_ERROR_FAILED);
    EXPECT_EQ(item, nullptr);
    void* evicted = itemOf(7);
    EXPECT_EQ(RingPush(&ring, itemOf(2), &evicted, kWaitForever), Y_ERROR_FAILED);
    EXPECT_EQ(evicted, nullptr);

    // The refused pop left item 1 queued. A drain ignores the stop, and once the queue is empty it
    // reports a timeout rather than Y_ERROR_FAILED.
    ASSERT_EQ(RingDrainPop(&ring, &item, 1), 0);
    EXPECT_EQ(item, itemOf(1));
    EXPECT_EQ(RingDrainPop(&ring, &item, 1), Y_ERROR_OVERFLOW);
    EXPECT_EQ(item, nullptr);
}

TEST_F(RingTest, ClearingTheStopKeepsTheQueuedItems)
{
    makeRing(2);
    push(1);
    push(2);
    ASSERT_EQ(RingSetStopped(&ring, 1), 0);
    ASSERT_EQ(RingSetStopped(&ring, 0), 0);
    void* item = nullptr;
    ASSERT_EQ(RingPop(&ring, &item, 0), 0);
    EXPECT_EQ(item, itemOf(1));
    // Item 1 has just left, so this push finds room in the queue of two; it must still come out
    // after item 2.
    push(3);
    ASSERT_EQ(RingPop(&ring, &item, 0), 0);
    EXPECT_EQ(item, itemOf(2));
}

TEST_F(RingTest, StopReleasesEveryWaitingThreadOfBothSides)
{
    // The fixture's ring stays empty to block the pops, while the local one holds its single item
    // to block the pushes.
    makeRing(1);
    Ring full;
    ASSERT_EQ(RingInit(&full, 1), 0);
    void* evicted = nullptr;
    ASSERT_EQ(RingPush(&full, itemOf(1), &evicted, 0), 0);

    std::vector<std::thread> waiters;
    std::atomic<int> stoppedCount{0};
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            void* item = nullptr;
            if (RingPop(&ring, &item, kWaitForever) == Y_ERROR_FAILED) ++stoppedCount;
        });
        waiters.emplace_back([&] {
            void* evictedItem = nullptr;
            if (RingPush(&full, itemOf(2), &evictedItem, kWaitForever) == Y_ERROR_FAILED) ++stoppedCount;
        });
    }
    // A thread that has not begun to wait yet still gets Y_ERROR_FAILED, because the stop
    // persists. The expected six therefore does not depend on how the threads are scheduled.
    RingSetStopped(&ring, 1);
    RingSetStopped(&full, 1);
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(stoppedCount, 6);
    RingFree(&full, nullptr);
}

TEST_F(RingTest, ManyProducersAndConsumersPassEveryItemOnce)
{
    constexpr int kThreadsPerSide = 8;
    constexpr std::uintptr_t kItemCount = 100000;
    makeRing(8);
    std::vector<std::atomic<int>> arrivals(kItemCount);
    std::atomic<std::uintptr_t> nextItem{0};
    std::atomic<std::uintptr_t> received{0};

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreadsPerSide; ++i) {
        threads.emplace_back([&] {
            // The atomic increment gives each value to one producer; a producer that draws a
            // number at or past kItemCount ends.
            for (std::uintptr_t value = nextItem++; value < kItemCount; value = nextItem++) {
                void* evicted = nullptr;
                // Values are stored plus one: a NULL item would look like a free place.
                ASSERT_EQ(RingPush(&ring, itemOf(value + 1), &evicted, kWaitForever), 0);
            }
        });
        threads.emplace_back([&] {
            void* item = nullptr;
            while (RingPop(&ring, &item, kWaitForever) == 0) {
                ++arrivals[reinterpret_cast<std::uintptr_t>(item) - 1];
                // The consumer that takes the last item stops the ring, which releases the other
                // consumers from their endless waits. No push can be refused by this, as all items
                // have already been through the queue.
                if (++received == kItemCount) RingSetStopped(&ring, 1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(received, kItemCount);
    std::uintptr_t wrong = 0;
    // Counts lost items (0 arrivals) and duplicated ones (2 or more) alike.
    for (const std::atomic<int>& count : arrivals) wrong += count != 1;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(RingTest, FreeOffersEveryPlaceUntilTheCallbackRefuses)
{
    // Static because the lambda captures nothing, which lets it be passed as a plain function
    // pointer.
    static std::vector<std::pair<YInt32, void*>> offered;
    static YInt32 refuseAt;
    const auto callback = [](YInt32 placeIndex, void** place) -> YInt32 {
        offered.emplace_back(placeIndex, *place);
        return placeIndex == refuseAt ? 1 : 0;
    };

    struct Case {
        YInt32 refuseAt;
        YResult result;
        size_t offeredCount;
    };
    // No place has index -1, so the first case offers all three places, empty ones included. In
    // the second, the callback refuses place 1, so place 2 is not offered and the result is
    // Y_ERROR_FAILED.
    for (const Case& c : {Case{-1, 0, 3}, Case{1, Y_ERROR_FAILED, 2}}) {
        offered.clear();
        refuseAt = c.refuseAt;
        makeRing(3);
        push(5);
        EXPECT_EQ(RingFree(&ring, callback), c.result);
        ASSERT_EQ(offered.size(), c.offeredCount);
        EXPECT_EQ(offered[0], std::make_pair(0, itemOf(5)));
        EXPECT_EQ(offered[1], std::make_pair(1, static_cast<void*>(nullptr)));
        // The storage is gone even after a refusal, so the next case can initialise the same ring
        // again.
        EXPECT_EQ(ring.items, nullptr);
    }
}

TEST(RingArguments, InitChecksItsArguments)
{
    EXPECT_Y_ERROR(RingInit(nullptr, 1), Y_ERROR_ARGUMENT_NULL, L"Pointer to a ring structure cannot be NULL");
    Ring ring;
    EXPECT_Y_ERROR(RingInit(&ring, 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"capacity is out of range", L"capacity");
    EXPECT_EQ(ring.items, nullptr);
}

// The queue operations report bad arguments through their return value alone. The record left by
// RingInit serves as a marker that must survive all of these calls.
TEST(RingArguments, QueueOperationsLeaveTheErrorRecordAlone)
{
    RingInit(nullptr, 1); // leaves a record behind
    void* place = nullptr;
    EXPECT_EQ(RingPush(nullptr, nullptr, &place, 0), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(RingPop(nullptr, &place, 0), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(RingDrainPop(nullptr, &place, 0), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(RingSetStopped(nullptr, 1), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(RingFree(nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_ARGUMENT_NULL, L"Pointer to a ring structure cannot be NULL"));

    Ring ring;
    ASSERT_EQ(RingInit(&ring, 1), 0);
    // Plants the marker again, so the check below does not depend on what the successful RingInit
    // did to the record.
    RingInit(nullptr, 1);
    EXPECT_EQ(RingPush(&ring, nullptr, nullptr, 0), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(RingPop(&ring, nullptr, 0), Y_ERROR_ARGUMENT_NULL);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_ARGUMENT_NULL, L"Pointer to a ring structure cannot be NULL"));
    RingFree(&ring, nullptr);
}

} // namespace
