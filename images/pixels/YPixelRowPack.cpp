// Packing normalised rows of double into a row of stored pixels.
//
// A value t of channel range m..M is stored as m + ⌊(M - m) × t + 0.5⌋ for integer
// channels (rounding half up for ranges of either orientation) and as m + (M - m) × t
// for floating point channels.
#include "images/pixels/YPixelRows.h"

#include "core/YCheck.h"
#include "images/pixels/YPixelRowsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace y::images {
namespace {

// The span M - m and the rounded offsets are exact in double up to 32 bits; 64-bit
// channels use the x87 extended precision, whose 64-bit mantissa holds every span.
// An offset is kept within the range, which only values of t outside 0..1 (or NaN)
// could leave; write(i, value) is called for i = 0, 1, ... in order.
template <typename T, typename Write>
void denormaliseIntegers(const double* in, YUInt32 count, T m, T M, Write write)
{
    using U = std::make_unsigned_t<T>;
    using Wide = std::conditional_t<sizeof(T) == 8, long double, double>;
    if (m == M) {
        for (YUInt32 i = 0; i < count; ++i) write(i, m);
        return;
    }
    const Wide span = static_cast<Wide>(M) - static_cast<Wide>(m);
    const Wide lo = std::min<Wide>(0, span), hi = std::max<Wide>(0, span);
    for (YUInt32 i = 0; i < count; ++i) {
        Wide offset = std::floor(span * static_cast<Wide>(in[i]) + Wide(0.5));
        if (!(offset >= lo)) offset = lo; // also NaN
        else if (offset > hi) offset = hi;
        const U stored = offset >= 0 ? static_cast<U>(static_cast<U>(m) + static_cast<U>(offset))
                                     : static_cast<U>(static_cast<U>(m) - static_cast<U>(-offset));
        write(i, static_cast<T>(stored));
    }
}

template <typename F, typename Write>
void denormaliseFloats(const double* in, YUInt32 count, F m, F M, Write write)
{
    const double low = m, span = double(M) - double(m);
    for (YUInt32 i = 0; i < count; ++i) write(i, m == M ? m : static_cast<F>(low + span * in[i]));
}

template <typename T>
void denormaliseElements(const double* in, YUInt32 count, void* first, ptrdiff_t stepBytes, const YByte* minValue,
                         const YByte* maxValue)
{
    auto* bytes = static_cast<YByte*>(first);
    auto write = [bytes, stepBytes](YUInt32 i, T value) {
        storeElement(bytes + static_cast<ptrdiff_t>(i) * stepBytes, value);
    };
    const T m = loadElement<T>(minValue), M = loadElement<T>(maxValue);
    if constexpr (std::is_integral_v<T>) {
        denormaliseIntegers(in, count, m, M, write);
    } else {
        denormaliseFloats(in, count, m, M, write);
    }
}

// A gray channel of 1, 2 or 4 bits: each byte is stored when it is full, the last
// partial one with its unused low bits 0.
void denormalisePacked(const double* in, YUInt32 count, void* row, YUInt32 bits, YByte m, YByte M)
{
    auto* bytes = static_cast<YByte*>(row);
    const unsigned mask = (1u << bits) - 1;
    unsigned pending = 0;
    denormaliseIntegers<YByte>(in, count, m, M, [&](YUInt32 i, YByte value) {
        const YUInt32 shift = packedShift(i, bits);
        pending |= (value & mask) << shift;
        if (shift == 0 || i + 1 == count) {
            bytes[packedByteIndex(i, bits)] = static_cast<YByte>(pending);
            pending = 0;
        }
    });
}

} // namespace
} // namespace y::images

using namespace y::images;

extern "C" YResult YPixelRowPack(const YDouble* grayRow, const YDouble* redRow, const YDouble* greenRow,
                                 const YDouble* blueRow, const YDouble* alphaRow, YUInt32 count,
                                 void* const* arChannels, YInt32 step, YUInt32 colourSpace, YUInt32 alphaKind,
                                 YUInt32 channelType, YUInt32 bitsPerChannel, const void* pMin, const void* pMax)
{
    YErrorClear();
    if (!isRowLayoutSupported(colourSpace, alphaKind, channelType, bitsPerChannel)) {
        return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    }
    if (count == 0) return Y_OK;
    const YDouble* sources[4] = {};
    YUInt32 channels = 0;
    if (colourSpace == colourSpaceRgb) {
        Y_CHECK_NOT_NULL(redRow);
        Y_CHECK_NOT_NULL(greenRow);
        Y_CHECK_NOT_NULL(blueRow);
        sources[channels++] = redRow;
        sources[channels++] = greenRow;
        sources[channels++] = blueRow;
    } else {
        Y_CHECK_NOT_NULL(grayRow);
        sources[channels++] = grayRow;
    }
    if (alphaKind != alphaNone) {
        Y_CHECK_NOT_NULL(alphaRow);
        sources[channels++] = alphaRow;
    }
    Y_CHECK_NOT_NULL(arChannels);
    Y_CHECK_NOT_NULL(pMin);
    Y_CHECK_NOT_NULL(pMax);

    const auto* minValue = static_cast<const YByte*>(pMin);
    const auto* maxValue = static_cast<const YByte*>(pMax);
    if (isSubByteChannel(channelType, bitsPerChannel)) {
        denormalisePacked(grayRow, count, arChannels[0], bitsPerChannel, *minValue, *maxValue);
        return Y_OK;
    }
    visitElementType(channelType, bitsPerChannel, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const ptrdiff_t stepBytes = static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(sizeof(T));
        for (YUInt32 k = 0; k < channels; ++k) {
            denormaliseElements<T>(sources[k], count, arChannels[k], stepBytes, minValue + k * sizeof(T),
                                   maxValue + k * sizeof(T));
        }
    });
    return Y_OK;
}
