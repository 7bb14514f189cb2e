// The binary reader: each value is read from the stream with one read of exactly its
// bytes, reversed afterwards for big-endian order. Values are read straight into the
// caller's variable, so a NULL one is refused by the stream's read.
#include "core/YBinaryReader.h"

#include "core/YBinaryStreamInternal.h"
#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"

// A reader pairs a stream with a byte order; creating, closing and positioning are handed to the
// shared y::binary functions, which readerKind tells what type of handle to expect. Most typed
// reads pass through readValue, which checks the handle, and then readInto, which reads and
// reorders. Byte and character arrays go straight to readExactly and keep the stream's order.
// Nothing is buffered here, so each read acts directly on the underlying stream.
Y_DEFINE_TYPE(YBinaryReader, YObjectTypeDescriptor, Y_FALSE, YBinaryStreamUser, y::binary::free, 0, nullptr, nullptr)

namespace {

constexpr y::binary::Kind readerKind = {YBinaryReaderTypeDescriptor, L"hReader"};

// The null reader: its own owner, over the null stream, so always at the end.
constinit const YBinaryStreamUser nullReader = {
    {&YBinaryReaderDescriptor_, const_cast<YObject*>(&nullReader.base)},
    const_cast<YObject*>(&y::stream::nullStream.base), Y_FALSE, yboLittleEndian};

// Reads exactly count bytes; fewer (the end of the stream) is -15.
YResult readExactly(const YBinaryStreamUser* reader, void* pBuffer, YUInt32 count)
{
    YUInt32 countRead = 0;
    Y_RETURN_IF_FAILED(y::stream::read(reader->stream, pBuffer, count, &countRead));
    // The stream's read may succeed with fewer bytes than asked, so the count is compared too.
    // With 3 bytes left, a 4-byte value fails, and the caller's variable may already hold some of
    // them.
    return countRead < count ? y::raise(Y_ERROR_END_OF_STREAM) : Y_OK;
}

// Reads one value of a checked reader.
template <typename T>
YResult readInto(const YBinaryStreamUser* reader, T* pValue)
{
    Y_RETURN_IF_FAILED(readExactly(reader, pValue, sizeof(T)));
    // One-byte values have no byte order, so no reversal is compiled for them. For a big-endian
    // reader on a little-endian machine, the bytes 12 34 load as 0x3412 and are reversed to
    // 0x1234.
    if constexpr (sizeof(T) > 1) {
        if (y::binary::reverses(reader)) y::binary::reverseInPlace(pValue);
    }
    return Y_OK;
}

template <typename T>
YResult readValue(HYBinaryReader hReader, T* pValue)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hReader, readerKind));
    return readInto(y::binary::of(hReader), pValue);
}

// No reversal takes place here: the bytes arrive in stream order whatever the reader's byte order.
YResult readBytes(HYBinaryReader hReader, void* pBuffer, YUInt32 count)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hReader, readerKind));
    return readExactly(y::binary::of(hReader), pBuffer, count);
}

} // namespace

extern "C" {

YResult YBinaryReaderCreate(HYStream hStream, YBool ownsStream, YByteOrder byteOrder, HYBinaryReader* pHReader)
{
    // Cleared before the checks, so a refused stream leaves a NULL handle rather than a stale one.
    if (pHReader != nullptr) *pHReader = nullptr;
    Y_CHECK_NOT_NULL(hStream);
    Y_CHECK_NOT_NULL(pHReader);
    // YStreamCanRead is the capability asked of the stream, and the message is the one for a
    // stream that lacks it.
    return y::binary::create(readerKind, hStream, ownsStream, byteOrder, YStreamCanRead,
                             L"The specified stream is closed or does not support reading", pHReader);
}

// Hands out the same static object on every call; nothing is allocated.
YResult YBinaryReaderGetNull(HYBinaryReader* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    *pValue = const_cast<YObject*>(&nullReader.base);
    return Y_OK;
}

YResult YBinaryReaderGetStream(HYBinaryReader hReader, HYStream* pValue)
{
    return y::binary::getStream(hReader, readerKind, pValue);
}

YResult YBinaryReaderGetByteOrder(HYBinaryReader hReader, YByteOrder* pValue)
{
    return y::binary::getByteOrder(hReader, readerKind, pValue);
}

YResult YBinaryReaderClose(HYBinaryReader hReader) { return y::binary::close(hReader, readerKind); }

YResult YBinaryReaderGetPosition(HYBinaryReader hReader, YInt64* pValue)
{
    return y::binary::getPosition(hReader, readerKind, pValue);
}

YResult YBinaryReaderSetPosition(HYBinaryReader hReader, YInt64 value)
{
    return y::binary::setPosition(hReader, readerKind, value);
}

YResult YBinaryReaderSeek(HYBinaryReader hReader, YInt64 offset, YSeekOrigin origin)
{
    return y::binary::seek(hReader, readerKind, offset, origin);
}

YResult YBinaryReaderReadByte(HYBinaryReader hReader, YByte* pValue)
{
    // The handle is checked before pValue, so readInto is called directly; readValue would check
    // the handle a second time.
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hReader, readerKind));
    Y_CHECK_NOT_NULL(pValue);
    return readInto(y::binary::of(hReader), pValue);
}

