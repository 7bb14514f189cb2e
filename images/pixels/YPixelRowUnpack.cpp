// Unpacking a row of stored pixels into normalised rows of double.
//
// Every channel value v of range m..M becomes t = (v - m) / (M - m) after v is clamped
// into the range. The default range and the reversed default range of each element
// type have loops of their own without the clamp (stored values cannot leave them);
// they give the same values as the general rule.
#include "images/pixels/YPixelRows.h"

#include "core/YCheck.h"
#include "images/pixels/YPixelRowsInternal.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace y::images {
namespace {

// Integer channels: the distances v - m and M - m are taken in the unsigned type of
// the same width, where they are exact, and divided in double precision.
template <typename T, typename Read>
void normaliseIntegers(Read read, T m, T M, T defaultMin, T defaultMax, YUInt32 count, double* out)
{
    using U = std::make_unsigned_t<T>;
    auto distance = [](T from, T to) { return static_cast<U>(static_cast<U>(to) - static_cast<U>(from)); };
    if (m == M) {
        std::fill_n(out, count, 0.0);
    } else if (m == defaultMin && M == defaultMax) {
        const double span = static_cast<double>(distance(m, M));
        for (YUInt32 i = 0; i < count; ++i) out[i] = static_cast<double>(distance(m, read(i))) / span;
    } else if (m == defaultMax && M == defaultMin) {
        const double span = static_cast<double>(distance(M, m));
        for (YUInt32 i = 0; i < count; ++i) out[i] = static_cast<double>(distance(read(i), m)) / span;
    } else if (m < M) {
        const double span = static_cast<double>(distance(m, M));
        for (YUInt32 i = 0; i < count; ++i) out[i] = static_cast<double>(distance(m, std::clamp(read(i), m, M))) / span;
    } else {
        const double span = static_cast<double>(distance(M, m));
        for (YUInt32 i = 0; i < count; ++i) out[i] = static_cast<double>(distance(std::clamp(read(i), M, m), m)) / span;
    }
}

template <typename F, typename Read>
void normaliseFloats(Read read, F m, F M, YUInt32 count, double* out)
{
    if (m == M) {
        std::fill_n(out, count, 0.0);
    } else if (m == F(0) && M == F(1)) {
        for (YUInt32 i = 0; i < count; ++i) out[i] = std::clamp(static_cast<double>(read(i)), 0.0, 1.0);
    } else if (m == F(1) && M == F(0)) {
        for (YUInt32 i = 0; i < count; ++i) out[i] = 1.0 - std::clamp(static_cast<double>(read(i)), 0.0, 1.0);
    } else {
        const double lo = std::min<double>(m, M), hi = std::max<double>(m, M), span = double(M) - double(m);
        for (YUInt32 i = 0; i < count; ++i) out[i] = (std::clamp(static_cast<double>(read(i)), lo, hi) - m) / span;
    }
}

template <typename T>
void normaliseElements(const void* first, ptrdiff_t stepBytes, const YByte* minValue, const YByte* maxValue,
                       YUInt32 count, double* out)
{
    const auto* bytes = static_cast<const YByte*>(first);
    auto read = [bytes, stepBytes](YUInt32 i) { return loadElement<T>(bytes + static_cast<ptrdiff_t>(i) * stepBytes); };
    const T m = loadElement<T>(minValue), M = loadElement<T>(maxValue);
    if constexpr (std::is_integral_v<T>) {
        normaliseIntegers(read, m, M, defaultMinimum<T>(), defaultMaximum<T>(), count, out);
    } else {
        normaliseFloats(read, m, M, count, out);
    }
}

// A gray channel of 1, 2 or 4 bits; its value blocks hold the value in their low bits.
void normalisePacked(const void* row, YUInt32 bits, YByte m, YByte M, YUInt32 count, double* out)
{
    const auto* bytes = static_cast<const YByte*>(row);
    const auto mask = static_cast<YByte>((1u << bits) - 1);
    auto read = [bytes, bits, mask](YUInt32 i) {
        return static_cast<YByte>((bytes[packedByteIndex(i, bits)] >> packedShift(i, bits)) & mask);
    };
    normaliseIntegers<YByte>(read, m, M, 0, mask, count, out);
}

struct Rows {
    double* gray;
    double* red;
    double* green;
    double* blue;
    double* alpha;
};

// The rows that the channels of a colour space fill, in channel order.
void channelTargets(YUInt32 colourSpace, YUInt32 alphaKind, const Rows& rows, double** targets)
{
    YUInt32 k = 0;
    if (colourSpace == colourSpaceRgb) {
        targets[k++] = rows.red;
        targets[k++] = rows.green;
        targets[k++] = rows.blue;
    } else {
        targets[k++] = rows.gray;
    }
    if (alphaKind != alphaNone) targets[k] = rows.alpha;
}

void deriveColourRows(YUInt32 colourSpace, YUInt32 count, const Rows& rows)
{
    if (colourSpace == colourSpaceRgb) {
        for (YUInt32 i = 0; i < count; ++i) {
            rows.gray[i] = (299.0 * rows.red[i] + 587.0 * rows.green[i] + 114.0 * rows.blue[i]) / 1000.0;
        }
    } else {
        std::copy_n(rows.gray, count, rows.red);
        std::copy_n(rows.gray, count, rows.green);
        std::copy_n(rows.gray, count, rows.blue);
    }
}

// A straight source written without alpha is composited over black, or written
// premultiplied; a premultiplied source written straight is divided by its alpha.
void applyAlphaRule(YUInt32 alphaKind, YInt32 otherAlphaKind, YUInt32 count, const Rows& rows)
{
    const bool multiply = alphaKind == alphaStraight && (otherAlphaKind == 0 || otherAlphaKind == 2);
    const bool divide = alphaKind == alphaPremultiplied && otherAlphaKind == 1;
    for (YUInt32 i = 0; multiply && i < count; ++i) {
        const double a = rows.alpha[i];
        if (a == 1.0) continue;
        rows.gray[i] *= a, rows.red[i] *= a, rows.green[i] *= a, rows.blue[i] *= a;
    }
    for (YUInt32 i = 0; divide && i < count; ++i) {
        const double a = rows.alpha[i];
        if (a == 0.0 || a == 1.0) continue;
        rows.gray[i] /= a, rows.red[i] /= a, rows.green[i] /= a, rows.blue[i] /= a;
    }
}

} // namespace
} // namespace y::images

