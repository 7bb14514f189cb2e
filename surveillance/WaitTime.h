// Time limits of the engine's blocking waits, in milliseconds.
#pragma once

#include "core/YTypes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// A wait with this limit waits until its condition holds, however long that takes.
inline constexpr YUInt32 kWaitForever = 0xFFFFFFFFu;

// Waits on condition until ready() holds or timeoutMs has passed on the steady clock
// (the wall clock may jump). Returns whether ready() holds.
template <typename Ready>
bool waitUntilReady(std::unique_lock<std::mutex>& guard, std::condition_variable& condition, YUInt32 timeoutMs,
                    Ready ready)
{
    if (timeoutMs == kWaitForever) {
        condition.wait(guard, ready);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return condition.wait_until(guard, deadline, ready);
}
