// Starting and stopping the threads of one stage the way every stage does: a running
// flag that the threads watch, the stage's output queue (if it has one of its own) and
// its pool.
#pragma once

#include "surveillance/Ring.h"
#include "surveillance/ThreadPool.h"
#include "surveillance/TrackLife.h"

#include <atomic>
#include <vector>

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

// Makes a new per-thread object (a face extractor, a matcher).
typedef YResult (*StageObjectCreate)(HYObject* pObject);

// Builds a stage's queue of threadCount places and its pool of threadCount threads, each
// running worker(stage, its object) with a new object of create, kept in objects. -12
// "threadCount is out of range" below 1. On failure what was made stays for the stage's
// free (the objects are the caller's to free).
YResult buildStageThreads(Ring* queue, ThreadPool& pool, std::vector<HYObject>& objects, YInt32 threadCount,
                          StageObjectCreate create, ThreadPoolMain worker, void* stage);

// Disposes of an item that leaves the pipeline.
typedef void (*StageItemDiscard)(void* item);

// Queues item, retrying a full queue for as long as running holds, timeoutMs at a time.
// Whether it was queued; one that was not, and anything the push evicted, is discarded.
bool queueWhileRunning(Ring* queue, void* item, YUInt32 timeoutMs, const std::atomic<bool>& running,
                       StageItemDiscard discard);
