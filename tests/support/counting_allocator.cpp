// Replaces the heap entry points of the test binary with counting ones. The binary's
// own definitions come first in symbol lookup, so every library and the C++ run-time
// reach them; they hand each call on to AddressSanitizer's allocator when it is linked
// in (its entry points are found through weak references) and to the C library's
// otherwise. free is left alone: it reaches the same allocator that served the block.
#include "support/counting_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __interceptor_malloc(size_t size) __attribute__((weak));
void* __interceptor_calloc(size_t count, size_t size) __attribute__((weak));
void* __interceptor_realloc(void* block, size_t size) __attribute__((weak));
}

namespace {

// Per thread, no constructor: safe to touch from inside malloc at any time.
__attribute__((tls_model("initial-exec"))) thread_local std::size_t allocationCount = 0;
__attribute__((tls_model("initial-exec"))) thread_local int activeCounters = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t largestRequest = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t requestedBytes = 0;

// The failure switch: while active, allocations take from the budget; the one that finds
// it spent fails and switches it off.
__attribute__((tls_model("initial-exec"))) thread_local int failureActive = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t failureBudget = 0;
__attribute__((tls_model("initial-exec"))) thread_local int failureHappened = 0;

inline void noteAllocation(std::size_t size)
{
    if (activeCounters > 0) {
        ++allocationCount;
        if (size > largestRequest) largestRequest = size;
        requestedBytes += size;
    }
}

// Whether this allocation is to fail. Left uninstrumented: the sanitizers' own start-up
// allocates before their shadow memory exists.
__attribute__((no_sanitize("address", "undefined"))) bool refuseAllocation()
{
    if (!failureActive) return false;
    if (failureBudget > 0) {
        --failureBudget;
        return false;
    }
    failureActive = 0;
    failureHappened = 1;
    return true;
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    noteAllocation(size);
    if (refuseAllocation()) return nullptr;
    return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    noteAllocation(size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
    if (refuseAllocation()) return nullptr;
    return __interceptor_calloc != nullptr ? __interceptor_calloc(count, size) : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
    noteAllocation(size);
    if (refuseAllocation()) return nullptr;
    return __interceptor_realloc != nullptr ? __interceptor_realloc(block, size) : __libc_realloc(block, size);
}

} // extern "C"

// The plain forms of new and delete go through malloc and free, so that they are
// counted and their blocks are freed by the allocator that made them.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace ytest {

// Each counter sees the largest request of its own stretch; the enclosing one's is
// restored to cover both when it ends.
AllocationCounter::AllocationCounter()
    : start_(allocationCount), startBytes_(requestedBytes), outerLargest_(largestRequest)
{
    largestRequest = 0;
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
    if (outerLargest_ > largestRequest) largestRequest = outerLargest_;
}

std::size_t AllocationCounter::count() const { return allocationCount - start_; }

std::size_t AllocationCounter::largest() const { return largestRequest; }

std::size_t AllocationCounter::bytes() const { return requestedBytes - startBytes_; }

bool AllocationCounter::works()
{
    static const bool counted = [] {
        AllocationCounter counter;
        void* volatile block = std::malloc(16);
        std::free(block);
        return counter.count() > 0;
    }();
    return counted;
}

AllocationFailure::AllocationFailure(std::size_t successes)
    : previousBudget_(failureBudget), previousActive_(failureActive)
{
    failureBudget = successes;
    failureActive = 1;
    failureHappened = 0;
}

AllocationFailure::~AllocationFailure()
{
    failureBudget = previousBudget_;
    failureActive = previousActive_;
}

bool AllocationFailure::failed() const { return failureHappened != 0; }

} // namespace ytest
