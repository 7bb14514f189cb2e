// The worker threads of one pipeline stage: one thread per slot, each running its slot's
// main function once. The pool does not tell its threads to end: the stage clears its
// own running flag and stops its queue, and then waits for the threads in
// ThreadPoolStop.
//
// A pool is driven by the thread that owns its stage; its own threads only read their
// slots. Every function clears the error record on entry.
#pragma once

#include "core/YErrors.h"
#include "core/YTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A worker's body, called as main(data, param): in the engine data is the stage and
// param the thread's own object.
typedef void (*ThreadPoolMain)(void* data, void* param);

struct ThreadPoolSlot {
    ThreadPoolMain main = nullptr;
    void* data = nullptr;
    void* param = nullptr;
};

struct ThreadPool {
    YUInt32 slotCount = 0;
    std::atomic<bool> running{false};
    std::vector<std::thread> threads;
    std::vector<ThreadPoolSlot> slots;

    // How many of the started threads have left their main function, so that a stop can
    // wait for them with a time limit.
    std::mutex endLock;
    std::condition_variable threadEnded;
    YUInt32 startedCount = 0;
    YUInt32 endedCount = 0;
};

// Makes slotCount empty slots. -1 while running.
YResult ThreadPoolInit(ThreadPool* pool, YUInt32 slotCount);

YResult ThreadPoolSetMain(ThreadPool* pool, YInt32 index, ThreadPoolMain main, void* data, void* param);
YResult ThreadPoolGetParam(ThreadPool* pool, YInt32 index, void** pParam);

// Starts one thread per slot, in slot order; a slot without a main function ends its
// thread at once.
YResult ThreadPoolStart(ThreadPool* pool);

// Waits up to timeoutMs (kWaitForever: no limit) for every thread to end, then reaps
// them. -8 when some thread is still running at the limit; the pool stays running.
YResult ThreadPoolStop(ThreadPool* pool, YUInt32 timeoutMs);

YResult ThreadPoolFree(ThreadPool* pool);
