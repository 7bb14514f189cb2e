/*
 * Splits a transport stream into elementary-stream samples. Receive copies incoming bytes into a
 * bounded pipe; a worker thread runs FFmpeg's demuxer over that pipe through readBytes, finds the
 * output pin for a packet's PID and delivers the packet there. Leaving the stopped state with a
 * connected input resets the pipe and starts the thread; Stop stops the pipe, deactivates the pins
 * and then joins the thread. The PID map has its own lock, so mappings may change during
 * streaming.
 */
#include "platform/media/ffmpeg/mpeg2_demultiplexer.h"

#include "platform/media/ffmpeg/byte_pipe.h"
#include "platform/media/ffmpeg/ffmpeg.h"
#include "platform/media/ffmpeg/stream_types.h"
#include "platform/media/pins.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace media::ffmpeg {

namespace {

// Bytes the input may run ahead of the demuxer, and the piece the demuxer reads at once.
constexpr size_t pipeCapacity = 4 << 20;
constexpr int readSize = 64 << 10;
// A coded picture never needs more than its raw 4:2:0 size; streams whose type gives
// no picture size get this.
constexpr int32_t minimumPacketBuffer = 1 << 20;
constexpr uint32_t pidLimit = 0x2000;

bool isTransportStream(const AM_MEDIA_TYPE& type)
{
    return type.majortype == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE;
}

int32_t packetBufferSize(const AM_MEDIA_TYPE& type)
{
    StreamFormat format{};
    if (!readStreamFormat(type, &format, nullptr)) return minimumPacketBuffer;
    int64_t raw = static_cast<int64_t>(format.width) * format.height * 3 / 2;
    // A 1920x1080 picture gives 3,110,400 bytes; 720x576 gives 622,080 and is raised to 1,048,576.
    // The upper limit of 64 MiB keeps the cast to 32 bits in range.
    return static_cast<int32_t>(std::clamp<int64_t>(raw, minimumPacketBuffer, 64 << 20));
}

struct IoContextDeleter {
    void operator()(AVIOContext* io) const
    {
        if (io == nullptr) return;
        // FFmpeg may have replaced the buffer given to avio_alloc_context, so the current one is
        // freed, and separately, because avio_context_free leaves it alone.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

class Demultiplexer;

class TransportInputPin final : public CBaseInputPin {
public:
    TransportInputPin(CBaseFilter* filter, Demultiplexer* demultiplexer)
        : CBaseInputPin(filter, L"MPEG-2 Stream"), demultiplexer_(demultiplexer)
    {
    }
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return isTransportStream(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    Demultiplexer* demultiplexer_;
};

// Offers the single type it was made with. Both bases derive from IUnknown, so AddRef and Release
// are forwarded to CBaseOutputPin to keep one reference count whichever interface the caller
// holds.
class StreamOutputPin final : public CBaseOutputPin, public IMPEG2PIDMap {
public:
    StreamOutputPin(Demultiplexer* demultiplexer, const std::wstring& name, const CMediaType& type);

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IMPEG2PIDMap::iid) return getInterface(static_cast<IMPEG2PIDMap*>(this), object);
        return CBaseOutputPin::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CBaseOutputPin::AddRef(); }
    uint32_t Release() override { return CBaseOutputPin::Release(); }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return *type == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = type_;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties) override
    {
        properties->cBuffers = std::max(properties->cBuffers, 4);
        properties->cbBuffer = std::max(properties->cbBuffer, packetBufferSize(type_));
        properties->cbAlign = std::max(properties->cbAlign, 1);
        return S_OK;
    }
    HRESULT MapPID(uint32_t count, const uint32_t* pids, MEDIA_SAMPLE_CONTENT content) override;

