/*
 * Opens local files for demuxing and converts between FFmpeg's timestamps and 100 ns reference
 * time. openMediaFile encodes the wide name, requires a regular file, replaces the context's
 * opener with openNestedFile and hands the context out only after the stream information has been
 * read. FFmpeg calls openNestedFile whenever the demuxer asks for another file, and that forwards
 * to the opener saved in defaultIoOpen, which contexts across the process share.
 */
#include "platform/media/ffmpeg/media_file.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

namespace media::ffmpeg {

namespace {

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// FFmpeg's own opener, which a new context starts with and which honours the
// context's protocol whitelist; every open that passes the check goes through it.
std::atomic<IoOpen> defaultIoOpen{nullptr};

constexpr const char* filePrefix = "file:";

// stat follows symbolic links, so a link to a regular file passes while a directory or FIFO does
// not.
bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// "file:/a/b.ts" becomes "/a/b.ts". Another scheme stays in the string, so it is looked up as a
// plain file name and normally does not exist.
std::string withoutFilePrefix(const char* url)
{
    size_t prefix = std::strlen(filePrefix);
    return std::strncmp(url, filePrefix, prefix) == 0 ? std::string(url + prefix) : std::string(url);
}

// The opener of every file a demuxer asks for while it reads: a regular file, read
// only, named as a file.
int openNestedFile(AVFormatContext* context, AVIOContext** io, const char* url, int flags, AVDictionary** options)
{
    IoOpen open = defaultIoOpen.load();
    if (url == nullptr || open == nullptr || (flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);
    std::string path = withoutFilePrefix(url);
    if (!isRegularFile(path)) return AVERROR(ENOENT);
    // The prefix goes back on so that a colon in the name, as in "a:b.ts", is not parsed as a
    // protocol.
    return open(context, io, (filePrefix + path).c_str(), flags, options);
}

HRESULT readStreamInfo(AVFormatContext* context)
{
    // Decoders that find_stream_info opens are held to the same picture bound.
    std::vector<AVDictionary*> options(context->nb_streams, nullptr);
    for (AVDictionary*& entry : options) av_dict_set_int(&entry, "max_pixels", maxFramePixels, 0);
    int result = avformat_find_stream_info(context, options.empty() ? nullptr : options.data());
    // The call may add streams, but the vector keeps the earlier count, so this loop frees exactly
    // the dictionaries made above.
    for (AVDictionary*& entry : options) av_dict_free(&entry);
    return result < 0 ? VFW_E_INVALID_FILE_FORMAT : S_OK;
}

} // namespace

std::string fileSystemName(const wchar_t* fileName)
{
    std::string bytes;
    for (const wchar_t* p = fileName; *p != L'\0'; ++p) {
        auto code = static_cast<uint32_t>(*p);
        // A wchar_t is taken as one code point, so surrogates, even in pairs, become U+FFFD rather
        // than invalid UTF-8.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // For example, U+20AC becomes the bytes E2 82 AC.
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (code >> 18));
            bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

HRESULT openMediaFile(const wchar_t* fileName, FormatContextPtr* context)
{
    if (fileName == nullptr || context == nullptr) return E_POINTER;
    std::string path = fileSystemName(fileName);
    if (!isRegularFile(path)) return VFW_E_NOT_FOUND;
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) return E_OUTOFMEMORY;
    IoOpen expected = nullptr;
    // Only the first open stores the opener. It must be read before the next line replaces
    // io_open, or openNestedFile would end up calling itself.
    defaultIoOpen.compare_exchange_strong(expected, opened->io_open);
    opened->io_open = openNestedFile;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&opened, (filePrefix + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return result == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_INVALID_FILE_FORMAT;
    // Ownership begins only here, because a failed avformat_open_input has already freed the
    // context.
    FormatContextPtr owned(opened);
    HRESULT hr = readStreamInfo(owned.get());
    if (FAILED(hr)) return hr;
    *context = std::move(owned);
    return S_OK;
}

REFERENCE_TIME toReferenceTime(int64_t timestamp, AVRational timeBase)
{
    return av_rescale_q(timestamp, timeBase, referenceTimeBase);
}

int64_t fromReferenceTime(REFERENCE_TIME time, AVRational timeBase)
{
    return av_rescale_q(time, referenceTimeBase, timeBase);
}

namespace {

bool usable(AVRational rate)
{
    return rate.num > 0 && rate.den > 0;
}

} // namespace

REFERENCE_TIME frameDurationOf(const AVStream* stream)
{
    AVRational rate = usable(stream->avg_frame_rate) ? stream->avg_frame_rate : stream->r_frame_rate;
    if (!usable(rate)) return UNITS / 25;
    // 30000/1001 frames per second gives 10,000,000 * 1001 / 30000, rounded to 333,667. A rate too
    // high for 100 ns steps would round to 0, hence the minimum of 1.
    REFERENCE_TIME duration = av_rescale(UNITS, rate.den, rate.num);
    return duration > 0 ? duration : 1;
}

double meanFrameRateOf(const AVStream* stream)
{
    return usable(stream->avg_frame_rate) ? av_q2d(stream->avg_frame_rate) : 0.0;
}

REFERENCE_TIME durationOf(const AVFormatContext* context, const AVStream* stream)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return toReferenceTime(stream->duration, stream->time_base);
    }
    // The container's duration counts in AV_TIME_BASE units, microseconds, not in the stream's
    // time base.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        return toReferenceTime(context->duration, AVRational{1, AV_TIME_BASE});
    }
    return 0;
}

} // namespace media::ffmpeg
