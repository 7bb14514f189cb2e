// The media detector (CLSID_MediaDet): what a media file holds, stream by stream, in
// the file's order. A video stream's type is FORMAT_VideoInfo (its size in the bitmap
// header, the codec's tag as the compression, the frame duration from the mean rate);
// other streams carry the source filter's stream type. Lengths are in seconds, frame
// rates are the streams' mean rates (0 when the file does not tell).
#pragma once

#include "platform/media/interfaces.h"

namespace media::ffmpeg {

HRESULT createMediaDetector(IUnknown** object);

} // namespace media::ffmpeg
