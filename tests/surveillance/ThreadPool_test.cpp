/*
 * Runs thread pools through their whole cycle of init, setting main functions, start, stop and
 * free, and checks what is refused out of that order. Workers either record their arguments and
 * thread in a shared Record or block on a future, which lets a test hold the pool in its running
 * state for as long as it needs. The fixture publishes its Record through a global pointer before
 * a test and withdraws it after the pool has been stopped and freed. Refusals are checked by code
 * and message, and then by the pool's state being unchanged.
 */
#include "surveillance/ThreadPool.h"

#include "support/error_assertions.h"
#include "support/thread_count.h"
#include "surveillance/WaitTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace {

// What the workers of one test saw: which (data, param) pairs ran and on which threads.
struct Record {
    // Held by workers while they record. The tests read the sets without it, after a stop has
    // waited for the threads.
    std::mutex lock;
    // A multiset, so a main function run twice with the same arguments shows up as an extra call.
    std::multiset<std::pair<void*, void*>> calls;
    std::set<std::thread::id> threads;
};

// A global because both arguments of a main function are already taken by the values under test.
Record* record = nullptr;

void recordingMain(void* data, void* param)
{
    std::lock_guard guard(record->lock);
    record->calls.emplace(data, param);
    record->threads.insert(std::this_thread::get_id());
}

// Runs until the future given as data is ready.
void waitingMain(void* data, void*) { static_cast<std::shared_future<void>*>(data)->wait(); }

class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override { record = &seen; }
    // Stop comes before free, since a running pool refuses to be freed, and is skipped for an idle
    // pool, which refuses to be stopped. The record pointer is cleared last, when no worker can
    // still use it.
    void TearDown() override
    {
        if (pool.running) ThreadPoolStop(&pool, kWaitForever);
        ThreadPoolFree(&pool);
        record = nullptr;
    }

    ThreadPool pool;
    Record seen;
    // Just their addresses matter, as distinct values to recognise in the recorded calls.
    int a = 0, b = 0, c = 0;
};

TEST_F(ThreadPoolTest, RunsEachSlotsMainOnceOnAThreadOfItsOwn)
{
    ASSERT_EQ(ThreadPoolInit(&pool, 3), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 0, recordingMain, &a, &b), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 2, recordingMain, &c, nullptr), 0);
    ASSERT_EQ(ThreadPoolStart(&pool), 0);
    ASSERT_EQ(ThreadPoolStop(&pool, kWaitForever), 0);

    // Slot 1 has no main function: its thread ends without calling anything.
    const std::multiset<std::pair<void*, void*>> expected{{&a, &b}, {&c, nullptr}};
    EXPECT_EQ(seen.calls, expected);
    EXPECT_EQ(seen.threads.size(), 2u);
    EXPECT_EQ(seen.threads.count(std::this_thread::get_id()), 0u);
    EXPECT_FALSE(pool.running);
}

TEST_F(ThreadPoolTest, StopWaitsForEveryThreadAndLeavesNoneBehind)
{
    constexpr YUInt32 kThreads = 5;
    const int before = ytest::threadCount();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_EQ(ThreadPoolInit(&pool, kThreads), 0);
    for (YInt32 index = 0; index < static_cast<YInt32>(kThreads); ++index)
        ASSERT_EQ(ThreadPoolSetMain(&pool, index, waitingMain, &released, nullptr), 0);
    ASSERT_EQ(ThreadPoolStart(&pool), 0);
    // The workers are all blocked on the future, so none can have ended before the count is taken:
    // five more than before.
    EXPECT_EQ(ytest::threadCount(), before + static_cast<int>(kThreads));

    // A stop with a time limit gives up while the threads still run, and keeps the pool.
    EXPECT_Y_ERROR(ThreadPoolStop(&pool, 10), Y_ERROR_OVERFLOW, L"Overflow occured");
    EXPECT_TRUE(pool.running);

    // Without this the unlimited stop below would wait forever on the blocked workers.
    release.set_value();
    ASSERT_EQ(ThreadPoolStop(&pool, kWaitForever), 0);
    EXPECT_TRUE(ytest::threadCountReturnsTo(before));
}

TEST_F(ThreadPoolTest, StartsAgainAfterAStop)
{
    ASSERT_EQ(ThreadPoolInit(&pool, 2), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 0, recordingMain, &a, nullptr), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 1, recordingMain, &b, nullptr), 0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(ThreadPoolStart(&pool), 0);
        ASSERT_EQ(ThreadPoolStop(&pool, kWaitForever), 0);
    }
    // Two slots in two runs make four calls, so the main functions and their arguments survive a
    // stop and need not be set again.
    EXPECT_EQ(seen.calls.size(), 4u);
}