    const std::wstring& name() const { return name_; }

private:
    Demultiplexer* demultiplexer_;
    std::wstring name_;
    CMediaType type_;
};

class Demultiplexer final : public CBaseFilter, public IMpeg2Demultiplexer {
public:
    Demultiplexer() : CBaseFilter(L"MPEG-2 Demultiplexer", CLSID_MPEG2Demultiplexer), input_(this, this) {}
    // Destroying a std::thread that is still joinable ends the process, so the destructor joins
    // even when Stop was not called.
    ~Demultiplexer() override { stopDemuxing(); }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IMpeg2Demultiplexer::iid) return getInterface(static_cast<IMpeg2Demultiplexer*>(this), object);
        return CBaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CBaseFilter::AddRef(); }
    uint32_t Release() override { return CBaseFilter::Release(); }

    int GetPinCount() override { return 1 + static_cast<int>(outputs_.size()); }
    CBasePin* GetPin(int index) override
    {
        if (index == 0) return &input_;
        if (index < 0 || index > static_cast<int>(outputs_.size())) return nullptr;
        return outputs_[static_cast<size_t>(index - 1)].get();
    }

    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT CreateOutputPin(const AM_MEDIA_TYPE* type, const wchar_t* name, IPin** pin) override;

    HRESULT mapPids(StreamOutputPin* pin, uint32_t count, const uint32_t* pids);
    BytePipe& pipe() { return pipe_; }
    // Flushes go on to every connected output.
    void forwardFlush(bool begin);

private:
    void demux();
    HRESULT readPackets(AVFormatContext* context);
    HRESULT deliverPacket(StreamOutputPin* pin, const AVPacket& packet, const AVStream& stream);
    void endOutputs();
    void stopDemuxing();
    StreamOutputPin* pinOfPid(uint32_t pid);
    static int readBytes(void* opaque, uint8_t* buffer, int size);

    TransportInputPin input_;
    std::vector<std::unique_ptr<StreamOutputPin>> outputs_; // changed only while stopped
    std::mutex mapLock_;
    // One PID leads to one pin, though a pin may have several PIDs. The raw pointers stay valid
    // because pins are not removed from outputs_.
    std::map<uint32_t, StreamOutputPin*> pidMap_;
    BytePipe pipe_{pipeCapacity};
    std::thread thread_;
    int64_t firstPts_ = AV_NOPTS_VALUE; // on the demuxing thread only
};

StreamOutputPin::StreamOutputPin(Demultiplexer* demultiplexer, const std::wstring& name, const CMediaType& type)
    : CBaseOutputPin(demultiplexer, name.c_str()), demultiplexer_(demultiplexer), name_(name), type_(type)
{
}

HRESULT StreamOutputPin::MapPID(uint32_t count, const uint32_t* pids, MEDIA_SAMPLE_CONTENT content)
{
    if (count == 0 || pids == nullptr) return E_INVALIDARG;
    if (content != MEDIA_ELEMENTARY_STREAM) return E_NOTIMPL;
    return demultiplexer_->mapPids(this, count, pids);
}

HRESULT TransportInputPin::Receive(IMediaSample* sample)
{
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    uint8_t* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return E_POINTER;
    int32_t length = sample->GetActualDataLength();
    if (length <= 0) return S_OK;
    // A full pipe makes this wait, which holds the upstream thread to the demuxer's pace until
    // Stop releases it.
    return demultiplexer_->pipe().write(data, static_cast<size_t>(length)) ? S_OK : VFW_E_WRONG_STATE;
}

HRESULT TransportInputPin::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    // The outputs are not ended here: bytes still in the pipe are read first, then readBytes
    // reports the end of file and demux calls endOutputs.
    demultiplexer_->pipe().close();
    return S_OK;
}

HRESULT TransportInputPin::BeginFlush()
{
    // The input starts flushing before the flush goes downstream. EndFlush reverses the order, so
    // that the input takes data again only when the outputs have been told to leave flushing.
    HRESULT hr = CBaseInputPin::BeginFlush();
    demultiplexer_->forwardFlush(true);
    return hr;
}

HRESULT TransportInputPin::EndFlush()
{
    demultiplexer_->forwardFlush(false);
    return CBaseInputPin::EndFlush();
}

