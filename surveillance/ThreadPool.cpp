/*
 * Runs one thread per slot and counts those that have left their main function, so that a stop can
 * wait with a time limit, which a plain join cannot. Initialising sizes the thread and slot arrays
 * alike, and the slots are filled before the start. The running flag guards the order: setting up,
 * starting and freeing are refused while it is set, stopping while it is clear. Both counters are
 * shared with the workers and change under endLock.
 */
#include "surveillance/ThreadPool.h"

#include "core/YCheck.h"
#include "surveillance/WaitTime.h"

#include <new>
#include <system_error>

namespace {

constexpr const YWChar* kNullPoolMessage = L"Pointer to the ThreadPool structure must not be NULL";

YResult raiseNullPool() { return y::raise(Y_ERROR_ARGUMENT_NULL, kNullPoolMessage); }

// With 4 slots, 0 to 3 pass, -1 fails the first test and 4 the second. A pool without slots
// accepts no index.
bool isSlotIndex(const ThreadPool& pool, YInt32 index)
{
    return index >= 0 && static_cast<YUInt32>(index) < pool.slotCount;
}

YResult raiseBadIndex() { return y::raise(Y_ERROR_ARGUMENT, L"Index ouf of range"); }

// The count changes under the lock so that a stopping thread cannot miss it between testing the
// counts and going to sleep. The notify comes after the unlock, so the pool must last until this
// thread is joined.
void recordThreadEnd(ThreadPool& pool)
{
    {
        std::lock_guard guard(pool.endLock);
        ++pool.endedCount;
    }
    pool.threadEnded.notify_all();
}

void ThreadPoolThreadProc(ThreadPool* pool, YUInt32 index)
{
    const ThreadPoolSlot slot = pool->slots[index];
    // The main function must not throw: an exception leaving a thread's function ends the process
    // through std::terminate.
    if (slot.main != nullptr) slot.main(slot.data, slot.param);
    // An empty slot is counted too, or endedCount would stay below startedCount and a stop would
    // wait for a thread already gone.
    recordThreadEnd(*pool);
}

} // namespace

YResult ThreadPoolInit(ThreadPool* pool, YUInt32 slotCount)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    // Replacing the arrays of a running pool would drop threads that still run.
    if (pool->running) return y::raise(Y_ERROR_FAILED, L"Cannot init already running thread pool");
    try {
        // Both arrays are made before either swap, so running out of memory leaves the pool with
        // its old arrays and slotCount.
        std::vector<std::thread> threads(slotCount);
        std::vector<ThreadPoolSlot> slots(slotCount);
        pool->threads.swap(threads);
        pool->slots.swap(slots);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    pool->slotCount = slotCount;
    return 0;
}

YResult ThreadPoolSetMain(ThreadPool* pool, YInt32 index, ThreadPoolMain main, void* data, void* param)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    if (!isSlotIndex(*pool, index)) return raiseBadIndex();
    if (main == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"ThreadPool main function must not be NULL");
    if (pool->running) return y::raise(Y_ERROR_FAILED, L"Cannot set main function on already running thread pool");
    pool->slots[static_cast<YUInt32>(index)] = ThreadPoolSlot{main, data, param};
    return 0;
}

YResult ThreadPoolGetParam(ThreadPool* pool, YInt32 index, void** pParam)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    if (pParam == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"Pointer to the param pointer must not be NULL");
    if (!isSlotIndex(*pool, index)) return raiseBadIndex();
    *pParam = pool->slots[static_cast<YUInt32>(index)].param;
    return 0;
}

YResult ThreadPoolStart(ThreadPool* pool)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    if (pool->running) return y::raise(Y_ERROR_FAILED, L"Cannot start already running thread pool");
    {
        std::lock_guard guard(pool->endLock);
        // Reset before the first thread is made, since a quick worker may count its end while the
        // loop is still running.
        pool->startedCount = 0;
        pool->endedCount = 0;
    }
    for (YUInt32 index = 0; index < pool->slotCount; ++index) {
        // A thread that cannot be made is left out, and the stage runs with the others;
        // the stop then waits only for the threads that exist.
        try {
            pool->threads[index] = std::thread(ThreadPoolThreadProc, pool, index);
        } catch (const std::system_error&) {
            continue;
        }
        std::lock_guard guard(pool->endLock);
        // A worker may already have ended by now, so for a moment the counts can read 0 started
        // and 1 ended. They are compared only in ThreadPoolStop, which needs running and so comes
        // after the loop.
        ++pool->startedCount;
    }
    pool->running = true;
    return 0;
}

YResult ThreadPoolStop(ThreadPool* pool, YUInt32 timeoutMs)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    if (!pool->running) return y::raise(Y_ERROR_FAILED, L"Cannot stop not running thread pool");
    {
        std::unique_lock guard(pool->endLock);
        // If 1 of 4 threads could not be made, startedCount is 3 and the wait is over at 3 ends.
        // On a time-out nothing has been joined, so the stop can be called again.
        if (!waitUntilReady(guard, pool->threadEnded, timeoutMs,
                            [pool] { return pool->endedCount == pool->startedCount; }))
            return y::raise(Y_ERROR_OVERFLOW);
    }
    for (std::thread& thread : pool->threads) {
        // A slot whose thread could not be made holds an empty std::thread, and joining that would
        // throw.
        if (thread.joinable()) thread.join();
    }
    pool->running = false;
    return 0;
}

YResult ThreadPoolFree(ThreadPool* pool)
{
    YErrorClear();
    if (pool == nullptr) return raiseNullPool();
    if (pool->running) return y::raise(Y_ERROR_FAILED, L"Cannot free already running thread pool");
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::thread>().swap(pool->threads);
    std::vector<ThreadPoolSlot>().swap(pool->slots);
    pool->slotCount = 0;
    return 0;
}
