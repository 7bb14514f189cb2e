// Starting and stopping the threads of one stage the way every stage does: a running
// flag that the threads watch, the stage's output queue (if it has one of its own) and
// its pool.
#pragma once

#include "surveillance/Ring.h"
#include "surveillance/ThreadPool.h"
#include "surveillance/TrackLife.h"

#include <atomic>

// Marks the stage running and opens its queue, then starts the pool; a failure to
// start leaves the stage not running. -7 when it already runs.
YResult startStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool);

// Empties a stopped stage's queue, disposing of each item as its kind needs.
typedef void (*StageQueueDrain)(Ring* queue);

// Clears the flag and stops the queue, which wakes every thread waiting on it, then
// waits for the threads and empties the queue with drain (by default discarding track
// snapshots). Whether the stage ran.
bool stopStageThreads(std::atomic<bool>& running, Ring* queue, ThreadPool& pool,
                      StageQueueDrain drain = TrackSnapshotDrain);
