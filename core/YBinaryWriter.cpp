// The binary writer: each value goes to the stream with one write, reversed first for
// big-endian order.
#include "core/YBinaryWriter.h"

#include "core/YBinaryStreamInternal.h"
#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"

// Naming y::binary::free here is what makes a freed writer release a stream it owns. The
// definition has to precede writerKind and nullWriter, which refer to the type.
Y_DEFINE_TYPE(YBinaryWriter, YObjectTypeDescriptor, Y_FALSE, YBinaryStreamUser, y::binary::free, 0, nullptr, nullptr)

namespace {

// The name matches the parameter of the functions below, so a null handle is reported as "hWriter
// is NULL".
constexpr y::binary::Kind writerKind = {YBinaryWriterTypeDescriptor, L"hWriter"};

// The null writer: its own owner, over the null stream.
constinit const YBinaryStreamUser nullWriter = {
    {&YBinaryWriterDescriptor_, const_cast<YObject*>(&nullWriter.base)},
    const_cast<YObject*>(&y::stream::nullStream.base), Y_FALSE, yboLittleEndian};

// A single byte has no order to reverse, and reverseInPlace accepts only values of 2, 4 or 8
// bytes, so byte-sized types come here instead of to writeValue.
YResult writeByte(HYBinaryWriter hWriter, YByte value)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hWriter, writerKind));
    return y::stream::writeByte(y::binary::of(hWriter)->stream, value);
}

// T fixes how many bytes reach the stream, so each caller must pass a value of exactly the width
// it promises.
template <typename T>
YResult writeValue(HYBinaryWriter hWriter, T value)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hWriter, writerKind));
    const YBinaryStreamUser* writer = y::binary::of(hWriter);
    // Only the local copy is reversed, never the caller's value. On a little-endian machine,
    // 0x1234 lies in memory as 34 12; a big-endian writer turns it into 12 34, while a
    // little-endian writer sends it unchanged.
    if (y::binary::reverses(writer)) y::binary::reverseInPlace(&value);
    return y::stream::write(writer->stream, &value, sizeof value);
}

// count is in bytes, and the buffer is passed on without reversal, because its element size is
// unknown here.
YResult writeBytes(HYBinaryWriter hWriter, const void* pBuffer, YUInt32 count)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hWriter, writerKind));
    return y::stream::write(y::binary::of(hWriter)->stream, pBuffer, count);
}

} // namespace

extern "C" {

YResult YBinaryWriterCreate(HYStream hStream, YBool ownsStream, YByteOrder byteOrder, HYBinaryWriter* pHWriter)
{
    // Cleared before any check, so a failed creation leaves the caller with a null handle. The
    // test is needed here because pHWriter itself is checked only later.
    if (pHWriter != nullptr) *pHWriter = nullptr;
    // The shared create expects a stream already checked for null. With both pointers null, the
    // error names hStream.
    Y_CHECK_NOT_NULL(hStream);
    Y_CHECK_NOT_NULL(pHWriter);
    return y::binary::create(writerKind, hStream, ownsStream, byteOrder, YStreamCanWrite,
                             L"The specified stream is closed or does not support writing", pHWriter);
}

// Every caller gets the same constant object. The cast drops const only to fit the handle type;
// nothing may be written through it.
YResult YBinaryWriterGetNull(HYBinaryWriter* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    *pValue = const_cast<YObject*>(&nullWriter.base);
    return Y_OK;
}

YResult YBinaryWriterGetStream(HYBinaryWriter hWriter, HYStream* pValue)
{
    return y::binary::getStream(hWriter, writerKind, pValue);
}

YResult YBinaryWriterGetByteOrder(HYBinaryWriter hWriter, YByteOrder* pValue)
{
    return y::binary::getByteOrder(hWriter, writerKind, pValue);
}

YResult YBinaryWriterClose(HYBinaryWriter hWriter) { return y::binary::close(hWriter, writerKind); }

YResult YBinaryWriterFlush(HYBinaryWriter hWriter)
{
    // Readers have no flush, so this call is not among the shared accessors and checks the handle
    // itself.
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hWriter, writerKind));
    return YStreamFlush(y::binary::of(hWriter)->stream);
}

YResult YBinaryWriterGetPosition(HYBinaryWriter hWriter, YInt64* pValue)
{
    return y::binary::getPosition(hWriter, writerKind, pValue);
}

YResult YBinaryWriterSetPosition(HYBinaryWriter hWriter, YInt64 value)
{
    return y::binary::setPosition(hWriter, writerKind, value);
}

YResult YBinaryWriterSeek(HYBinaryWriter hWriter, YInt64 offset, YSeekOrigin origin)
{
    return y::binary::seek(hWriter, writerKind, offset, origin);
}

YResult YBinaryWriterWriteByte(HYBinaryWriter hWriter, YByte value) { return writeByte(hWriter, value); }

YResult YBinaryWriterWriteSByte(HYBinaryWriter hWriter, YSByte value)
{
    // The cast keeps the bit pattern: -1 is written as 255.
    return writeByte(hWriter, static_cast<YByte>(value));
}

// The test turns a value such as 2 into 1, where a plain cast would store 2.
YResult YBinaryWriterWriteBoolean(HYBinaryWriter hWriter, YBool value) { return writeByte(hWriter, value ? 1 : 0); }

YResult YBinaryWriterWriteAChar(HYBinaryWriter hWriter, YAChar value)
{
    return writeByte(hWriter, static_cast<YByte>(value));
}

// In these eight functions the parameter type selects T, and so the size written. Signed and
// unsigned types of one width give the same bytes: -2 as YInt16 and 65534 as YUInt16 are both FE
// FF in little-endian order.
YResult YBinaryWriterWriteUInt16(HYBinaryWriter hWriter, YUInt16 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteInt16(HYBinaryWriter hWriter, YInt16 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteUInt32(HYBinaryWriter hWriter, YUInt32 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteInt32(HYBinaryWriter hWriter, YInt32 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteUInt64(HYBinaryWriter hWriter, YUInt64 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteInt64(HYBinaryWriter hWriter, YInt64 value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteSingle(HYBinaryWriter hWriter, YSingle value) { return writeValue(hWriter, value); }
YResult YBinaryWriterWriteDouble(HYBinaryWriter hWriter, YDouble value) { return writeValue(hWriter, value); }

YResult YBinaryWriterWriteBytes(HYBinaryWriter hWriter, const void* pBuffer, YUInt32 count)
{
    return writeBytes(hWriter, pBuffer, count);
}

// count is the number of characters, each one byte. It alone sets the length: a zero character
// within the range is written like any other and does not end the output.
YResult YBinaryWriterWriteAChars(HYBinaryWriter hWriter, const YAChar* arChars, YUInt32 count)
{
    return writeBytes(hWriter, arChars, count);
}

} // extern "C"
