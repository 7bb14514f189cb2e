// Counting the heap allocations of a stretch of code, to show that it allocates nothing.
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
// A test that relies on the counts starts with Y_REQUIRE_ALLOCATION_COUNTING().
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

    // Whether allocations reach the counting entry points at all: not under valgrind,
    // which replaces the heap functions of the whole process with its own.
    static bool works();

private:
    std::size_t start_;
};

} // namespace ytest

#define Y_REQUIRE_ALLOCATION_COUNTING()                                                                     \
    do {                                                                                                    \
        if (!::ytest::AllocationCounter::works()) GTEST_SKIP() << "heap allocations cannot be counted here"; \
    } while (0)
