// What binary readers and writers share: their instance layout, creation over a
// stream, freeing of an owned stream, the stream accessors and byte reversal.
#pragma once

#include "core/YByteOrder.h"
#include "core/YStream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The instance of a binary reader or writer.
struct YBinaryStreamUser {
    YObject base;
    HYStream stream;
    YBool ownsStream; // the reader or writer owns the stream and frees it
    YByteOrder byteOrder;
};

namespace y::binary {

// Reader or writer: its type and the name of its handle argument.
struct Kind {
    HYType (*typeDescriptor)(void);
    const YWChar* handleName;
};

inline const YBinaryStreamUser* of(HYObject hObject) { return reinterpret_cast<const YBinaryStreamUser*>(hObject); }

// Checks a reader or writer handle: NULL -11, another type -10.
YResult checkHandle(HYObject hObject, const Kind& kind);

// Creates a reader or writer over hStream (already checked for NULL): the stream must
// answer yes to canUse (closed or lacking: -10 unusableMessage), byteOrder must be 0
// or 1, and with ownsStream the stream must be free of an owner.
YResult create(const Kind& kind, HYStream hStream, YBool ownsStream, YByteOrder byteOrder,
               YResult (*canUse)(HYStream, YBool*), const YWChar* unusableMessage, HYObject* pHObject);

// The free routine of both types: frees the stream while this object still owns it.
void free(HYObject hObject);

// The accessors that readers and writers share, after the handle check.
YResult getStream(HYObject hObject, const Kind& kind, HYStream* pValue);
YResult getByteOrder(HYObject hObject, const Kind& kind, YByteOrder* pValue);
YResult close(HYObject hObject, const Kind& kind);
YResult getPosition(HYObject hObject, const Kind& kind, YInt64* pValue);
YResult setPosition(HYObject hObject, const Kind& kind, YInt64 value);
YResult seek(HYObject hObject, const Kind& kind, YInt64 offset, YSeekOrigin origin);

// True when values must be reversed between memory and the stream.
inline bool reverses(const YBinaryStreamUser* user)
{
    constexpr YByteOrder native = std::endian::native == std::endian::big ? yboBigEndian : yboLittleEndian;
    return user->byteOrder != native;
}

// Reverses the bytes of a value in place, by its bit pattern (floating-point values
// included, so that no NaN is ever loaded as a number).
template <typename T>
void reverseInPlace(T* value)
{
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    static_assert(sizeof(Bits) == sizeof(T));
    Bits bits;
    std::memcpy(&bits, value, sizeof bits);
    if constexpr (sizeof(T) == 2) bits = __builtin_bswap16(bits);
    else if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
    else bits = __builtin_bswap64(bits);
    std::memcpy(value, &bits, sizeof bits);
}

} // namespace y::binary
