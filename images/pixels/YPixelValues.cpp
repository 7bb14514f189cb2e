// Default value blocks, given value blocks and their comparisons.
#include "images/pixels/YPixelValues.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/pixels/YChannelEncoding.h"
#include "images/pixels/YPixelFormatInternal.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <cstring>

namespace y::images {

// Gives every channel, alpha included, the same bound of its element type. The block must hold
// valueSizeOf(format) bytes, and the format must be valid.
void writeDefaultValue(YPixelFormat format, ValueBound bound, void* block)
{
    const YUInt32 bits = bitsPerChannelOf(format);
    auto* bytes = static_cast<YByte*>(block);
    // A valid format below 8 bits has exactly one channel, so a single byte is the whole block:
    // for 4 bits the maximum is (1 << 4) - 1 = 15.
    if (isSubByteChannel(channelTypeOf(format), bits)) {
        *bytes = bound == ValueBound::minimum ? 0 : static_cast<YByte>((1u << bits) - 1);
        return;
    }
    const YUInt32 channels = channelCountOf(format);
    // Every valid format of 8 bits or more per channel has an element type.
    visitElementType(channelTypeOf(format), bits, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T value = bound == ValueBound::minimum ? defaultMinimum<T>() : defaultMaximum<T>();
        for (YUInt32 k = 0; k < channels; ++k) storeElement(bytes + k * sizeof(T), value);
    });
}

// A null given yields the default block. On success the caller owns the new allocation; on failure
// *ppBlock is left untouched.
YResult createValueBlock(YPixelFormat format, const void* given, ValueBound bound, void** ppBlock)
{
    const YUInt32 size = valueSizeOf(format);
    const YUInt32 bits = bitsPerChannelOf(format);
    // The value must fit the channel's low bits: with 4 bits, 15 passes and 16 is refused. Testing
    // before the allocation leaves nothing to release on refusal.
    if (given != nullptr && isSubByteChannel(channelTypeOf(format), bits) &&
        *static_cast<const YByte*>(given) >= (1u << bits)) {
        return raise(Y_ERROR_ARGUMENT);
    }
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(size, &block));
    if (given != nullptr) std::memcpy(block, given, size);
    else writeDefaultValue(format, bound, block);
    *ppBlock = block;
    return Y_OK;
}

// Compares bytes, not numbers: floating point 0.0 and -0.0 differ, while NaNs with identical bits
// are equal.
bool valuesEqual(const void* value1, const void* value2, YPixelFormat format)
{
    return std::memcmp(value1, value2, valueSizeOf(format)) == 0;
}

bool isDefaultValue(const void* value, YPixelFormat format, ValueBound bound)
{
    // Null counts as the default, matching createValueBlock, which fills in the default for it.
    if (value == nullptr) return true;
    // Large enough for any valid format, at most 15 channels of 8 bytes each, or 120 bytes.
    YByte defaultBlock[maxValueSize];
    writeDefaultValue(format, bound, defaultBlock);
    return valuesEqual(value, defaultBlock, format);
}

namespace {

YResult isDefaultValueChecked(const void* pValue, YPixelFormat format, ValueBound bound, YBool* pResult)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pResult);
    // Must come before isDefaultValue, whose fixed-size block relies on a valid format. A null
    // pValue is accepted and gives Y_TRUE.
    Y_RETURN_IF_FAILED(checkPixelFormat(format));
    *pResult = isDefaultValue(pValue, format, bound) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // namespace

} // namespace y::images

using namespace y::images;

extern "C" {

YResult YPixelFormatValuesEqual(const void* pValue1, const void* pValue2, YPixelFormat format, YBool* pResult)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue1);
    Y_CHECK_NOT_NULL(pValue2);
    Y_CHECK_NOT_NULL(pResult);
    YInt32 difference = 0;
    // For an indexed format this spans one palette entry: ypfIndexed8 compares (8 * 3 + 7) / 8 = 3
    // bytes.
    Y_RETURN_IF_FAILED(YMemCompare(pValue1, pValue2, valueSizeOf(format), &difference));
    *pResult = difference == 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YPixelFormatIsDefaultMinValue(const void* pValue, YPixelFormat format, YBool* pResult)
{
    return isDefaultValueChecked(pValue, format, ValueBound::minimum, pResult);
}

YResult YPixelFormatIsDefaultMaxValue(const void* pValue, YPixelFormat format, YBool* pResult)
{
    return isDefaultValueChecked(pValue, format, ValueBound::maximum, pResult);
}

} // extern "C"
