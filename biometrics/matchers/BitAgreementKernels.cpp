// Choosing a bit-agreement kernel by what the processor reports at run time.
#include "biometrics/matchers/BitAgreement.h"

#include "core/YCpuInfo.h"
#include "core/YCpuInfoInternal.h"

#include <atomic>

namespace {

std::atomic<y::matchers::BitAgreementKernelKind> kernelCeiling{y::matchers::widestBitAgreementKernel};

} // namespace

namespace y::matchers {

bool isBitAgreementKernelSupported(BitAgreementKernelKind kind)
{
    switch (kind) {
    case BitAgreementKernelKind::portable: return true;
    case BitAgreementKernelKind::sse2: return YCpuInfoIsSse2Supported() != Y_FALSE;
    case BitAgreementKernelKind::popcnt: return YCpuInfoIsPopcntSupported() != Y_FALSE;
    // The wide kernels leave blocks shorter than one vector to the POPCNT kernel.
    case BitAgreementKernelKind::avx2: return y::cpu::isAvx2Usable() && YCpuInfoIsPopcntSupported() != Y_FALSE;
    case BitAgreementKernelKind::avx512:
        return y::cpu::isAvx512PopcntUsable() && YCpuInfoIsPopcntSupported() != Y_FALSE;
    }
    return false;
}

BitAgreementKernelKind chooseBitAgreementKernel()
{
    const BitAgreementKernelKind ceiling = kernelCeiling.load(std::memory_order_relaxed);
    for (auto kind : bitAgreementKernelsWidestFirst) {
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
    case BitAgreementKernelKind::avx2: return CountEqualBitsAvx2;
    case BitAgreementKernelKind::avx512: return CountEqualBitsAvx512;
    case BitAgreementKernelKind::portable: break;
    }
    return CountEqualBits;
}

} // namespace y::matchers
