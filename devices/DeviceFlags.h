// Boolean fields of device objects that one thread reads while another writes them
// (a camera's capture and mirror flags, a scanner's capturing and removed flags): read
// and written whole, across threads.
#pragma once

#include "core/YTypes.h"

#include <atomic>

namespace y::devices {

inline YBool loadFlag(YBool& field) { return std::atomic_ref<YBool>(field).load(std::memory_order_acquire); }
inline void storeFlag(YBool& field, YBool value) { std::atomic_ref<YBool>(field).store(value, std::memory_order_release); }

} // namespace y::devices