using namespace y::images;

extern "C" YResult YPixelRowUnpack(YUInt32 bitsPerChannel, const void* const* arChannels, YInt32 step,
                                   YUInt32 colourSpace, YUInt32 alphaKind, YUInt32 channelType, const void* pMin,
                                   const void* pMax, YUInt32 count, YDouble* grayRow, YDouble* redRow,
                                   YDouble* greenRow, YDouble* blueRow, YDouble* alphaRow, YInt32 otherAlphaKind)
{
    YErrorClear();
    if (count != 0) {
        Y_CHECK_NOT_NULL(alphaRow);
        Y_CHECK_NOT_NULL(grayRow);
        Y_CHECK_NOT_NULL(redRow);
        Y_CHECK_NOT_NULL(greenRow);
        Y_CHECK_NOT_NULL(blueRow);
        Y_CHECK_NOT_NULL(arChannels);
        Y_CHECK_NOT_NULL(pMin);
        Y_CHECK_NOT_NULL(pMax);
    }
    if (colourSpace == colourSpaceNone) return y::raise(Y_ERROR_NOT_SUPPORTED);
    if (!isRowLayoutSupported(colourSpace, alphaKind, channelType, bitsPerChannel)) {
        return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    }
    if (count == 0) return Y_OK;

    const Rows rows{grayRow, redRow, greenRow, blueRow, alphaRow};
    std::fill_n(alphaRow, count, 1.0);
    const auto* minValue = static_cast<const YByte*>(pMin);
    const auto* maxValue = static_cast<const YByte*>(pMax);
    if (isSubByteChannel(channelType, bitsPerChannel)) {
        normalisePacked(arChannels[0], bitsPerChannel, *minValue, *maxValue, count, grayRow);
    } else {
        double* targets[4] = {};
        channelTargets(colourSpace, alphaKind, rows, targets);
        const YUInt32 channels = rowChannelCount(colourSpace, alphaKind);
        visitElementType(channelType, bitsPerChannel, [&](auto tag) {
            using T = typename decltype(tag)::type;
            const ptrdiff_t stepBytes = static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(sizeof(T));
            for (YUInt32 k = 0; k < channels; ++k) {
                normaliseElements<T>(arChannels[k], stepBytes, minValue + k * sizeof(T), maxValue + k * sizeof(T),
                                     count, targets[k]);
            }
        });
    }
    deriveColourRows(colourSpace, count, rows);
    applyAlphaRule(alphaKind, otherAlphaKind, count, rows);
    return Y_OK;
}
