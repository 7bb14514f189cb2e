// Runs a call once for each of its heap allocations, with that allocation failing.
#pragma once

#include "support/counting_allocator.h"

#include <cstddef>

namespace ytest {

// For k = 0, 1, ...: runs call() with its k-th allocation failing and hands its result to
// check, until a run reaches no k-th allocation. Returns the number of failing runs.
template <typename Call, typename Check>
std::size_t failEachAllocation(Call call, Check check)
{
    for (std::size_t k = 0;; ++k) {
        auto result = decltype(call()){};
        bool failed = false;
        {
            AllocationFailure failure(k);
            result = call();
            failed = failure.failed();
        }
        if (!failed) return k;
        check(result);
    }
}

} // namespace ytest
