// Nothing may leave a module's export or camera slot: the module's C++ failures become
// result codes at the boundary.
#pragma once

#include "core/YCheck.h"
#include "core/YErrors.h"

#include <new>

// Runs operation and returns its result; memory exhaustion becomes -4, anything else
// that it throws -1.
template <class Operation>
YResult ModuleGuarded(Operation operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    } catch (...) {
        return y::raise(Y_ERROR_FAILED);
    }
}
