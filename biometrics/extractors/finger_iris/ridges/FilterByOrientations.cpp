#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"

#include "biometrics/extractors/finger_iris/ridges/OrientedKernel.h"
#include "biometrics/extractors/finger_iris/ridges/PixelMoments.h"

namespace y::ridges {

namespace {

template <typename KernelRow>
YResult Filter(const KernelRow (&kernels)[ridgeKernelOrientationCount], YInt32 w, YInt32 h, RowArray image, YInt32 r,
               YInt32 n, bool oldOrients)
{
    if (image == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (r < 0) return y::raiseLessThanZero(L"r");
    if (n < 0) return y::raiseLessThanZero(L"n");
    if (w <= 0 || h <= 0 || n == 0) return 0;
    // The whole pass's orientations are taken before the kernel changes a pixel, so the
    // kernel's reach never depends on how many rows the moments' window keeps.
    RowImage orientations;
    Y_RETURN_IF_FAILED(orientations.allocate(w, h));
    for (YInt32 pass = 0; pass < n; ++pass) {
        Y_RETURN_IF_FAILED(ForEachPixelMomentMeans(w, h, image, r, [&](int64_t x, int64_t y, const MomentMeans& m) {
            orientations[y][x] = YByte(OrientationFromMoments(m.mxx, m.myy, m.mxy, oldOrients));
        }));
        Y_RETURN_IF_FAILED(ApplyRidgeKernelPass(kernels, w, h, image, [&](int64_t x, int64_t y, auto kernelValue) {
            image[y][x] = kernelValue(orientations[y][x]);
        }));
    }
    return 0;
}

} // namespace

YResult FilterByOrientations(YInt32 w, YInt32 h, RowArray image, YInt32 r, YInt32 n, bool oldOrients)
{
    return Filter(NormalRidgeKernels, w, h, image, r, n, oldOrients);
}

YResult FilterByOrientationsLight(YInt32 w, YInt32 h, RowArray image, YInt32 r, YInt32 n, bool oldOrients)
{
    return Filter(LightRidgeKernels, w, h, image, r, n, oldOrients);
}

} // namespace y::ridges
