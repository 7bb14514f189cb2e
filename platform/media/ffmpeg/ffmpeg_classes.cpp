#include "platform/media/ffmpeg/ffmpeg_classes.h"

#include "platform/media/ffmpeg/colour_converter.h"
#include "platform/media/ffmpeg/ffmpeg.h"
#include "platform/media/ffmpeg/ffmpeg_source.h"
#include "platform/media/ffmpeg/media_detector.h"
#include "platform/media/ffmpeg/mpeg2_demultiplexer.h"
#include "platform/media/ffmpeg/video_decoder.h"
#include "platform/media/registry.h"

#include <mutex>

namespace media::ffmpeg {

void registerFfmpegMediaClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_FATAL);
        registerMediaClass(CLSID_FfmpegSource, L"FFmpeg Source", createFfmpegSource, ClassKind::source);
        registerMediaClass(CLSID_VideoDecoder, L"Video Decoder", createVideoDecoder, ClassKind::intermediate);
        registerMediaClass(CLSID_ColourConverter, L"Colour Converter", createColourConverter, ClassKind::intermediate);
        registerMediaClass(CLSID_MediaDet, L"Media Detector", createMediaDetector, ClassKind::plain);
        registerMediaClass(CLSID_MPEG2Demultiplexer, L"MPEG-2 Demultiplexer", createMpeg2Demultiplexer,
                           ClassKind::plain);
    });
}

} // namespace media::ffmpeg
