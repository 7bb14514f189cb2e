// Channel elements in their stored encoding: little-endian integers of 8 to 64 bits,
// signed in two's complement, and IEEE single and double floats; plus the choice of
// the element type that a channel type and width stand for.
#pragma once

#include "core/YTypes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "channel elements are stored little-endian; this host needs byte swapping added");

namespace y::images {

template <typename T>
T loadElement(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void storeElement(void* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// The default range of an element type: unsigned 0 to all ones, signed the type's
// minimum to its maximum, floating point 0.0 to 1.0.
template <typename T>
constexpr T defaultMinimum()
{
    return std::numeric_limits<T>::is_integer ? std::numeric_limits<T>::min() : T(0);
}

template <typename T>
constexpr T defaultMaximum()
{
    return std::numeric_limits<T>::is_integer ? std::numeric_limits<T>::max() : T(1);
}

template <typename T>
struct ElementTag {
    using type = T;
};

// Calls visit(ElementTag<T>{}) with the element type of a channel of 8 bits or more
// (unsigned or signed 8, 16, 32, 64; float 32, 64). Returns false, without calling,
// for any other channel type or width.
template <typename Visit>
bool visitElementType(YUInt32 channelType, YUInt32 bitsPerChannel, Visit&& visit)
{
    switch (channelType) {
    case 0:
        switch (bitsPerChannel) {
        case 8: visit(ElementTag<uint8_t>{}); return true;
        case 16: visit(ElementTag<uint16_t>{}); return true;
        case 32: visit(ElementTag<uint32_t>{}); return true;
        case 64: visit(ElementTag<uint64_t>{}); return true;
        default: return false;
        }
    case 1:
        switch (bitsPerChannel) {
        case 8: visit(ElementTag<int8_t>{}); return true;
        case 16: visit(ElementTag<int16_t>{}); return true;
        case 32: visit(ElementTag<int32_t>{}); return true;
        case 64: visit(ElementTag<int64_t>{}); return true;
        default: return false;
        }
    case 2:
        switch (bitsPerChannel) {
        case 32: visit(ElementTag<float>{}); return true;
        case 64: visit(ElementTag<double>{}); return true;
        default: return false;
        }
    default: return false;
    }
}

// A single unsigned channel of 1, 2 or 4 bits, packed in bytes.
constexpr bool isSubByteChannel(YUInt32 channelType, YUInt32 bitsPerChannel)
{
    return channelType == 0 && (bitsPerChannel == 1 || bitsPerChannel == 2 || bitsPerChannel == 4);
}

} // namespace y::images
