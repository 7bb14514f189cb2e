// The MPEG-2 demultiplexer of an HDV camcorder's graph: the camcorder sends a transport
// stream whose video (MPEG-2, 1440 × 1080, main profile at high-1440 level) travels on
// PID 0x810; the demultiplexer's "video" pin passes that video on to the decoders that
// the graph inserts.
#pragma once

#include "platform/media/capture_interfaces.h"
#include "platform/media/com_ptr.h"
#include "platform/media/media_type.h"

namespace capture {

constexpr uint32_t hdvVideoPid = 0x810;

// The type of the "video" pin.
media::CMediaType hdvVideoType();

// Creates the demultiplexer with its "video" pin mapped to the video PID, adds it to
// graph as "Demux" and connects the device's capture pin to its input: S_OK with the
// filter in *demultiplexer and the pin in *video, or the first failure (-1 when the
// demultiplexer has no input pin). Whatever was made stays in the out-arguments, so
// that the caller takes it apart with the rest of its graph.
int addHdvDemultiplexer(media::IGraphBuilder* graph, media::IPin* deviceCapturePin,
                        media::ComPtr<media::IBaseFilter>* demultiplexer, media::ComPtr<media::IPin>* video);

} // namespace capture