TEST_F(ThreadPoolTest, RefusesWhatItsRunningStateForbids)
{
    // Keeps the single worker alive, so the refusals below meet a pool that is certainly still
    // running.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_EQ(ThreadPoolInit(&pool, 1), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 0, waitingMain, &released, nullptr), 0);
    EXPECT_Y_ERROR(ThreadPoolStop(&pool, kWaitForever), Y_ERROR_FAILED, L"Cannot stop not running thread pool");

    ASSERT_EQ(ThreadPoolStart(&pool), 0);
    EXPECT_Y_ERROR(ThreadPoolStart(&pool), Y_ERROR_FAILED, L"Cannot start already running thread pool");
    EXPECT_Y_ERROR(ThreadPoolFree(&pool), Y_ERROR_FAILED, L"Cannot free already running thread pool");
    EXPECT_Y_ERROR(ThreadPoolInit(&pool, 4), Y_ERROR_FAILED, L"Cannot init already running thread pool");
    EXPECT_Y_ERROR(ThreadPoolSetMain(&pool, 0, recordingMain, nullptr, nullptr), Y_ERROR_FAILED,
                   L"Cannot set main function on already running thread pool");
    // The refused init asked for four slots; the pool still has its one.
    EXPECT_EQ(pool.slotCount, 1u);

    release.set_value();
    ASSERT_EQ(ThreadPoolStop(&pool, kWaitForever), 0);
    EXPECT_EQ(ThreadPoolFree(&pool), 0);
    // The refused recordingMain never replaced waitingMain, or the worker would have left a call
    // here.
    EXPECT_TRUE(seen.calls.empty());
}

TEST_F(ThreadPoolTest, ChecksSlotIndexesAndPointers)
{
    ASSERT_EQ(ThreadPoolInit(&pool, 2), 0);
    ASSERT_EQ(ThreadPoolSetMain(&pool, 1, recordingMain, &a, &b), 0);
    void* param = nullptr;
    ASSERT_EQ(ThreadPoolGetParam(&pool, 1, &param), 0);
    // The second pointer is returned, not the data pointer &a.
    EXPECT_EQ(param, &b);

    // With two slots the valid indexes are 0 and 1, so these are the nearest values outside on
    // either side.
    for (YInt32 index : {2, -1}) {
        SCOPED_TRACE(index);
        EXPECT_Y_ERROR(ThreadPoolSetMain(&pool, index, recordingMain, nullptr, nullptr), Y_ERROR_ARGUMENT,
                       L"Index ouf of range");
        EXPECT_Y_ERROR(ThreadPoolGetParam(&pool, index, &param), Y_ERROR_ARGUMENT, L"Index ouf of range");
    }
    EXPECT_Y_ERROR(ThreadPoolSetMain(&pool, 0, nullptr, nullptr, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"ThreadPool main function must not be NULL");
    EXPECT_Y_ERROR(ThreadPoolGetParam(&pool, 0, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"Pointer to the param pointer must not be NULL");
}

TEST(ThreadPoolArguments, EveryFunctionRefusesANullPool)
{
    const std::wstring message = L"Pointer to the ThreadPool structure must not be NULL";
    void* param = nullptr;
    EXPECT_Y_ERROR(ThreadPoolInit(nullptr, 1), Y_ERROR_ARGUMENT_NULL, message);
    EXPECT_Y_ERROR(ThreadPoolSetMain(nullptr, 0, recordingMain, nullptr, nullptr), Y_ERROR_ARGUMENT_NULL, message);
    EXPECT_Y_ERROR(ThreadPoolGetParam(nullptr, 0, &param), Y_ERROR_ARGUMENT_NULL, message);
    EXPECT_Y_ERROR(ThreadPoolStart(nullptr), Y_ERROR_ARGUMENT_NULL, message);
    EXPECT_Y_ERROR(ThreadPoolStop(nullptr, 0), Y_ERROR_ARGUMENT_NULL, message);
    EXPECT_Y_ERROR(ThreadPoolFree(nullptr), Y_ERROR_ARGUMENT_NULL, message);
}

TEST(ThreadPoolArguments, SuccessClearsAnEarlierError)
{
    ThreadPool pool;
    // Fails on purpose, to leave an error record that the next successful call has to clear.
    ThreadPoolInit(nullptr, 1);
    ASSERT_EQ(ThreadPoolInit(&pool, 0), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr);
    ASSERT_EQ(ThreadPoolStart(&pool), 0);
    // A pool of zero slots is valid, and a stop with no time to wait succeeds because there is no
    // thread to wait for.
    ASSERT_EQ(ThreadPoolStop(&pool, 0), 0);
    EXPECT_EQ(ThreadPoolFree(&pool), 0);
}

} // namespace
