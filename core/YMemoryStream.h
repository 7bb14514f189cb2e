/* The memory stream: a stream over a growable buffer of its own, over a caller's
 * buffer of fixed size, or (the embedded stream) over a buffer of its own whose
 * growth a callback allows and whose every change of length a callback hears of.
 *
 * Content is limited to the buffer's maximum length and stays below 2^32 bytes,
 * although lengths and positions are 64-bit values of the stream interface. The
 * position may lie beyond the length; writing there is refused (no gap filling). */
#ifndef VIGILUX_CORE_YMEMORYSTREAM_H
#define VIGILUX_CORE_YMEMORYSTREAM_H

#include "core/YStream.h"

/* Asked before the length of an embedded stream grows: non-zero lets it grow. */
typedef YBool (*YMemoryStreamCanLengthGrowToProc)(YInt64 newLength, void* pParam);
/* Told after every change of the length of an embedded stream. */
typedef void (*YMemoryStreamLengthChangedProc)(void* pParam);

Y_BEGIN_C_DECLS

HYType YMemoryStreamTypeDescriptor(void);

/* Growable streams over a buffer of their own: capacity and maxCapacity are raised
 * to 16; growDelta as YBuffer's (-1 doubles, 0 never grows). */
YResult YMemoryStreamCreate(HYStream* pHStream);
YResult YMemoryStreamCreateWithCapacity(YUInt32 capacity, HYStream* pHStream);
YResult YMemoryStreamCreateWithMaxCapacity(YUInt32 capacity, YUInt32 maxCapacity, HYStream* pHStream);
YResult YMemoryStreamCreateEx(YUInt32 capacity, YUInt32 maxCapacity, YInt32 growDelta, HYStream* pHStream);

/* Streams over a caller's buffer of bufferLength bytes, all of them content; never
 * grown. A buffer given with ownsBuffer must be a block of YMemAlloc. */
YResult YMemoryStreamCreateOnBuffer(void* pBuffer, YUInt32 bufferLength, YBool canWrite, YBool ownsBuffer,
                                    YBool bufferVisible, HYStream* pHStream);
YResult YMemoryStreamCreateFromBuffer(const void* pBuffer, YUInt32 bufferLength, HYStream* pHStream);
YResult YMemoryStreamCreateFromWritableBuffer(void* pBuffer, YUInt32 bufferLength, HYStream* pHStream);

/* The embedded stream: it cannot be closed before it is freed. */
YResult YMemoryStreamCreateWithCallbacks(void* pParam, YMemoryStreamCanLengthGrowToProc pCanLengthGrowToProc,
                                         YMemoryStreamLengthChangedProc pLengthChangedProc, HYStream* pHStream);

/* The data pointer (NULL after a detach), when the buffer is visible. */
YResult YMemoryStreamGetBuffer(HYStream hStream, void** ppBuffer);
YResult YMemoryStreamGetCapacity(HYStream hStream, YUInt32* pValue);
YResult YMemoryStreamSetCapacity(HYStream hStream, YUInt32 value);
/* Copies the whole content; pBuffer holds at least the stream's length. */
YResult YMemoryStreamCopyToBuffer(HYStream hStream, void* pBuffer);
/* Writes the whole content to another stream (the stream itself included). */
YResult YMemoryStreamWriteTo(HYStream hStream, HYStream hOtherStream);
/* Hands the owned block and the length to the caller, who frees the block with
 * YMemFree; the stream is left closed and empty. */
YResult YMemoryStreamDetachBuffer(HYStream hStream, void** ppBuffer, YUInt32* pBufferLength);

Y_END_C_DECLS

#endif
