// Opening media files for the source filter and the media detector, and the time
// arithmetic both share.
//
// A name is opened only when it names a regular file, and always as "file:" plus the
// name with FFmpeg's protocol whitelist set to "file"; every file that a demuxer opens
// in turn (playlists, references, concatenation lists) must pass the same test. So no
// name reaches the network, a pipe, a device or another protocol.
#pragma once

#include "platform/media/ffmpeg/ffmpeg.h"
#include "platform/media/media_type.h"

#include <cstdint>
#include <string>

namespace media::ffmpeg {

// The most pixels a decoded picture may have: its 24-bit image (rows of whole 32-bit
// words) must stay within the signed 32-bit sizes that samples and frames carry.
constexpr int64_t maxFramePixels = INT32_MAX / 4;

// The file's streams with their information read: S_OK; VFW_E_NOT_FOUND when the name
// is not that of a regular file; VFW_E_INVALID_FILE_FORMAT when FFmpeg cannot read it;
// E_OUTOFMEMORY.
HRESULT openMediaFile(const wchar_t* fileName, FormatContextPtr* context);

// A wide name as the file system's bytes (UTF-8).
std::string fileSystemName(const wchar_t* fileName);

constexpr AVRational referenceTimeBase{1, static_cast<int>(UNITS)};

REFERENCE_TIME toReferenceTime(int64_t timestamp, AVRational timeBase);
int64_t fromReferenceTime(REFERENCE_TIME time, AVRational timeBase);

// The length of one frame of a video stream from its mean rate (else its base rate,
// else 25 frames per second).
REFERENCE_TIME frameDurationOf(const AVStream* stream);
// The mean frame rate, 0 when the file does not tell.
double meanFrameRateOf(const AVStream* stream);
// The stream's length (else the file's), 0 when neither is known.
REFERENCE_TIME durationOf(const AVFormatContext* context, const AVStream* stream);

} // namespace media::ffmpeg
