// What the fuzz targets over saved bytes share: the core started once per process,
// inputs taken as buffer sizes, and the property check that stops the run.
#pragma once

#include "core/YCore.h"

#include <cstddef>

namespace yfuzz {

// Traps on a broken property, so that libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition) __builtin_trap();
}

// Starts the core on the first input; false for an input longer than a buffer size
// can describe.
inline bool prepareInput(size_t size, YSizeType* pBufferSize)
{
    static const bool started = (YCoreStartup(), true);
    (void)started;
    if (size > Y_SIZE_TYPE_MAX) return false;
    *pBufferSize = static_cast<YSizeType>(size);
    return true;
}

} // namespace yfuzz