HRESULT Demultiplexer::CreateOutputPin(const AM_MEDIA_TYPE* type, const wchar_t* name, IPin** pin)
{
    if (type == nullptr || name == nullptr) return E_POINTER;
    if (pin != nullptr) *pin = nullptr;
    std::lock_guard lock(filterLock());
    if (state() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!CMediaType::IsFullySpecified(*type)) return E_INVALIDARG;
    std::wstring pinName(name);
    bool taken = pinName == L"MPEG-2 Stream" ||
                 std::any_of(outputs_.begin(), outputs_.end(), [&](const auto& p) { return p->name() == pinName; });
    if (taken || pinName.empty()) return E_INVALIDARG;
    CMediaType copy(*type);
    // A copy whose format length differs did not get its memory.
    if (copy.cbFormat != type->cbFormat) return E_OUTOFMEMORY;
    auto made = std::unique_ptr<StreamOutputPin>(new (std::nothrow) StreamOutputPin(this, pinName, copy));
    if (!made) return E_OUTOFMEMORY;
    // Growing the vector moves the unique_ptrs, not the pins, so pointers held in pidMap_ and by
    // callers stay valid.
    outputs_.push_back(std::move(made));
    if (pin != nullptr) *pin = ComPtr<IPin>(outputs_.back().get()).detach();
    return S_OK;
}

HRESULT Demultiplexer::mapPids(StreamOutputPin* pin, uint32_t count, const uint32_t* pids)
{
    // The range check comes before any change, so {0x100, 0x2000} is refused without mapping
    // 0x100.
    if (std::any_of(pids, pids + count, [](uint32_t pid) { return pid >= pidLimit; })) return E_INVALIDARG;
    std::lock_guard lock(mapLock_);
    for (uint32_t i = 0; i < count; ++i) pidMap_[pids[i]] = pin;
    return S_OK;
}

StreamOutputPin* Demultiplexer::pinOfPid(uint32_t pid)
{
    std::lock_guard lock(mapLock_);
    auto found = pidMap_.find(pid);
    return found == pidMap_.end() ? nullptr : found->second;
}

void Demultiplexer::forwardFlush(bool begin)
{
    for (auto& output : outputs_) {
        if (!output->IsConnected()) continue;
        if (begin) {
            output->DeliverBeginFlush();
        } else {
            output->DeliverEndFlush();
        }
    }
}

HRESULT Demultiplexer::Pause()
{
    std::lock_guard lock(filterLock());
    bool starting = state() == State_Stopped;
    HRESULT hr = CBaseFilter::Pause();
    // Going from running to paused leaves the thread at work; only a start from stopped, with a
    // connected input, needs a new one.
    if (FAILED(hr) || !starting || !input_.IsConnected()) return hr;
    // Both resets come before the thread exists: the demuxer would otherwise find the pipe still
    // stopped from the last run, and firstPts_ needs no lock.
    pipe_.reset();
    firstPts_ = AV_NOPTS_VALUE;
    try {
        thread_ = std::thread([this] { demux(); });
    } catch (const std::system_error&) {
        CBaseFilter::Stop();
        return E_OUTOFMEMORY;
    }
    return hr;
}

HRESULT Demultiplexer::Stop()
{
    std::lock_guard lock(filterLock());
    // The pipe releases the demuxer and a Receive waiting to write; the outputs'
    // deactivation releases a delivery waiting for a buffer.
    pipe_.stop();
    HRESULT hr = CBaseFilter::Stop();
    // The join comes last, since the worker may be blocked in the pipe or in a delivery until the
    // steps above release it. The filter lock is held meanwhile, so code on the worker that waited
    // for that lock would never finish.
    stopDemuxing();
    return hr;
}

void Demultiplexer::stopDemuxing()
{
    pipe_.stop();
    // A worker that returned by itself is still joinable, and Pause may assign a new thread only
    // over one that has been joined.
    if (thread_.joinable()) thread_.join();
}

int Demultiplexer::readBytes(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<Demultiplexer*>(opaque);
    int64_t got = self->pipe_.read(buffer, static_cast<size_t>(size));
    // Negative means stopped and zero means the end of input; demux stays silent on the first and
    // ends the outputs on the second.
    if (got < 0) return AVERROR_EXIT;
    if (got == 0) return AVERROR_EOF;
    return static_cast<int>(got);
}

