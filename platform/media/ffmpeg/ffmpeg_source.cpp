#include "platform/media/ffmpeg/ffmpeg_source.h"

#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/ffmpeg/media_file.h"
#include "platform/media/ffmpeg/stream_types.h"
#include "platform/media/source.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace media::ffmpeg {

namespace {

// A sample buffer holds one packet: at least this much, or a whole uncompressed
// picture of the stream, whichever is larger.
constexpr int64_t minimumPacketBuffer = 1 << 20;

// The file's packets, read for several streams at once: a packet read for a stream
// other than the asking one waits in that stream's queue.
class Demuxer {
public:
    explicit Demuxer(FormatContextPtr context) : context_(std::move(context))
    {
        queues_.resize(context_->nb_streams);
        for (unsigned i = 0; i < context_->nb_streams; ++i) context_->streams[i]->discard = AVDISCARD_ALL;
    }

    AVFormatContext* context() const { return context_.get(); }

    // Whether the stream's packets are read at all.
    void setWanted(int stream, bool wanted)
    {
        std::lock_guard lock(mutex_);
        context_->streams[stream]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (!wanted) queues_[static_cast<size_t>(stream)].clear();
    }

    // The stream's next packet; a negative FFmpeg error at the end of the file or on a
    // read error (a damaged file ends where it can no longer be read).
    int next(int stream, PacketPtr* packet)
    {
        std::lock_guard lock(mutex_);
        auto& queue = queues_[static_cast<size_t>(stream)];
        if (!queue.empty()) {
            *packet = std::move(queue.front());
            queue.pop_front();
            return 0;
        }
        for (;;) {
            PacketPtr read(av_packet_alloc());
            if (!read) return AVERROR(ENOMEM);
            int result = av_read_frame(context_.get(), read.get());
            if (result < 0) return result;
            int owner = read->stream_index;
            if (owner == stream) {
                *packet = std::move(read);
                return 0;
            }
            if (owner >= 0 && static_cast<unsigned>(owner) < context_->nb_streams &&
                context_->streams[owner]->discard != AVDISCARD_ALL) {
                queues_[static_cast<size_t>(owner)].push_back(std::move(read));
            }
        }
    }

    // Moves to the keyframe of the stream at or before time; the queues are emptied.
    HRESULT seek(int stream, REFERENCE_TIME time)
    {
        std::lock_guard lock(mutex_);
        for (auto& queue : queues_) queue.clear();
        AVStream* seeking = context_->streams[stream];
        int64_t timestamp = fromReferenceTime(std::max<REFERENCE_TIME>(time, 0), seeking->time_base);
        if (seeking->start_time != AV_NOPTS_VALUE) timestamp += seeking->start_time;
        if (av_seek_frame(context_.get(), stream, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) return S_OK;
        // Files without an index can still go back to their start.
        if (time <= 0 && av_seek_frame(context_.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0) return S_OK;
        return E_FAIL;
    }

private:
    std::mutex mutex_;
    FormatContextPtr context_;
    std::vector<std::deque<PacketPtr>> queues_;
};

// Where playback stands: shared by the pins, read by their streaming threads.
struct Segment {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = INT64_MAX; // INT64_MAX: to the end
    double rate = 1.0;
    REFERENCE_TIME streamTimeBase = 0; // stream time at which the segment began
};

class FfmpegSource;

class SourcePin final : public CSourceStream, public IMediaSeeking {
public:
    SourcePin(FfmpegSource* filter, int stream, const CMediaType& type, const std::wstring& name);

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IMediaSeeking) return getInterface(static_cast<IMediaSeeking*>(this), object);
        return CSourceStream::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSourceStream::AddRef(); }
    uint32_t Release() override { return CSourceStream::Release(); }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return *type == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = type_;
        return type->cbFormat == type_.cbFormat ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties) override
    {
        properties->cBuffers = std::max(properties->cBuffers, 2);
        properties->cbBuffer = std::max(properties->cbBuffer, bufferSize_);
        properties->cbAlign = std::max(properties->cbAlign, 1);
        return S_OK;
    }

    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

