// Processor detection from any source of CPUID registers, so that the decoding can be
// fed the values of processors other than the one it runs on; and the wide-register
// extensions that the libraries choose their widest code paths by.
#pragma once

#include "platform/cpuid.h"

#include <cstdint>
#include <functional>

namespace y::cpu {

using CpuidQuery = std::function<platform::CpuidRegisters(uint32_t leaf)>;
// The operating system's extended control register 0, asked only where the processor
// reports OSXSAVE.
using Xcr0Query = std::function<uint64_t()>;

// Fills the process-wide processor record from the registers that query returns and
// the register states that readXcr0 reports.
void detect(const CpuidQuery& query, const Xcr0Query& readXcr0);

// Whether AVX2 instructions may run: the processor reports them and the operating
// system saves the 256-bit registers. Like the other flags, only for Intel and AMD.
bool isAvx2Usable();

// Whether AVX-512 Foundation with the VPOPCNTDQ population count may run: the processor
// reports both and the operating system saves the 512-bit and mask registers.
bool isAvx512PopcntUsable();

} // namespace y::cpu