void Demultiplexer::demux()
{
    HRESULT result = E_OUTOFMEMORY;
    FormatContextPtr context(avformat_alloc_context());
    auto* buffer = static_cast<uint8_t*>(av_malloc(readSize));
    IoContextPtr io(buffer != nullptr ? avio_alloc_context(buffer, readSize, 0, this, &readBytes, nullptr, nullptr)
                                      : nullptr);
    // Without an AVIO context nothing owns the buffer yet. av_free accepts null.
    if (io == nullptr) av_free(buffer);
    if (context && io) {
        context->pb = io.get();
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVFormatContext* opened = context.release();
        // On failure avformat_open_input frees the context itself.
        int status = avformat_open_input(&opened, nullptr, av_find_input_format("mpegts"), nullptr);
        context.reset(opened);
        if (status == AVERROR_EXIT) return;
        // Input that ends before the format can be opened counts as an empty stream, not as an
        // error.
        result = status == AVERROR_EOF ? S_OK : status < 0 ? VFW_E_INVALID_FILE_FORMAT : readPackets(context.get());
    }
    context.reset(); // before the I/O context it reads through
    if (result == S_FALSE) return; // stopped
    // After an error the outputs are still ended, so that downstream filters do not wait for more
    // data.
    if (FAILED(result)) NotifyEvent(EC_ERRORABORT, result, 0);
    endOutputs();
}

// S_OK at the end of the stream, S_FALSE once stopped, a failure otherwise.
HRESULT Demultiplexer::readPackets(AVFormatContext* context)
{
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet) return E_OUTOFMEMORY;
    while (true) {
        int status = av_read_frame(context, packet.get());
        if (status == AVERROR_EXIT) return S_FALSE;
        if (status == AVERROR_EOF) return S_OK;
        if (status < 0) return VFW_E_INVALID_FILE_FORMAT;
        const AVStream& stream = *context->streams[packet->stream_index];
        // The MPEG-TS demuxer puts the PID in stream.id. The lookup is repeated for each packet,
        // so a new mapping takes effect while streaming; unmapped packets are dropped.
        StreamOutputPin* pin = stream.id >= 0 ? pinOfPid(static_cast<uint32_t>(stream.id)) : nullptr;
        HRESULT hr = pin != nullptr ? deliverPacket(pin, *packet, stream) : S_OK;
        av_packet_unref(packet.get());
        // A decommitted allocator or a wrong state is how a stop shows up during delivery, so it
        // ends the loop without an error event.
        if (hr == VFW_E_NOT_COMMITTED || hr == VFW_E_WRONG_STATE) return S_FALSE;
        if (FAILED(hr)) return hr;
    }
}

HRESULT Demultiplexer::deliverPacket(StreamOutputPin* pin, const AVPacket& packet, const AVStream& stream)
{
    if (!pin->IsConnected()) return S_OK;
    ComPtr<IMediaSample> sample;
    HRESULT hr = pin->GetDeliveryBuffer(sample.put());
    if (FAILED(hr)) return hr;
    uint8_t* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return E_POINTER;
    if (packet.size > sample->GetSize()) return VFW_E_BUFFER_OVERFLOW;
    std::memcpy(data, packet.data, static_cast<size_t>(packet.size));
    sample->SetActualDataLength(packet.size);
    if (packet.pts != AV_NOPTS_VALUE) {
        // The first timed packet that reaches a connected pin sets the zero for the other pins
        // too, which preserves the offset between audio and video. With a first pts of 900,000 at
        // 1/90000, pts 903,600 starts at 400,000 units, 40 ms; an earlier pts gives a negative
        // start.
        if (firstPts_ == AV_NOPTS_VALUE) firstPts_ = packet.pts;
        constexpr AVRational units{1, 10000000};
        REFERENCE_TIME start = av_rescale_q(packet.pts - firstPts_, stream.time_base, units);
        REFERENCE_TIME end = start + std::max<int64_t>(av_rescale_q(packet.duration, stream.time_base, units), 0);
        sample->SetTime(&start, &end);
    }
    hr = pin->Deliver(sample.get());
    // S_FALSE from a receiver that wants no more counts as success, so the other pins keep getting
    // packets.
    return hr == S_FALSE ? S_OK : hr;
}

void Demultiplexer::endOutputs()
{
    for (auto& output : outputs_) {
        if (output->IsConnected()) output->DeliverEndOfStream();
    }
}

} // namespace

HRESULT createMpeg2Demultiplexer(IUnknown** object)
{
    return createObject<Demultiplexer, IBaseFilter>(object);
}

} // namespace media::ffmpeg
