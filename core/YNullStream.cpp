// The null stream: one constant instance that is always open, has no bytes to give
// and drops every byte written. It lives in read-only storage and owns itself, so
// neither closing nor freeing it changes anything.
#include "core/YCheck.h"
#include "core/YStreamInternal.h"

namespace {

void doNothing(HYStream) {}
YResult succeed(HYStream) { return Y_OK; }
YResult giveZero(HYStream, YInt64* pValue)
{
    *pValue = 0;
    return Y_OK;
}
YResult accept(HYStream, YInt64) { return Y_OK; }
YResult acceptSeek(HYStream, YInt64, YSeekOrigin) { return Y_OK; }
YResult readByteAtEnd(HYStream, YInt32* pValue)
{
    *pValue = -1;
    return Y_OK;
}
YResult readNothing(HYStream, void*, YUInt32, YUInt32* pCountRead)
{
    *pCountRead = 0;
    return Y_OK;
}
YResult dropByte(HYStream, YByte) { return Y_OK; }
YResult dropBytes(HYStream, const void*, YUInt32) { return Y_OK; }

} // namespace

Y_DEFINE_STREAM_TYPE(YNullStream, YStream, doNothing, doNothing, succeed, giveZero, accept, giveZero, accept,
                     acceptSeek, readByteAtEnd, readNothing, dropByte, dropBytes)

namespace y::stream {

constinit const YStream nullStream = {{&YNullStreamDescriptor_.type, const_cast<YObject*>(&nullStream.base)},
                                      Y_TRUE, Y_TRUE, Y_TRUE, Y_TRUE};

} // namespace y::stream

extern "C" YResult YStreamGetNull(HYStream* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    *pValue = const_cast<YObject*>(&y::stream::nullStream.base);
    return Y_OK;
}
