// The capture graph builder (CLSID_CaptureGraphBuilder2): finds the pins and interfaces
// of a capture graph's filters by pin category and major type, and connects a source's
// stream through an intermediate filter to a renderer, letting the graph insert the
// converters in between. A pin's category is what it says through IKsPropertySet; a pin
// that says none has no category. A pin's major types are those of its connection, or
// of the types it offers when it is not connected.
#pragma once

#include "platform/media/capture_interfaces.h"

namespace media {

HRESULT createCaptureGraphBuilder(IUnknown** object);

} // namespace media
