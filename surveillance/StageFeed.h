// What a pipeline stage offers the stage after it: the queue of its results and whether
// it runs. A stage takes work from its feed only while the feeding stage runs.
#pragma once

#include "surveillance/Ring.h"

#include <atomic>

struct StageFeed {
    Ring* queue = nullptr;
    const std::atomic<bool>* running = nullptr;

    bool isRunning() const { return running != nullptr && running->load(std::memory_order_acquire); }
};
