// The null renderer (CLSID_NullRenderer): one input pin that takes any type and
// drops every sample. At the end of the stream it posts EC_COMPLETE to its graph.
#pragma once

#include "platform/media/interfaces.h"

namespace media {

HRESULT createNullRenderer(IUnknown** object);

} // namespace media
