// Small questions about pins and filters that graph code asks through the interfaces.
#pragma once

#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"

#include <vector>

namespace media {

// The filter's pins in enumeration order.
std::vector<ComPtr<IPin>> pinsOf(IBaseFilter* filter);
PIN_DIRECTION directionOf(IPin* pin);
ComPtr<IPin> connectedPinOf(IPin* pin);
ComPtr<IBaseFilter> ownerOf(IPin* pin);
// Breaks a connection at both ends.
void disconnectBothEnds(IPin* pin);

} // namespace media
