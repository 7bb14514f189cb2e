// The video decoder ("Video Decoder", an intermediate class): takes a demuxed video
// stream (FORMAT_FFmpegStream) whose codec FFmpeg can decode and gives out its pictures
// in presentation order (FORMAT_FFmpegFrame, the stream's pixel format), through
// avcodec_send_packet and avcodec_receive_frame; at the end of the stream it drains the
// pictures the codec still holds.
//
// Segments: of the pictures decoded after a new segment, the first delivered is the one
// whose start is nearest the segment's start (earlier ones are decoded and dropped),
// and delivery ends before the first picture that starts at or after the segment's stop:
// that picture is kept, the end of the stream goes downstream and the decoder takes no
// more packets. Its state survives a Stop of the graph; only a flush resets it.
//
// Seeking (IMediaSeeking on the output pin) goes upstream, with one exception: a new
// position whose nearest picture is the one after the last delivered continues where
// the decoder stands (AM_SEEKING_NoFlush upstream), so stepping picture by picture
// decodes each picture once.
#pragma once

#include "platform/media/interfaces.h"

namespace media::ffmpeg {

HRESULT createVideoDecoder(IUnknown** object);

} // namespace media::ffmpeg
