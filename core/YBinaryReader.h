/* The binary reader: typed values read from a stream in a fixed byte order. A read
 * that finds fewer bytes than the value needs fails with -15 "Unexpected end of
 * stream", the position having moved past the bytes that were there. It keeps no
 * buffer and no position of its own. None of these functions clears the calling
 * thread's error record. */
#ifndef VIGILUX_CORE_YBINARYREADER_H
#define VIGILUX_CORE_YBINARYREADER_H

#include "core/YByteOrder.h"
#include "core/YStream.h"

typedef HYObject HYBinaryReader;

Y_BEGIN_C_DECLS

HYType YBinaryReaderTypeDescriptor(void);

/* With ownsStream the reader becomes the stream's owner and frees it; a stream that
 * already has an owner is refused. */
YResult YBinaryReaderCreate(HYStream hStream, YBool ownsStream, YByteOrder byteOrder, HYBinaryReader* pHReader);
/* The static reader over the null stream: always at the end. */
YResult YBinaryReaderGetNull(HYBinaryReader* pValue);

YResult YBinaryReaderGetStream(HYBinaryReader hReader, HYStream* pValue);
YResult YBinaryReaderGetByteOrder(HYBinaryReader hReader, YByteOrder* pValue);
YResult YBinaryReaderClose(HYBinaryReader hReader);
YResult YBinaryReaderGetPosition(HYBinaryReader hReader, YInt64* pValue);
YResult YBinaryReaderSetPosition(HYBinaryReader hReader, YInt64 value);
YResult YBinaryReaderSeek(HYBinaryReader hReader, YInt64 offset, YSeekOrigin origin);

YResult YBinaryReaderReadByte(HYBinaryReader hReader, YByte* pValue);
YResult YBinaryReaderReadSByte(HYBinaryReader hReader, YSByte* pValue);
YResult YBinaryReaderReadAChar(HYBinaryReader hReader, YAChar* pValue);
/* 1 for any non-zero byte, else 0. */
YResult YBinaryReaderReadBoolean(HYBinaryReader hReader, YBool* pValue);
/* The next byte as 0-255, or -1 with success at the end of the stream. */
YResult YBinaryReaderRead(HYBinaryReader hReader, YInt32* pValue);
/* The next byte as 0-255 without moving; -1 with success at the end or when the
 * stream cannot seek. */
YResult YBinaryReaderPeekByte(HYBinaryReader hReader, YInt32* pValue);
YResult YBinaryReaderReadUInt16(HYBinaryReader hReader, YUInt16* pValue);
YResult YBinaryReaderReadInt16(HYBinaryReader hReader, YInt16* pValue);
YResult YBinaryReaderReadUInt32(HYBinaryReader hReader, YUInt32* pValue);
YResult YBinaryReaderReadInt32(HYBinaryReader hReader, YInt32* pValue);
YResult YBinaryReaderReadUInt64(HYBinaryReader hReader, YUInt64* pValue);
YResult YBinaryReaderReadInt64(HYBinaryReader hReader, YInt64* pValue);
YResult YBinaryReaderReadSingle(HYBinaryReader hReader, YSingle* pValue);
YResult YBinaryReaderReadDouble(HYBinaryReader hReader, YDouble* pValue);
YResult YBinaryReaderReadBytes(HYBinaryReader hReader, void* pBuffer, YUInt32 count);
YResult YBinaryReaderReadAChars(HYBinaryReader hReader, YAChar* arChars, YUInt32 count);

Y_END_C_DECLS

#endif
