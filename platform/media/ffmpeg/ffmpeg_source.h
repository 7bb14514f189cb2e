// The media-file source filter: loads a file (IFileSourceFilter) and offers one output
// pin per stream, in the file's order, each carrying its stream's packets
// (FORMAT_FFmpegStream). The streams share one demuxer; streams whose pins are not
// active are skipped while reading.
//
// Each pin runs a streaming thread (CSourceStream) that paces its packets on the graph
// clock: a packet is due at its decode time (plus the stream's reorder delay, so the
// pictures it yields come out on their presentation times) after the segment start,
// divided by the rate. Each pin seeks (IMediaSeeking, in 100 ns): a seek halts every
// stream, flushes downstream, repositions the demuxer at the keyframe before the new
// position and announces the new segment (start, stop, rate) before the next packet; a
// seek marked AM_SEEKING_NoFlush announces the new segment and goes on reading from
// where the demuxer stands.
#pragma once

#include "platform/media/interfaces.h"

namespace media::ffmpeg {

HRESULT createFfmpegSource(IUnknown** object);

} // namespace media::ffmpeg
