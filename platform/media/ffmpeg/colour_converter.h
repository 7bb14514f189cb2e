// The colour converter ("Colour Converter", an intermediate class): takes decoded
// pictures (FORMAT_FFmpegFrame) of any pixel format swscale reads and gives out
// uncompressed 24-bit RGB (FORMAT_VideoInfo, BI_RGB): bottom-up rows of B, G, R bytes,
// each row a whole number of 32-bit words, image size stride × height. Scaling is
// bilinear; a picture of another size than the connection's is scaled to it.
#pragma once

#include "platform/media/interfaces.h"

namespace media::ffmpeg {

HRESULT createColourConverter(IUnknown** object);

} // namespace media::ffmpeg
