#include "platform/cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

CpuidRegisters cpuid(uint32_t leaf)
{
    CpuidRegisters registers{};
#if defined(__x86_64__) || defined(__i386__)
    // The raw instruction, without the compiler helper's check of the highest leaf:
    // callers read the highest leaves themselves and decide what to ask.
    __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
    (void)leaf;
#endif
    return registers;
}

uint64_t extendedControlRegister0()
{
#if defined(__x86_64__) || defined(__i386__)
    // Written as the instruction itself, so that no function needs the XSAVE target.
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0u));
    return uint64_t{high} << 32 | low;
#else
    return 0;
#endif
}

} // namespace platform
