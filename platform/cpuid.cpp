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

} // namespace platform
