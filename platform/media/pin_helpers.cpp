/*
 * Wraps calls on pin and filter interfaces so that results come back as values and ComPtr releases
 * the references.
 */
#include "platform/media/pin_helpers.h"

namespace media {

std::vector<ComPtr<IPin>> pinsOf(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> enumerator;
    if (FAILED(filter->EnumPins(enumerator.put()))) return pins;
    for (;;) {
        ComPtr<IPin> pin;
        uint32_t fetched = 0;
        if (enumerator->Next(1, pin.put(), &fetched) != S_OK || fetched != 1) break;
        pins.push_back(pin);
    }
    return pins;
}

PIN_DIRECTION directionOf(IPin* pin)
{
    PIN_DIRECTION direction = PINDIR_INPUT;
    pin->QueryDirection(&direction);
    return direction;
}

ComPtr<IPin> connectedPinOf(IPin* pin)
{
    ComPtr<IPin> other;
    pin->ConnectedTo(other.put());
    return other;
}

ComPtr<IBaseFilter> ownerOf(IPin* pin)
{
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info))) return {};
    // QueryPinInfo has already added a reference for the caller, so it is adopted, not counted
    // again.
    return ComPtr<IBaseFilter>::adopt(info.pFilter);
}

void disconnectBothEnds(IPin* pin)
{
    // The other end is fetched first, since disconnecting this pin would forget it.
    ComPtr<IPin> other = connectedPinOf(pin);
    if (other) other->Disconnect();
    pin->Disconnect();
}

} // namespace media
