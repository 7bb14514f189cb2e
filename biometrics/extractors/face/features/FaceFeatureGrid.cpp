#include "biometrics/extractors/face/features/FaceFeatureGrid.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <memory>

namespace {

struct BankFree {
    void operator()(GaborFilterBank* bank) const { GaborFilterBankFree(bank); }
};

} // namespace

YResult FaceFeatureGridCreate(const FaceFeatureGeometry* pGeometry, YInt32 n, YInt32 step,
                              const GaborFilterBank** ppBank)
{
    Y_CHECK_NOT_NULL(ppBank);
    *ppBank = nullptr;
    Y_CHECK_NOT_NULL(pGeometry);
    if (n < 0) return y::raiseLessThanZero(L"n");
    if (step < 0) return y::raiseLessThanZero(L"step");
    // Coordinates far outside any image are refused by the grid; keep them in int32.
    const int64_t reach = int64_t{n} * step;
    if (reach > faceGridCentre + int64_t{INT32_MAX} / 2) return y::raiseOutOfRange(L"n");

    const int64_t count = 2 * int64_t{n} + 1;
    ScratchArray<YInt32> coordinates;
    Y_RETURN_IF_FAILED(coordinates.allocate(uint64_t(count)));
    for (int64_t i = -n; i <= n; ++i) coordinates[size_t(i + n)] = YInt32(faceGridCentre + i * step);

    GaborFilterBank* created = nullptr;
    Y_RETURN_IF_FAILED(GaborFilterBankCreate(0, pGeometry->ScaleCount, pGeometry->OrientationCount, &created));
    std::unique_ptr<GaborFilterBank, BankFree> bank(created);
    Y_RETURN_IF_FAILED(GaborFilterBankSetGrid(bank.get(), coordinates.get(), YInt32(count), coordinates.get(),
                                              YInt32(count), pGeometry->ImageWidth, pGeometry->ImageHeight));
    *ppBank = bank.release();
    return 0;
}