// The value is checked before the reader for these three.
YResult YBinaryReaderReadSByte(HYBinaryReader hReader, YSByte* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    return readValue(hReader, pValue);
}

YResult YBinaryReaderReadAChar(HYBinaryReader hReader, YAChar* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    return readValue(hReader, pValue);
}

YResult YBinaryReaderReadBoolean(HYBinaryReader hReader, YBool* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    // Read as one byte and then normalised, so any nonzero byte, such as 0x80, becomes Y_TRUE. On
    // failure *pValue is left as it was.
    YByte value = 0;
    Y_RETURN_IF_FAILED(readValue(hReader, &value));
    *pValue = value != 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YBinaryReaderRead(HYBinaryReader hReader, YInt32* pValue)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hReader, readerKind));
    // The YInt32 leaves room for a negative value beside the byte values, which
    // YBinaryReaderPeekByte takes to mean that no byte was read.
    return YStreamReadByte(y::binary::of(hReader)->stream, pValue);
}

YResult YBinaryReaderPeekByte(HYBinaryReader hReader, YInt32* pValue)
{
    Y_RETURN_IF_FAILED(y::binary::checkHandle(hReader, readerKind));
    Y_CHECK_NOT_NULL(pValue);
    HYStream hStream = y::binary::of(hReader)->stream;
    YBool canSeek = Y_FALSE;
    Y_RETURN_IF_FAILED(YStreamCanSeek(hStream, &canSeek));
    // Without seeking, the byte could not be put back, so none is read. The caller cannot tell
    // this -1 from the one at the end of the stream.
    if (!canSeek) {
        *pValue = -1;
        return Y_OK;
    }
    YInt32 value = -1;
    Y_RETURN_IF_FAILED(YStreamReadByte(hStream, &value));
    // Steps back only over a byte that was really read; at the end of the stream, a step back
    // would land on the previous byte.
    if (value >= 0) Y_RETURN_IF_FAILED(YStreamSeek(hStream, -1, ysoCurrent));
    *pValue = value;
    return Y_OK;
}

// In these readers the type of pValue fixes both the width read (2, 4 or 8 bytes) and the
// reversal, floating-point values included.
YResult YBinaryReaderReadUInt16(HYBinaryReader hReader, YUInt16* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadInt16(HYBinaryReader hReader, YInt16* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadUInt32(HYBinaryReader hReader, YUInt32* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadInt32(HYBinaryReader hReader, YInt32* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadUInt64(HYBinaryReader hReader, YUInt64* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadInt64(HYBinaryReader hReader, YInt64* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadSingle(HYBinaryReader hReader, YSingle* pValue) { return readValue(hReader, pValue); }
YResult YBinaryReaderReadDouble(HYBinaryReader hReader, YDouble* pValue) { return readValue(hReader, pValue); }

YResult YBinaryReaderReadBytes(HYBinaryReader hReader, void* pBuffer, YUInt32 count)
{
    return readBytes(hReader, pBuffer, count);
}

// count is passed on as a number of bytes, and no terminating zero is added.
YResult YBinaryReaderReadAChars(HYBinaryReader hReader, YAChar* arChars, YUInt32 count)
{
    return readBytes(hReader, arChars, count);
}

} // extern "C"
