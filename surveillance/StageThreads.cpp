/*
 * Carries one stage's threads from build to stop, around a shared running flag, an output queue
 * and a pool. The queue and pool are sized and the workers bound to their objects first; a start
 * then opens the queue ahead of the threads. A stop goes through the flag, the queue and the
 * threads in that order, and drains last. The retry loop for full queues watches the same flag, so
 * clearing it also ends a push that keeps timing out.
 */
#include "surveillance/StageThreads.h"

#include "core/YCheck.h"
#include "surveillance/WaitTime.h"

#include <new>

YResult startStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool)
{
    if (running) return y::raise(Y_ERROR_INVALID_OPERATION);
    // Set before the pool starts, because a worker may run before ThreadPoolStart returns and
    // would otherwise find its stage stopped.
    running = true;
    if (queue != nullptr) RingSetStopped(queue, Y_FALSE);
    const YResult result = ThreadPoolStart(&pool);
    if (result < 0) running = false;
    return result;
}

bool stopStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool, StageQueueDrain drain)
{
    // The exchange lets one of several callers do the stop; the others get false and touch neither
    // queue nor pool.
    if (!running.exchange(false)) return false;
    if (queue != nullptr) RingSetStopped(queue, Y_TRUE);
    ThreadPoolStop(&pool, kWaitForever);
    if (queue != nullptr) drain(queue);
    return true;
}

YResult buildStageThreads(Ring* queue, ThreadPool& pool, std::vector<HYObject>& objects, YInt32 threadCount,
                          StageObjectCreate create, ThreadPoolMain worker, void* stage)
{
    if (threadCount < 1) return y::raiseOutOfRange(L"threadCount");
    Y_RETURN_IF_FAILED(RingInit(queue, threadCount));
    Y_RETURN_IF_FAILED(ThreadPoolInit(&pool, static_cast<YUInt32>(threadCount)));
    try {
        // With objects empty on entry, this keeps push_back below from allocating, so an object
        // just created is always recorded for the caller to free.
        objects.reserve(static_cast<size_t>(threadCount));
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    for (YInt32 index = 0; index < threadCount; ++index) {
        HYObject object = nullptr;
        Y_RETURN_IF_FAILED(create(&object));
        objects.push_back(object);
        Y_RETURN_IF_FAILED(ThreadPoolSetMain(&pool, index, worker, stage, object));
    }
    return 0;
}

bool queueWhileRunning(Ring* queue, void* item, YUInt32 timeoutMs, const std::atomic<bool>& running,
                       StageItemDiscard discard)
{
    for (;;) {
        void* evicted = nullptr;
        const YResult result = RingPush(queue, item, &evicted, timeoutMs);
        if (evicted != nullptr) discard(evicted);
        if (result >= 0) return true;
        // Only a full queue on a running stage is tried again; any other failure, or a cleared
        // flag, gives the item up.
        if (result != Y_ERROR_OVERFLOW || !running.load(std::memory_order_acquire)) break;
    }
    discard(item);
    return false;
}
