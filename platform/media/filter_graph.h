// The filter graph (CLSID_FilterGraph): holds filters by name, connects their pins,
// runs them together on one clock and queues their events. It answers IGraphBuilder
// (with IFilterGraph), IMediaControl, IMediaEvent, IMediaFilter (the clock) and
// IMediaEventSink (for its filters).
//
// Filters change state downstream first, so that a filter is ready before the one
// upstream feeds it; Stop returns once every streaming thread has ended. The graph
// is built, and its clock chosen, only while it is stopped (VFW_E_NOT_STOPPED
// otherwise). Releasing the graph stops it and lets every filter go.
#pragma once

#include "platform/media/interfaces.h"

namespace media {

HRESULT createFilterGraph(IUnknown** object);

} // namespace media
