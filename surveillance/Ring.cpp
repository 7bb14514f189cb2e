/*
 * Keeps item pointers in a circular array guarded by one mutex, with one condition variable for
 * waiting pops and one for waiting pushes. A push fills the place at writeIndex and a pop empties
 * the one at readIndex. The count tells a full ring from an empty one, since the two indexes are
 * equal in both cases. RingInit must come before the first push, and RingFree leaves a ring
 * without places.
 */
#include "surveillance/Ring.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "surveillance/WaitTime.h"

namespace {

// With capacity 3 the index runs 0, 1, 2, 0.
void advance(const Ring& ring, YInt32& index) { index = (index + 1) % ring.capacity; }

// Takes the oldest item; the caller holds the lock and has seen count > 0.
void* takeOldest(Ring& ring)
{
    void* item = ring.items[ring.readIndex];
    // RingFree offers every place to its callback, so a taken item left here would be handled
    // twice.
    ring.items[ring.readIndex] = nullptr;
    advance(ring, ring.readIndex);
    --ring.count;
    return item;
}

} // namespace

YResult RingInit(Ring* ring, YInt32 capacity)
{
    YErrorClear();
    if (ring == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"Pointer to a ring structure cannot be NULL");
    // The indexes run modulo the capacity, so an empty ring cannot work.
    if (capacity < 1) return y::raiseOutOfRange(L"capacity");
    void* items = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(static_cast<YSizeType>(capacity) * sizeof(void*), &items));
    std::lock_guard guard(ring->lock);
    // Only the old array is freed, not the items queued in it; drain a used ring first.
    YMemFree(ring->items);
    ring->items = static_cast<void**>(items);
    ring->capacity = capacity;
    ring->count = 0;
    ring->readIndex = 0;
    ring->writeIndex = 0;
    ring->stopped = false;
    return 0;
}

YResult RingPush(Ring* ring, void* item, void** pEvicted, YUInt32 timeoutMs)
{
    if (ring == nullptr || pEvicted == nullptr) return Y_ERROR_ARGUMENT_NULL;
    *pEvicted = nullptr;
    {
        std::unique_lock guard(ring->lock);
        const bool ready = waitUntilReady(guard, ring->placeFreed, timeoutMs,
                                          [ring] { return ring->stopped || ring->count < ring->capacity; });
        // The stop wins over a free place.
        if (ring->stopped) return Y_ERROR_FAILED;
        if (!ready) return Y_ERROR_OVERFLOW;
        *pEvicted = ring->items[ring->writeIndex];
        ring->items[ring->writeIndex] = item;
        advance(*ring, ring->writeIndex);
        ++ring->count;
    }
    // Signalled after the lock is released, so the woken thread need not wait for it.
    ring->itemQueued.notify_one();
    return 0;
}

namespace {

YResult pop(Ring* ring, void** pItem, YUInt32 timeoutMs, bool honourStop)
{
    if (ring == nullptr || pItem == nullptr) return Y_ERROR_ARGUMENT_NULL;
    *pItem = nullptr;
    {
        std::unique_lock guard(ring->lock);
        const bool ready = waitUntilReady(guard, ring->itemQueued, timeoutMs, [ring, honourStop] {
            return (honourStop && ring->stopped) || ring->count > 0;
        });
        // The stop wins over a queued item.
        if (honourStop && ring->stopped) return Y_ERROR_FAILED;
        if (!ready) return Y_ERROR_OVERFLOW;
        *pItem = takeOldest(*ring);
    }
    ring->placeFreed.notify_one();
    return 0;
}

} // namespace

YResult RingPop(Ring* ring, void** pItem, YUInt32 timeoutMs) { return pop(ring, pItem, timeoutMs, true); }

YResult RingDrainPop(Ring* ring, void** pItem, YUInt32 timeoutMs) { return pop(ring, pItem, timeoutMs, false); }

YResult RingSetStopped(Ring* ring, YBool stopped)
{
    if (ring == nullptr) return Y_ERROR_ARGUMENT_NULL;
    {
        std::lock_guard guard(ring->lock);
        ring->stopped = stopped != 0;
    }
    // Reopening makes no waiting condition true, so only a stop has to wake threads, and it must
    // wake them all.
    if (stopped) {
        ring->itemQueued.notify_all();
        ring->placeFreed.notify_all();
    }
    return 0;
}

YResult RingFree(Ring* ring, RingPlaceCallback callback)
{
    if (ring == nullptr) return Y_ERROR_ARGUMENT_NULL;
    std::lock_guard guard(ring->lock);
    YResult result = 0;
    if (callback != nullptr) {
        for (YInt32 index = 0; index < ring->capacity; ++index) {
            // The lock is held here, so the callback must not call into this ring.
            if (callback(index, &ring->items[index]) != 0) {
                result = Y_ERROR_FAILED;
                break;
            }
        }
    }
    YMemFree(ring->items);
    ring->items = nullptr;
    // With capacity and count both 0, neither a push nor a pop finds its condition true: until the
    // next RingInit they time out, or report a stop still set, and do not touch the NULL array.
    ring->capacity = 0;
    ring->count = 0;
    ring->readIndex = 0;
    ring->writeIndex = 0;
    return result;
}
