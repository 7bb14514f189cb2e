/* The binary writer: typed values written to a stream in a fixed byte order. It
 * keeps no buffer and no position of its own; every call goes straight to the
 * stream. None of these functions clears the calling thread's error record. */
#ifndef VIGILUX_CORE_YBINARYWRITER_H
#define VIGILUX_CORE_YBINARYWRITER_H

#include "core/YByteOrder.h"
#include "core/YStream.h"

typedef HYObject HYBinaryWriter;

Y_BEGIN_C_DECLS

HYType YBinaryWriterTypeDescriptor(void);

/* With ownsStream the writer becomes the stream's owner and frees it; a stream that
 * already has an owner is refused. */
YResult YBinaryWriterCreate(HYStream hStream, YBool ownsStream, YByteOrder byteOrder, HYBinaryWriter* pHWriter);
/* The static writer over the null stream: accepts and drops every value. */
YResult YBinaryWriterGetNull(HYBinaryWriter* pValue);

YResult YBinaryWriterGetStream(HYBinaryWriter hWriter, HYStream* pValue);
YResult YBinaryWriterGetByteOrder(HYBinaryWriter hWriter, YByteOrder* pValue);
YResult YBinaryWriterClose(HYBinaryWriter hWriter);
YResult YBinaryWriterFlush(HYBinaryWriter hWriter);
YResult YBinaryWriterGetPosition(HYBinaryWriter hWriter, YInt64* pValue);
YResult YBinaryWriterSetPosition(HYBinaryWriter hWriter, YInt64 value);
YResult YBinaryWriterSeek(HYBinaryWriter hWriter, YInt64 offset, YSeekOrigin origin);

YResult YBinaryWriterWriteByte(HYBinaryWriter hWriter, YByte value);
YResult YBinaryWriterWriteSByte(HYBinaryWriter hWriter, YSByte value);
/* One byte: 1 for any non-zero value, else 0. */
YResult YBinaryWriterWriteBoolean(HYBinaryWriter hWriter, YBool value);
YResult YBinaryWriterWriteAChar(HYBinaryWriter hWriter, YAChar value);
YResult YBinaryWriterWriteUInt16(HYBinaryWriter hWriter, YUInt16 value);
YResult YBinaryWriterWriteInt16(HYBinaryWriter hWriter, YInt16 value);
YResult YBinaryWriterWriteUInt32(HYBinaryWriter hWriter, YUInt32 value);
YResult YBinaryWriterWriteInt32(HYBinaryWriter hWriter, YInt32 value);
YResult YBinaryWriterWriteUInt64(HYBinaryWriter hWriter, YUInt64 value);
YResult YBinaryWriterWriteInt64(HYBinaryWriter hWriter, YInt64 value);
YResult YBinaryWriterWriteSingle(HYBinaryWriter hWriter, YSingle value);
YResult YBinaryWriterWriteDouble(HYBinaryWriter hWriter, YDouble value);
/* Bytes and narrow characters as they are, whatever the byte order; no length
 * prefix and no terminator. */
YResult YBinaryWriterWriteBytes(HYBinaryWriter hWriter, const void* pBuffer, YUInt32 count);
YResult YBinaryWriterWriteAChars(HYBinaryWriter hWriter, const YAChar* arChars, YUInt32 count);

Y_END_C_DECLS

#endif
