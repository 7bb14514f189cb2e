// Counting the heap allocations of a stretch of code, to show that it allocates nothing,
// and making them fail, to show what a function does when memory runs out.
//
// Link the object library vigilux_test_counting_allocator into the test binary: it
// replaces malloc, calloc, realloc and the plain forms of operator new and delete for
// the whole binary and passes them on to the C library (or, in a sanitizer build, to
// AddressSanitizer's allocator), counting the calls made while a counter is alive.
//
//     ytest::AllocationCounter allocations;
//     convertRows();
//     EXPECT_EQ(allocations.count(), 0u);
//
// A test that relies on the counts or on failed allocations starts with
// Y_REQUIRE_ALLOCATION_COUNTING().
#pragma once

#include <cstddef>

namespace ytest {

// Counts the allocations made by the calling thread from construction on; nested
// counters see their own stretch and leave the outer one counting.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;

    // The largest single request (in bytes) made by the calling thread from
    // construction on; 0 when there was none.
    std::size_t largest() const;

    // The bytes requested by the calling thread from construction on, summed over every
    // request (what was freed in between included).
    std::size_t bytes() const;

    // Whether allocations reach the counting entry points at all: not under valgrind,
    // which replaces the heap functions of the whole process with its own.
    static bool works();

private:
    std::size_t start_;
    std::size_t startBytes_;
    std::size_t outerLargest_;
};

// While alive, the calling thread's allocations succeed `successes` times, the next one
// returns NULL (operator new throws std::bad_alloc) and those after it succeed again, so
// that the failure can still be recorded:
//
//     ytest::AllocationFailure failure(1); // the second allocation fails
//     EXPECT_EQ(filterInPlace(), -4);
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t successes);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the allocation has been refused (false: the code made too few to reach it).
    bool failed() const;

private:
    std::size_t previousBudget_;
    int previousActive_;
};

} // namespace ytest

#define Y_REQUIRE_ALLOCATION_COUNTING()                                                                     \
    do {                                                                                                    \
        if (!::ytest::AllocationCounter::works()) GTEST_SKIP() << "heap allocations cannot be counted here"; \
    } while (0)
