// Processor detection from any source of CPUID registers, so that the decoding can be
// fed the values of processors other than the one it runs on.
#pragma once

#include "platform/cpuid.h"

#include <functional>

namespace y::cpu {

using CpuidQuery = std::function<platform::CpuidRegisters(uint32_t leaf)>;

// Fills the process-wide processor record from the registers that query returns.
void detect(const CpuidQuery& query);

} // namespace y::cpu
