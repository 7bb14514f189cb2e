// The processor's CPUID instruction: the registers that one leaf returns. Reading the
// registers is kept apart from decoding them so that the decoding can be fed any
// processor's values.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

// Executes CPUID for the leaf (sub-leaf 0). On a processor without the instruction
// (not x86) every register is 0, which reads as an unknown vendor.
CpuidRegisters cpuid(uint32_t leaf);

// The operating system's extended control register 0 (XGETBV): which register states
// it saves and restores across context switches, so which registers a program may use.
// Only to be read where CPUID leaf 1 reports OSXSAVE (the instruction faults
// elsewhere); not x86: 0.
uint64_t extendedControlRegister0();

} // namespace platform