    // IMediaSeeking: the filter's seeking, which moves every stream.
    HRESULT GetDuration(REFERENCE_TIME* duration) override;
    HRESULT GetStopPosition(REFERENCE_TIME* stop) override;
    HRESULT GetCurrentPosition(REFERENCE_TIME* current) override;
    HRESULT SetPositions(REFERENCE_TIME* current, uint32_t currentFlags, REFERENCE_TIME* stop,
                         uint32_t stopFlags) override;
    HRESULT GetPositions(REFERENCE_TIME* current, REFERENCE_TIME* stop) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;

    // Called by the filter with its lock held while it repositions.
    void halt() { HaltStreaming(); }
    HRESULT resume() { return ResumeStreaming(); }
    void dropHeldPacket()
    {
        retry_.reset();
        inFlight_.reset();
        hasDue_ = false;
    }
    void announceSegment() { segmentPending_ = true; }
    int stream() const { return stream_; }

protected:
    bool DueTime(IMediaSample* sample, REFERENCE_TIME* due) override;
    void SampleNotTaken(IMediaSample* sample) override;

private:
    FfmpegSource* owner_;
    int stream_;
    CMediaType type_;
    int32_t bufferSize_;
    REFERENCE_TIME reorderDelay_;
    // Streaming thread only, or while it is halted.
    PacketPtr inFlight_;          // the packet behind the sample being delivered
    PacketPtr retry_;             // a packet that was not taken, offered again first
    bool segmentPending_ = true;  // a new segment to announce before the next packet
    bool hasDue_ = false;
    REFERENCE_TIME dueMediaTime_ = 0;
};

class FfmpegSource final : public CSource, public IFileSourceFilter {
public:
    FfmpegSource() : CSource(L"FFmpeg Source", CLSID_FfmpegSource) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IFileSourceFilter) return getInterface(static_cast<IFileSourceFilter*>(this), object);
        return CSource::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSource::AddRef(); }
    uint32_t Release() override { return CSource::Release(); }

    HRESULT Load(const wchar_t* fileName, const AM_MEDIA_TYPE*) override
    {
        if (fileName == nullptr) return E_POINTER;
        std::lock_guard lock(filterLock());
        if (demuxer_) return E_UNEXPECTED;
        FormatContextPtr context;
        HRESULT hr = openMediaFile(fileName, &context);
        if (FAILED(hr)) return hr;
        demuxer_ = std::make_unique<Demuxer>(std::move(context));
        AVFormatContext* file = demuxer_->context();
        for (unsigned i = 0; i < file->nb_streams; ++i) {
            CMediaType type;
            hr = streamMediaType(file->streams[i], &type);
            if (FAILED(hr)) return hr;
            AddPin(std::make_unique<SourcePin>(this, static_cast<int>(i), type, L"Stream " + std::to_wstring(i)));
        }
        duration_ = 0;
        for (unsigned i = 0; i < file->nb_streams; ++i) {
            duration_ = std::max(duration_, durationOf(file, file->streams[i]));
        }
        return S_OK;
    }

    Demuxer& demuxer() { return *demuxer_; }
    REFERENCE_TIME duration() const { return duration_; }

    Segment segment()
    {
        std::lock_guard lock(segmentLock_);
        return segment_;
    }

    // Moves playback to a new segment; flush repositions the demuxer.
    HRESULT reposition(SourcePin* by, REFERENCE_TIME start, REFERENCE_TIME stop, double rate, bool flush);

    // A new rate from now on: the media time played so far stays played.
    void changeRate(double rate)
    {
        std::lock_guard lock(filterLock());
        REFERENCE_TIME now = streamTimeNow();
        std::lock_guard segmentLock(segmentLock_);
        double played = static_cast<double>(now - segment_.streamTimeBase) * segment_.rate;
        segment_.rate = rate;
        segment_.streamTimeBase = now - static_cast<REFERENCE_TIME>(played / rate);
    }

    // Playback goes on (after a stop) from the packet due at mediaTime: it is due at
    // once, whatever the stream time of the new run.
    void resumeTimingAt(REFERENCE_TIME mediaTime)
    {
        std::lock_guard segmentLock(segmentLock_);
        segment_.streamTimeBase = -static_cast<REFERENCE_TIME>(static_cast<double>(mediaTime - segment_.start) /
                                                               segment_.rate);
    }

