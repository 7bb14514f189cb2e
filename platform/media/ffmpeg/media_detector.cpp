#include "platform/media/ffmpeg/media_detector.h"

#include "platform/media/ffmpeg/media_file.h"
#include "platform/media/ffmpeg/stream_types.h"

#include <mutex>

namespace media::ffmpeg {

namespace {

HRESULT videoInfoTypeOf(const AVStream* stream, AM_MEDIA_TYPE* type)
{
    const AVCodecParameters* parameters = stream->codecpar;
    VIDEOINFOHEADER format{};
    format.AvgTimePerFrame = frameDurationOf(stream);
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = parameters->width;
    format.bmiHeader.biHeight = parameters->height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = static_cast<uint16_t>(parameters->bits_per_coded_sample);
    format.bmiHeader.biCompression = parameters->codec_tag;
    CMediaType made;
    made.majortype = MEDIATYPE_Video;
    made.subtype = codecSubtype(parameters->codec_id);
    made.formattype = FORMAT_VideoInfo;
    made.bTemporalCompression = true;
    HRESULT hr = made.SetFormat(&format, sizeof format);
    if (FAILED(hr)) return hr;
    return CopyMediaType(type, &made);
}

class MediaDetector final : public MediaObject, public IMediaDet {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMediaDet) return getInterface(static_cast<IMediaDet*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT put_Filename(const wchar_t* fileName) override
    {
        std::lock_guard lock(mutex_);
        file_.reset();
        current_ = 0;
        return openMediaFile(fileName, &file_);
    }

    HRESULT get_OutputStreams(int32_t* count) override
    {
        if (count == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (!file_) return E_UNEXPECTED;
        *count = static_cast<int32_t>(file_->nb_streams);
        return S_OK;
    }

    HRESULT get_CurrentStream(int32_t* stream) override
    {
        if (stream == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        if (!file_) return E_UNEXPECTED;
        *stream = current_;
        return S_OK;
    }

    HRESULT put_CurrentStream(int32_t stream) override
    {
        std::lock_guard lock(mutex_);
        if (!file_) return E_UNEXPECTED;
        if (stream < 0 || static_cast<unsigned>(stream) >= file_->nb_streams) return E_INVALIDARG;
        current_ = stream;
        return S_OK;
    }

    HRESULT get_StreamMediaType(AM_MEDIA_TYPE* type) override
    {
        if (type == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        const AVStream* stream = currentStream();
        if (stream == nullptr) return E_UNEXPECTED;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return videoInfoTypeOf(stream, type);
        CMediaType made;
        HRESULT hr = streamMediaType(stream, &made);
        if (FAILED(hr)) return hr;
        return CopyMediaType(type, &made);
    }

    HRESULT get_StreamLength(double* length) override
    {
        if (length == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        const AVStream* stream = currentStream();
        if (stream == nullptr) return E_UNEXPECTED;
        *length = static_cast<double>(durationOf(file_.get(), stream)) / UNITS;
        return S_OK;
    }

    HRESULT get_FrameRate(double* rate) override
    {
        if (rate == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        const AVStream* stream = currentStream();
        if (stream == nullptr) return E_UNEXPECTED;
        *rate = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? meanFrameRateOf(stream) : 0.0;
        return S_OK;
    }

private:
    const AVStream* currentStream() const
    {
        if (!file_ || static_cast<unsigned>(current_) >= file_->nb_streams) return nullptr;
        return file_->streams[current_];
    }

    std::mutex mutex_;
    FormatContextPtr file_;
    int32_t current_ = 0;
};

} // namespace

HRESULT createMediaDetector(IUnknown** object)
{
    return createObject<MediaDetector, IMediaDet>(object);
}

} // namespace media::ffmpeg
