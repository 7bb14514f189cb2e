// Floating-point exceptions held for the lifetime of a scope: the caller's exception
// flags are saved and cleared, traps are masked (non-stop mode) while the scope runs, and
// the caller's whole floating-point environment (flags, masks, rounding) comes back when
// it ends, so nothing the clustering raises reaches the caller.
#pragma once

#include <cfenv>

class HeldFloatingPointExceptions {
public:
    HeldFloatingPointExceptions() { std::feholdexcept(&callerState_); }
    ~HeldFloatingPointExceptions() { std::fesetenv(&callerState_); }

    HeldFloatingPointExceptions(const HeldFloatingPointExceptions&) = delete;
    HeldFloatingPointExceptions& operator=(const HeldFloatingPointExceptions&) = delete;

private:
    std::fenv_t callerState_{};
};
