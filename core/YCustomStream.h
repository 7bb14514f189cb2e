/* The custom stream: every stream operation goes to a callback of the caller, so
 * that any data source can feed the codecs. Each callback takes pParam first. A
 * negative callback result is returned unchanged (the callback records its own
 * error); any other result counts as success. A read callback that reports more
 * bytes than were asked is refused with -1. */
#ifndef VIGILUX_CORE_YCUSTOMSTREAM_H
#define VIGILUX_CORE_YCUSTOMSTREAM_H

#include "core/YStream.h"

typedef YBool (*YCustomStreamCanCloseProc)(void* pParam); /* non-zero allows closing */
typedef void (*YCustomStreamCloseProc)(void* pParam);
typedef void (*YCustomStreamFreeProc)(void* pParam); /* the last call the stream makes */
typedef YResult (*YCustomStreamFlushProc)(void* pParam);
typedef YResult (*YCustomStreamGetLengthProc)(void* pParam, YInt64* pValue);
typedef YResult (*YCustomStreamSetLengthProc)(void* pParam, YInt64 value);
typedef YResult (*YCustomStreamGetPositionProc)(void* pParam, YInt64* pValue);
typedef YResult (*YCustomStreamSetPositionProc)(void* pParam, YInt64 value);
typedef YResult (*YCustomStreamSeekProc)(void* pParam, YInt64 offset, YSeekOrigin origin);
typedef YResult (*YCustomStreamReadByteProc)(void* pParam, YInt32* pValue);
typedef YResult (*YCustomStreamReadProc)(void* pParam, void* pBuffer, YUInt32 count, YUInt32* pCountRead);
typedef YResult (*YCustomStreamWriteByteProc)(void* pParam, YByte value);
typedef YResult (*YCustomStreamWriteProc)(void* pParam, const void* pBuffer, YUInt32 count);

Y_BEGIN_C_DECLS

HYType YCustomStreamTypeDescriptor(void);

/* Every callback is required, also those that the capabilities never reach. */
YResult YCustomStreamCreate(YBool canRead, YBool canWrite, YBool canSeek, void* pParam,
                            YCustomStreamCanCloseProc pCanCloseProc, YCustomStreamCloseProc pCloseProc,
                            YCustomStreamFreeProc pFreeProc, YCustomStreamFlushProc pFlushProc,
                            YCustomStreamGetLengthProc pGetLengthProc, YCustomStreamSetLengthProc pSetLengthProc,
                            YCustomStreamGetPositionProc pGetPositionProc,
                            YCustomStreamSetPositionProc pSetPositionProc, YCustomStreamSeekProc pSeekProc,
                            YCustomStreamReadByteProc pReadByteProc, YCustomStreamReadProc pReadProc,
                            YCustomStreamWriteByteProc pWriteByteProc, YCustomStreamWriteProc pWriteProc,
                            HYStream* pHStream);

Y_END_C_DECLS

#endif