private:
    // The stream time now, when running: a segment that starts now is due from here.
    REFERENCE_TIME streamTimeNow()
    {
        REFERENCE_TIME now = 0;
        if (state() != State_Running || clock() == nullptr || FAILED(clock()->GetTime(&now))) return 0;
        return std::max<REFERENCE_TIME>(now - startTime(), 0);
    }

    std::vector<SourcePin*> sourcePins()
    {
        std::vector<SourcePin*> pins;
        for (int i = 0; i < GetPinCount(); ++i) pins.push_back(static_cast<SourcePin*>(GetPin(i)));
        return pins;
    }

    std::unique_ptr<Demuxer> demuxer_;
    REFERENCE_TIME duration_ = 0;
    std::mutex segmentLock_;
    Segment segment_;
};

HRESULT FfmpegSource::reposition(SourcePin* by, REFERENCE_TIME start, REFERENCE_TIME stop, double rate, bool flush)
{
    std::lock_guard lock(filterLock());
    std::vector<SourcePin*> pins = sourcePins();
    if (flush) {
        for (SourcePin* pin : pins) {
            if (pin->IsConnected()) pin->DeliverBeginFlush();
        }
    }
    for (SourcePin* pin : pins) pin->halt();
    HRESULT hr = S_OK;
    if (flush) {
        // Back far enough that the picture due at start can be rebuilt: half a frame for
        // the nearest picture, and the frames a decoder holds back to reorder.
        AVStream* stream = demuxer_->context()->streams[by->stream()];
        REFERENCE_TIME frame = frameDurationOf(stream);
        REFERENCE_TIME lead = frame / 2 + frame * std::max(stream->codecpar->video_delay, 0);
        hr = demuxer_->seek(by->stream(), start - lead);
        for (SourcePin* pin : pins) {
            pin->dropHeldPacket();
            if (pin->IsConnected()) pin->DeliverEndFlush();
        }
    }
    {
        std::lock_guard segmentLock(segmentLock_);
        segment_ = Segment{start, stop, rate, streamTimeNow()};
    }
    for (SourcePin* pin : pins) {
        pin->announceSegment();
        HRESULT resumed = pin->resume();
        if (SUCCEEDED(hr)) hr = resumed;
    }
    return hr;
}

SourcePin::SourcePin(FfmpegSource* filter, int stream, const CMediaType& type, const std::wstring& name)
    : CSourceStream(filter, name.c_str()), owner_(filter), stream_(stream), type_(type)
{
    const AVCodecParameters* parameters = filter->demuxer().context()->streams[stream]->codecpar;
    int64_t picture = static_cast<int64_t>(std::max(parameters->width, 0)) * std::max(parameters->height, 0) * 3;
    bufferSize_ = static_cast<int32_t>(std::min<int64_t>(std::max(minimumPacketBuffer, picture), INT32_MAX / 2));
    REFERENCE_TIME frame = frameDurationOf(filter->demuxer().context()->streams[stream]);
    reorderDelay_ = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? frame * std::max(parameters->video_delay, 0) : 0;
}

HRESULT SourcePin::Active()
{
    owner_->demuxer().setWanted(stream_, true);
    if (hasDue_) owner_->resumeTimingAt(dueMediaTime_);
    return CSourceStream::Active();
}

HRESULT SourcePin::Inactive()
{
    HRESULT hr = CSourceStream::Inactive();
    owner_->demuxer().setWanted(stream_, false);
    return hr;
}

HRESULT SourcePin::FillBuffer(IMediaSample* sample)
{
    // The segment goes first, so that even the end of the stream comes after it.
    if (segmentPending_) {
        segmentPending_ = false;
        Segment segment = owner_->segment();
        DeliverNewSegment(segment.start, segment.stop, segment.rate);
    }
    PacketPtr packet = std::move(retry_);
    if (!packet) {
        int result = owner_->demuxer().next(stream_, &packet);
        if (result < 0) return result == AVERROR(ENOMEM) ? E_OUTOFMEMORY : S_FALSE;
    }
    uint8_t* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr)) return hr;
    if (packet->size > sample->GetSize()) return VFW_E_BUFFER_OVERFLOW;
    if (packet->size > 0) std::memcpy(data, packet->data, static_cast<size_t>(packet->size));
    sample->SetActualDataLength(packet->size);

    const AVRational timeBase = owner_->demuxer().context()->streams[stream_]->time_base;
    const int64_t startOffset = owner_->demuxer().context()->streams[stream_]->start_time;
    auto mediaTime = [&](int64_t timestamp) {
        if (startOffset != AV_NOPTS_VALUE) timestamp -= startOffset;
        return toReferenceTime(timestamp, timeBase);
    };
    int64_t presentation = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (presentation != AV_NOPTS_VALUE) {
        REFERENCE_TIME start = mediaTime(presentation);
        REFERENCE_TIME end = start + std::max<REFERENCE_TIME>(toReferenceTime(packet->duration, timeBase), 0);
        sample->SetTime(&start, &end);
    } else {
        sample->SetTime(nullptr, nullptr);
    }
    hasDue_ = packet->dts != AV_NOPTS_VALUE || presentation != AV_NOPTS_VALUE;
    if (packet->dts != AV_NOPTS_VALUE) {
        dueMediaTime_ = mediaTime(packet->dts) + reorderDelay_;
    } else if (presentation != AV_NOPTS_VALUE) {
        dueMediaTime_ = mediaTime(presentation);
    }
    inFlight_ = std::move(packet);
    return S_OK;
}

