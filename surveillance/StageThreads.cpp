#include "surveillance/StageThreads.h"

#include "core/YCheck.h"
#include "surveillance/WaitTime.h"

YResult startStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool)
{
    if (running) return y::raise(Y_ERROR_INVALID_OPERATION);
    running = true;
    if (queue != nullptr) RingSetStopped(queue, Y_FALSE);
    const YResult result = ThreadPoolStart(&pool);
    if (result < 0) running = false;
    return result;
}

bool stopStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool, StageQueueDrain drain)
{
    if (!running.exchange(false)) return false;
    if (queue != nullptr) RingSetStopped(queue, Y_TRUE);
    ThreadPoolStop(&pool, kWaitForever);
    if (queue != nullptr) drain(queue);
    return true;
}
