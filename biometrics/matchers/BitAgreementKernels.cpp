// Choosing a bit-agreement kernel by what the processor reports at run time.
#include "biometrics/matchers/BitAgreement.h"

#include "core/YCpuInfo.h"

#include <atomic>

namespace {

std::atomic<y::matchers::BitAgreementKernelKind> kernelCeiling{y::matchers::BitAgreementKernelKind::popcnt};

} // namespace

namespace y::matchers {

bool isBitAgreementKernelSupported(BitAgreementKernelKind kind)
{
    switch (kind) {
    case BitAgreementKernelKind::portable: return true;
    case BitAgreementKernelKind::sse2: return YCpuInfoIsSse2Supported() != Y_FALSE;
    case BitAgreementKernelKind::popcnt: return YCpuInfoIsPopcntSupported() != Y_FALSE;
    }
    return false;
}

BitAgreementKernelKind chooseBitAgreementKernel()
{
    const BitAgreementKernelKind ceiling = kernelCeiling.load(std::memory_order_relaxed);
    for (auto kind : {BitAgreementKernelKind::popcnt, BitAgreementKernelKind::sse2}) {
        if (kind <= ceiling && isBitAgreementKernelSupported(kind)) return kind;
    }
    return BitAgreementKernelKind::portable;
}

void limitBitAgreementKernels(BitAgreementKernelKind ceiling)
{
    kernelCeiling.store(ceiling, std::memory_order_relaxed);
}

BitAgreementKernelProc bitAgreementKernelOf(BitAgreementKernelKind kind)
{
    switch (kind) {
    case BitAgreementKernelKind::sse2: return CountEqualBitsSse2;
    case BitAgreementKernelKind::popcnt: return CountEqualBitsPopcnt;
    case BitAgreementKernelKind::portable: break;
    }
    return CountEqualBits;
}

} // namespace y::matchers
