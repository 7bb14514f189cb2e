// The bounded blocking queue between two pipeline stages: a stage puts its results into
// its own Ring and the next stage takes them out. Items are pointers; the queue never
// copies or frees what they point to.
//
// Any number of threads may push and pop at once. Once stopped, every waiting and every
// new push or pop ends at once with -1 (even with a place or an item ready) until the
// stop is cleared; RingDrainPop ignores the stop, so a stopped stage can empty its queue.
//
// Push, pop and drain leave the calling thread's error record alone; a NULL ring or
// out-pointer gives -11 without a message.
#pragma once

#include "core/YErrors.h"
#include "core/YTypes.h"

#include <condition_variable>
#include <mutex>

struct Ring {
    YInt32 capacity = 0;
    YInt32 count = 0;
    void** items = nullptr; // capacity places; a free place holds NULL
    YInt32 readIndex = 0;   // both indexes run modulo capacity
    YInt32 writeIndex = 0;
    bool stopped = false;

    // Guards everything above.
    std::mutex lock;
    std::condition_variable itemQueued;
    std::condition_variable placeFreed;
};

// Called by RingFree for each place; a non-zero answer ends the walk.
typedef YInt32 (*RingPlaceCallback)(YInt32 placeIndex, void** place);

// Empties the ring and gives it capacity places (at least 1), not stopped. Clears the
// error record.
YResult RingInit(Ring* ring, YInt32 capacity);

// Waits up to timeoutMs (kWaitForever: no limit) for a free place and stores item there;
// *pEvicted receives what that place held (NULL while the ring is consistent).
// -1 stopped, -8 time-out.
YResult RingPush(Ring* ring, void* item, void** pEvicted, YUInt32 timeoutMs);

// Waits up to timeoutMs for an item and takes the oldest. -1 stopped, -8 time-out, both
// with *pItem NULL.
YResult RingPop(Ring* ring, void** pItem, YUInt32 timeoutMs);

// Like RingPop, but ignores the stop: -8 when no item comes within timeoutMs.
YResult RingDrainPop(Ring* ring, void** pItem, YUInt32 timeoutMs);

// Stops (stopped non-zero) or reopens the ring; stopping wakes every waiting thread.
YResult RingSetStopped(Ring* ring, YBool stopped);

// Offers every place, from 0 to capacity-1, to callback when one is given, then frees
// the places. -1 when the callback ended the walk early (the places are freed all the
// same).
YResult RingFree(Ring* ring, RingPlaceCallback callback);
