// Creation, freeing and the stream accessors shared by binary readers and writers.
#include "core/YBinaryStreamInternal.h"

#include "core/YCheck.h"
#include "core/YObjectInternal.h"

namespace y::binary {

namespace {

// Works because base is the first member of YBinaryStreamUser, so handle and instance share one
// address. Only create needs this writable view; the other functions read through of().
YBinaryStreamUser* mutableOf(HYObject hObject) { return reinterpret_cast<YBinaryStreamUser*>(hObject); }

} // namespace

YResult checkHandle(HYObject hObject, const Kind& kind)
{
    // The y:: is needed: inside y::binary the bare name finds this two-argument function, which
    // hides the three-argument one.
    return y::checkHandle(hObject, kind.typeDescriptor(), kind.handleName);
}

YResult create(const Kind& kind, HYStream hStream, YBool ownsStream, YByteOrder byteOrder,
               YResult (*canUse)(HYStream, YBool*), const YWChar* unusableMessage, HYObject* pHObject)
{
    // The stream and byte order are checked before anything is allocated, so these failures need
    // no cleanup.
    YBool usable = Y_FALSE;
    Y_RETURN_IF_FAILED(canUse(hStream, &usable));
    if (!usable) return raise(Y_ERROR_ARGUMENT, unusableMessage);
    if (byteOrder != yboLittleEndian && byteOrder != yboBigEndian) return raiseInvalid(L"byteOrder");
    HYObject hObject = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(kind.typeDescriptor(), &hObject));
    YBinaryStreamUser* user = mutableOf(hObject);
    user->stream = hStream;
    user->byteOrder = byteOrder;
    if (ownsStream) {
        YResult result = takeOwnership(hObject, hStream);
        if (result < 0) {
            YObjectFree(hObject); // does not own the stream yet: leaves it alone
            return result;
        }
        // Set only once ownership is taken, because free releases the stream on this flag alone.
        // The other paths never write it, so a new instance must start with it false.
        user->ownsStream = Y_TRUE;
    }
    *pHObject = hObject;
    return Y_OK;
}

void free(HYObject hObject)
{
    const YBinaryStreamUser* user = of(hObject);
    // The stream goes first, since user points into the instance that the next call frees.
    if (user->ownsStream) releaseOwned(hObject, user->stream);
    YObjectFreeInstance(hObject);
}

YResult getStream(HYObject hObject, const Kind& kind, HYStream* pValue)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = of(hObject)->stream;
    return Y_OK;
}

YResult getByteOrder(HYObject hObject, const Kind& kind, YByteOrder* pValue)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = of(hObject)->byteOrder;
    return Y_OK;
}

YResult close(HYObject hObject, const Kind& kind)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    // Closes the stream even when this object does not own it. The object keeps its stream handle
    // and any ownership, so it must still be freed.
    return YStreamClose(of(hObject)->stream);
}

YResult getPosition(HYObject hObject, const Kind& kind, YInt64* pValue)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    // The position is the stream's own, so moves made by other users of the same stream show here
    // too.
    return YStreamGetPosition(of(hObject)->stream, pValue);
}

YResult setPosition(HYObject hObject, const Kind& kind, YInt64 value)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    return YStreamSetPosition(of(hObject)->stream, value);
}

YResult seek(HYObject hObject, const Kind& kind, YInt64 offset, YSeekOrigin origin)
{
    Y_RETURN_IF_FAILED(checkHandle(hObject, kind));
    return YStreamSeek(of(hObject)->stream, offset, origin);
}

} // namespace y::binary
