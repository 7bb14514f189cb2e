/* The abstract byte stream and the null stream.
 *
 * Every codec and every reader or writer of a serialised record moves its bytes
 * through these functions, whatever lies underneath (memory, a file, caller
 * callbacks). Each public function checks the handle, the stream's state and its
 * capabilities once, then calls the operation of the stream's type.
 *
 * End of stream is not an error here: YStreamReadByte gives -1 and YStreamRead
 * reports fewer bytes than asked. No function of this header clears the calling
 * thread's error record on entry. */
#ifndef VIGILUX_CORE_YSTREAM_H
#define VIGILUX_CORE_YSTREAM_H

#include "core/YObject.h"

/* A stream of any kind; the functions check the kind at run time. */
typedef HYObject HYStream;

/* Where a seek offset counts from. What an offset from the end means, and whether
 * other values are refused, belongs to the stream type. */
typedef YInt32 YSeekOrigin;
enum {
    ysoBegin = 0,
    ysoCurrent = 1,
    ysoEnd = 2
};

Y_BEGIN_C_DECLS

HYType YStreamTypeDescriptor(void);
HYType YNullStreamTypeDescriptor(void);

/* The one static null stream: open, readable, writable and seekable for ever; reads
 * find the end at once, writes are dropped. YObjectFree ignores it. */
YResult YStreamGetNull(HYStream* pValue);

YResult YStreamIsOpen(HYStream hStream, YBool* pValue);
/* 1 when the stream is open and has the capability, else 0. */
YResult YStreamCanRead(HYStream hStream, YBool* pValue);
YResult YStreamCanWrite(HYStream hStream, YBool* pValue);
YResult YStreamCanSeek(HYStream hStream, YBool* pValue);

/* Closing a closed stream succeeds and does nothing. */
YResult YStreamClose(HYStream hStream);
YResult YStreamFlush(HYStream hStream);
YResult YStreamGetLength(HYStream hStream, YInt64* pValue);
YResult YStreamSetLength(HYStream hStream, YInt64 value);
YResult YStreamGetPosition(HYStream hStream, YInt64* pValue);
YResult YStreamSetPosition(HYStream hStream, YInt64 value);
YResult YStreamSeek(HYStream hStream, YInt64 offset, YSeekOrigin origin);
/* 0-255, or -1 at the end of the stream. */
YResult YStreamReadByte(HYStream hStream, YInt32* pValue);
/* Reads up to count bytes; fewer at the end of the stream. */
YResult YStreamRead(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead);
YResult YStreamWriteByte(HYStream hStream, YByte value);
YResult YStreamWrite(HYStream hStream, const void* pBuffer, YUInt32 count);

Y_END_C_DECLS

#endif
