/*
 * Serves stream time through IReferenceClock, taken from the platform's monotonic clock, which
 * reports nanoseconds.
 */
#include "platform/media/reference_clock.h"

#include "platform/clock.h"


namespace media {

namespace {

class SystemClock final : public MediaObject, public IReferenceClock {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IReferenceClock) return getInterface(static_cast<IReferenceClock*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT GetTime(REFERENCE_TIME* time) override
    {
        if (time == nullptr) return E_POINTER;
        int64_t nanoseconds = 0;
        // Nanoseconds become 100-nanosecond units below, dropping the remainder: 1250 ns gives 12.
        // When the clock cannot be read, *time keeps its earlier value.
        if (platform::monotonicNow(&nanoseconds) != 0) return E_FAIL;
        *time = nanoseconds / 100;
        return S_OK;
    }
};

} // namespace

HRESULT createSystemClock(IUnknown** object)
{
    return createObject<SystemClock, IReferenceClock>(object);
}

} // namespace media
