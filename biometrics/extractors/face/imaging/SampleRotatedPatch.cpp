#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cmath>
#include <numbers>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// The bilinear sample at (x, y), or 0 when its 2 x 2 neighbourhood is not inside the
// image. The range is tested on the floats themselves (in double, where the limits are
// exact), so that far positions never reach an integer conversion that cannot hold them.
YByte sampleAt(const YImage& image, float x, float y)
{
    if (!(x >= 0.0f && double(x) < double(image.width) - 1 && y >= 0.0f && double(y) < double(image.height) - 1)) {
        return 0;
    }
    const auto k = YUInt32(x); // x and y are non-negative: truncation is the floor
    const auto l = YUInt32(y);
    const float fx = x - float(k);
    const float fy = y - float(l);
    const YByte* upper = rowOf(image, 0, l) + k;
    const YByte* lower = rowOf(image, 0, l + 1) + k;
    const float top = float(upper[0]) + float(upper[1] - upper[0]) * fx;
    const float bottom = float(lower[0]) + float(lower[1] - lower[0]) * fx;
    return YByte(std::trunc(top + (bottom - top) * fy));
}

} // namespace

YResult SampleRotatedPatch(HYImage pImage, YInt32 centerX, YInt32 centerY, YInt16 angle, YInt32 halfWidth,
                           YInt32 halfHeight, HYImage pDestination)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_HANDLE(pDestination, YGrayscaleImageTypeDescriptor());
    const YImage& source = *imageOf(pImage);
    const YImage& destination = *imageOf(pDestination);
    if (uint64_t{source.width} * source.height == 0) return y::raiseInvalid(L"pImage");

    const float theta = float(-angle) * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    const auto w = float(destination.width);
    const auto h = float(destination.height);
    const auto d = float(halfWidth);
    const auto e = float(halfHeight);

    const float x0 = float(centerX) - (e * sn + d * cs);
    const float y0 = float(centerY) + d * sn - e * cs;
    const float dxRow = 2 * e * sn / h;
    const float dyRow = 2 * e * cs / h;
    const float dxColumn = 2 * d * cs / w;
    const float dyColumn = -2 * d * sn / w;
    for (YUInt32 i = 0; i < destination.height; ++i) {
        float x = x0 + float(i) * dxRow;
        float y = y0 + float(i) * dyRow;
        YByte* out = rowOf(destination, 0, i);
        for (YUInt32 j = 0; j < destination.width; ++j) {
            out[j] = sampleAt(source, x, y);
            x += dxColumn;
            y += dyColumn;
        }
    }
    return 0;
}