bool SourcePin::DueTime(IMediaSample*, REFERENCE_TIME* due)
{
    if (!hasDue_) return false;
    Segment segment = owner_->segment();
    *due = segment.streamTimeBase + static_cast<REFERENCE_TIME>(static_cast<double>(dueMediaTime_ - segment.start) /
                                                                segment.rate);
    return true;
}

void SourcePin::SampleNotTaken(IMediaSample*)
{
    retry_ = std::move(inFlight_);
}

HRESULT SourcePin::GetDuration(REFERENCE_TIME* duration)
{
    if (duration == nullptr) return E_POINTER;
    *duration = owner_->duration();
    return S_OK;
}

HRESULT SourcePin::GetStopPosition(REFERENCE_TIME* stop)
{
    if (stop == nullptr) return E_POINTER;
    Segment segment = owner_->segment();
    *stop = segment.stop == INT64_MAX ? owner_->duration() : segment.stop;
    return S_OK;
}

HRESULT SourcePin::GetCurrentPosition(REFERENCE_TIME* current)
{
    if (current == nullptr) return E_POINTER;
    *current = owner_->segment().start;
    return S_OK;
}

HRESULT SourcePin::GetPositions(REFERENCE_TIME* current, REFERENCE_TIME* stop)
{
    if (current != nullptr) GetCurrentPosition(current);
    if (stop != nullptr) GetStopPosition(stop);
    return S_OK;
}

HRESULT SourcePin::SetPositions(REFERENCE_TIME* current, uint32_t currentFlags, REFERENCE_TIME* stop,
                                uint32_t stopFlags)
{
    Segment segment = owner_->segment();
    REFERENCE_TIME start = segment.start;
    bool moved = false;
    switch (currentFlags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_NoPositioning: break;
    case AM_SEEKING_AbsolutePositioning:
        if (current == nullptr) return E_POINTER;
        start = *current;
        moved = true;
        break;
    case AM_SEEKING_RelativePositioning:
        if (current == nullptr) return E_POINTER;
        start = segment.start + *current;
        moved = true;
        break;
    default: return E_INVALIDARG;
    }
    REFERENCE_TIME end = segment.stop;
    switch (stopFlags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_NoPositioning: break;
    case AM_SEEKING_AbsolutePositioning:
        if (stop == nullptr) return E_POINTER;
        end = *stop;
        break;
    case AM_SEEKING_RelativePositioning:
        if (stop == nullptr) return E_POINTER;
        end = (segment.stop == INT64_MAX ? owner_->duration() : segment.stop) + *stop;
        break;
    case AM_SEEKING_IncrementalPositioning:
        if (stop == nullptr) return E_POINTER;
        end = start + *stop;
        break;
    }
    if (start < 0) start = 0;
    bool flush = moved && (currentFlags & AM_SEEKING_NoFlush) == 0;
    return owner_->reposition(this, start, end, segment.rate, flush);
}

HRESULT SourcePin::SetRate(double rate)
{
    if (!(rate > 0)) return E_INVALIDARG;
    owner_->changeRate(rate);
    return S_OK;
}

HRESULT SourcePin::GetRate(double* rate)
{
    if (rate == nullptr) return E_POINTER;
    *rate = owner_->segment().rate;
    return S_OK;
}

} // namespace

HRESULT createFfmpegSource(IUnknown** object)
{
    return createObject<FfmpegSource, IBaseFilter>(object);
}

} // namespace media::ffmpeg
