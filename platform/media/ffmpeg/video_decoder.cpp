/*
 * Decodes compressed video samples into packed pictures inside a filter graph. Receive copies a
 * sample into an FFmpeg packet for a codec opened on first use; takePictures then pulls out the
 * finished frames and takePicture drops, keeps or delivers each of them. Frames that cannot go on
 * yet wait in kept_, which the next Receive or EndOfStream tries to empty before it sends the
 * codec anything, so presentation order holds. The flags holding_, stopReached_ and drained_ carry
 * this state between calls: NewSegment resets the first two, EndFlush all three. The position
 * fields are shared with the seeking methods and are guarded by positionLock_.
 */
#include "platform/media/ffmpeg/video_decoder.h"

#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/ffmpeg/media_file.h"
#include "platform/media/ffmpeg/stream_types.h"
#include "platform/media/transform_filter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace media::ffmpeg {

namespace {

// Shared by all decoder instances. It counts what the codec gives out, including pictures that are
// later dropped or kept, because takePictures raises it before takePicture decides.
std::atomic<int64_t> decodedPictures{0};

// The size must be known here already, because the output type is built from the input's width and
// height before a packet has been decoded.
bool decodable(const StreamFormat& format)
{
    return format.codecType == AVMEDIA_TYPE_VIDEO && format.width > 0 && format.height > 0 &&
           avcodec_find_decoder(static_cast<AVCodecID>(format.codecId)) != nullptr;
}

// GetMediaType offers and CheckTransform compares with the format built here, so the type offered
// is also the type accepted.
FrameFormat pictureFormatOf(const StreamFormat& stream)
{
    return FrameFormat{stream.width, stream.height, stream.format, 0, stream.frameDuration};
}

class VideoDecoder final : public CTransformFilter, public IMediaSeeking {
public:
    VideoDecoder() : CTransformFilter(L"Video Decoder", CLSID_VideoDecoder) {}

    // IMediaSeeking brings its own set of IUnknown methods. Forwarding them to CTransformFilter
    // gives both bases one identity and one reference count.
    HRESULT QueryInterface(const IID& iid, void** object) override { return CTransformFilter::QueryInterface(iid, object); }
    uint32_t AddRef() override { return CTransformFilter::AddRef(); }
    uint32_t Release() override { return CTransformFilter::Release(); }

    HRESULT CheckInputType(const CMediaType* input) override
    {
        StreamFormat format{};
        if (!readStreamFormat(*input, &format, nullptr) || !decodable(format)) return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // There is a single output type, at position 0: a decoder gives pictures in the stream's
        // own format and leaves conversion to other filters.
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        StreamFormat stream{};
        if (!readStreamFormat(InputPin()->CurrentMediaType(), &stream, nullptr)) return E_UNEXPECTED;
        FrameFormat picture = pictureFormatOf(stream);
        if (packedFrameSize(picture) <= 0) return VFW_S_NO_MORE_ITEMS; // pixel format not known
        return frameMediaType(picture, type);
    }

    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override
    {
        StreamFormat stream{};
        FrameFormat offered{};
        if (!readStreamFormat(*input, &stream, nullptr) || !readFrameFormat(*output, &offered)) {
            return VFW_E_TYPE_NOT_ACCEPTED;
        }
        // The frame duration is left out of the comparison, since it does not change the layout of
        // a picture's bytes.
        FrameFormat picture = pictureFormatOf(stream);
        return offered.width == picture.width && offered.height == picture.height &&
                       offered.pixelFormat == picture.pixelFormat
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties) override
    {
        FrameFormat picture{};
        if (!readFrameFormat(OutputPin()->CurrentMediaType(), &picture)) return E_UNEXPECTED;
        // A 640x360 picture in YUV 4:2:0 packs into 640 * 360 * 3 / 2 = 345600 bytes, to which the
        // 256 bytes of scalerSlack are added. An unknown pixel format arrives here as -1 and ends
        // in the error.
        if (!scalerBufferSize(packedFrameSize(picture), &properties->cbBuffer)) return E_OUTOFMEMORY;
        // std::max only raises what was asked for: a request for 5 buffers stays 5, a request for
        // 0 becomes 2.
        properties->cBuffers = std::max(properties->cBuffers, 2);
        properties->cbAlign = std::max(properties->cbAlign, 1);
        return S_OK;
    }

    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    // While the flag is set, GetCurrentPosition answers with the stop position. EndFlush and
    // NewSegment clear it in their own locked blocks, together with the fields that must change
    // with it.
    void markStreamEnded(bool ended)
    {
        std::lock_guard lock(positionLock_);
        streamEnded_ = ended;
    }
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    // Hands out this filter's own seeking interface, so that SetPositions sees each request before
    // it goes upstream and can turn it into a seek without a flush.
    HRESULT QueryOutputSeeking(void** object) override { return getInterface(static_cast<IMediaSeeking*>(this), object); }

    HRESULT GetDuration(REFERENCE_TIME* duration) override
    {
        ComPtr<IMediaSeeking> up = upstream();
        return up ? up->GetDuration(duration) : E_NOTIMPL;
    }
    HRESULT GetStopPosition(REFERENCE_TIME* stop) override
    {
        ComPtr<IMediaSeeking> up = upstream();
        return up ? up->GetStopPosition(stop) : E_NOTIMPL;
    }
    HRESULT GetCurrentPosition(REFERENCE_TIME* current) override
    {
        if (current == nullptr) return E_POINTER;
        {
            // The lock covers this block only. It is released before GetStopPosition calls into
            // the upstream filter, so no foreign code runs under it.
            std::lock_guard lock(positionLock_);
            if (!streamEnded_) {
                *current = hasDelivered_ ? lastDelivered_ : segmentStart_;
                return S_OK;
            }
        }
        // Once the stream has ended the position is its end, so that a reader can tell
        // the end of the file from a stream that has stalled.
        return GetStopPosition(current);
    }
    HRESULT GetPositions(REFERENCE_TIME* current, REFERENCE_TIME* stop) override
    {
        if (current != nullptr) GetCurrentPosition(current);
        return stop != nullptr ? GetStopPosition(stop) : S_OK;
    }
    HRESULT SetPositions(REFERENCE_TIME* current, uint32_t currentFlags, REFERENCE_TIME* stop,
                         uint32_t stopFlags) override;
    HRESULT SetRate(double rate) override
    {
        ComPtr<IMediaSeeking> up = upstream();
        return up ? up->SetRate(rate) : E_NOTIMPL;
    }
    HRESULT GetRate(double* rate) override
    {
        ComPtr<IMediaSeeking> up = upstream();
        return up ? up->GetRate(rate) : E_NOTIMPL;
    }

private:
    // Null when the input is not connected or the pin there does not offer seeking; the callers
    // answer E_NOTIMPL then.
    ComPtr<IMediaSeeking> upstream()
    {
        IPin* pin = InputPin()->GetConnected();
        return pin != nullptr ? ComPtr<IPin>(pin).as<IMediaSeeking>() : ComPtr<IMediaSeeking>();
    }

    HRESULT openCodec();
    // Decoded pictures: each is delivered, dropped (before the segment) or kept.
    void takePictures();
    void takePicture(FramePtr picture);
    HRESULT deliverPicture(AVFrame* picture, REFERENCE_TIME start);
    void deliverKeptPictures();
    void reachStop();

    // The picture in the connection's pixel format; NULL when it cannot be converted.
    AVFrame* resampled(const AVFrame* picture);

    // Null until openCodec has succeeded once, in which case EndOfStream has nothing to drain.
    CodecContextPtr codec_;
    // The connected output format, read once when the codec is opened. It is the size that
    // pictures must have and the target of any conversion.
    FrameFormat picture_{};
    ScaleContextPtr resampler_;
    FramePtr resampledPicture_;
    // Atomic because SetPositions reads it on the seeking thread while openCodec may be writing
    // it. The default is 25 pictures a second, 400000 units each.
    std::atomic<REFERENCE_TIME> frameDuration_{UNITS / 25};
    // Pictures decoded but not yet delivered, in order: past the stop, or refused
    // downstream while the graph stopped.
    std::deque<std::pair<FramePtr, REFERENCE_TIME>> kept_;
    bool holding_ = false;     // pictures go to kept_ until the next packet
    bool stopReached_ = false; // until a new segment or a flush
    bool drained_ = false;     // the codec gave out its last pictures
    // A segment always delivers its first picture (the one nearest its start), even
    // when that starts past the stop: the stop ends delivery after it.
    bool deliveredInSegment_ = false;
    // Base for the start of a picture that comes without a timestamp. A flush clears it, since the
    // times after a seek do not follow on from those before.
    REFERENCE_TIME lastStart_ = AV_NOPTS_VALUE; // of the last picture decoded

    // Read by the seeking thread.
    std::mutex positionLock_;
    REFERENCE_TIME segmentStart_ = 0;
    REFERENCE_TIME segmentStop_ = INT64_MAX;
    // Unlike deliveredInSegment_ this outlives a new segment and is cleared by a flush alone, so a
    // seek without a flush can still be measured from the last picture delivered.
    bool hasDelivered_ = false;
    REFERENCE_TIME lastDelivered_ = 0;
    bool streamEnded_ = false; // the end of the stream went downstream
};

// Called at the head of every Receive but does its work once. codec_ is set only after
// avcodec_open2 has succeeded, so after a failure it stays null and the next packet tries again.
HRESULT VideoDecoder::openCodec()
{
    if (codec_) return S_OK;
    StreamFormat stream{};
    const uint8_t* extradata = nullptr;
    if (!readStreamFormat(InputPin()->CurrentMediaType(), &stream, &extradata)) return E_UNEXPECTED;
    if (!readFrameFormat(OutputPin()->CurrentMediaType(), &picture_)) return E_UNEXPECTED;
    const AVCodec* decoder = avcodec_find_decoder(static_cast<AVCodecID>(stream.codecId));
    if (decoder == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
    CodecContextPtr context(avcodec_alloc_context3(decoder));
    if (!context) return E_OUTOFMEMORY;
    context->codec_tag = stream.codecTag;
    context->width = stream.width;
    context->height = stream.height;
    context->pix_fmt = static_cast<AVPixelFormat>(stream.format);
    context->bits_per_coded_sample = stream.bitsPerCodedSample;
    context->bits_per_raw_sample = stream.bitsPerRawSample;
    context->profile = stream.profile;
    context->level = stream.level;
    // Receive writes sample times into packets unchanged, so the codec has to be told their unit
    // to interpret them.
    context->pkt_timebase = referenceTimeBase;
    context->max_pixels = maxFramePixels;
    // With frame threading the codec would hold back further pictures, one for each extra thread,
    // before giving out the first.
    context->thread_count = 1;
    if (stream.extradataSize > 0) {
        // The codec context frees this block itself, so it must come from FFmpeg's allocator and
        // cannot point into the media type. The zeroed padding is required because bitstream
        // readers may read past the end of the data.
        context->extradata = static_cast<uint8_t*>(av_mallocz(stream.extradataSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context->extradata == nullptr) return E_OUTOFMEMORY;
        std::memcpy(context->extradata, extradata, stream.extradataSize);
        context->extradata_size = static_cast<int>(stream.extradataSize);
    }
    if (avcodec_open2(context.get(), decoder, nullptr) < 0) return E_FAIL;
    frameDuration_ = stream.frameDuration > 0 ? stream.frameDuration : UNITS / 25;
    codec_ = std::move(context);
    return S_OK;
}

// S_OK asks for more. S_FALSE says that the packet was taken but pictures are being held back,
// after a refusal downstream or at the stop. VFW_E_WRONG_STATE says that the packet was not taken,
// so the source has to offer it again in a later segment.
HRESULT VideoDecoder::Receive(IMediaSample* sample)
{
    HRESULT hr = openCodec();
    if (FAILED(hr)) {
        NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
    }
    // Past the stop the decoder takes nothing: the packet stays with the source.
    if (stopReached_) return VFW_E_WRONG_STATE;
    // Kept pictures are older than anything this packet can yield, so they go first. If downstream
    // refuses again, holding_ turns true once more and the new pictures queue up behind them.
    holding_ = false;
    deliverKeptPictures();
    if (stopReached_) return VFW_E_WRONG_STATE;

    uint8_t* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return S_OK;
    PacketPtr packet(av_packet_alloc());
    // The data is copied because FFmpeg needs padding behind it, which av_new_packet provides and
    // a sample's buffer need not have. The times are set afterwards, as av_new_packet resets the
    // packet's other fields.
    if (!packet || av_new_packet(packet.get(), sample->GetActualDataLength()) < 0) return E_OUTOFMEMORY;
    if (packet->size > 0) std::memcpy(packet->data, data, static_cast<size_t>(packet->size));
    REFERENCE_TIME start = 0, end = 0;
    // Without a sample time the packet keeps AV_NOPTS_VALUE, and takePicture may have to work out
    // the start itself.
    if (SUCCEEDED(sample->GetTime(&start, &end))) {
        packet->pts = start;
        packet->duration = end > start ? end - start : 0;
    }
    // A drained codec refuses packets until it is flushed. This happens when a new segment follows
    // the end of the stream without a flush of the graph.
    if (drained_) {
        avcodec_flush_buffers(codec_.get());
        drained_ = false;
    }
    // A packet the codec cannot take is damaged data: it is skipped, the stream goes on.
    if (avcodec_send_packet(codec_.get(), packet.get()) == AVERROR(EAGAIN)) {
        // EAGAIN means that finished pictures block the codec's input. Taking them out makes room,
        // and the same packet is then sent a second time.
        takePictures();
        avcodec_send_packet(codec_.get(), packet.get());
    }
    takePictures();
    return holding_ ? S_FALSE : S_OK;
}

// Kept pictures go out before the codec is drained, as they come earlier in the stream. After each
// step stopReached_ is tested again: reachStop sends the end downstream itself, and a second end
// must not follow.
HRESULT VideoDecoder::EndOfStream()
{
    markStreamEnded(true);
    if (stopReached_) return S_OK; // its end already went downstream
    if (codec_) {
        holding_ = false;
        deliverKeptPictures();
        if (stopReached_) return S_OK;
        if (!drained_) {
            // The null packet tells the codec that no more input comes, which makes it release the
            // pictures it holds for reordering. drained_ stops a repeated end of stream from doing
            // this twice.
            avcodec_send_packet(codec_.get(), nullptr);
            takePictures();
            drained_ = true;
        }
        if (stopReached_) return S_OK;
    }
    return DeliverEndOfStream();
}

// Ends on any error from avcodec_receive_frame, which includes the normal cases of needing more
// input and of being fully drained. Pictures are taken out even while holding_ is set; kept_ grows
// then instead of the codec filling up.
void VideoDecoder::takePictures()
{
    for (;;) {
        FramePtr picture(av_frame_alloc());
        if (!picture || avcodec_receive_frame(codec_.get(), picture.get()) < 0) return;
        ++decodedPictures;
        takePicture(std::move(picture));
    }
}

void VideoDecoder::takePicture(FramePtr picture)
{
    REFERENCE_TIME start = picture->best_effort_timestamp;
    // If the last picture started at 800000 and lasts 400000, one without a timestamp is placed at
    // 1200000. The first such picture after a flush starts at 0.
    if (start == AV_NOPTS_VALUE) start = lastStart_ == AV_NOPTS_VALUE ? 0 : lastStart_ + frameDuration_;
    lastStart_ = start;
    // No segment test is made here: by the time the picture leaves the queue the segment may be
    // another, so deliverKeptPictures applies the test then.
    if (holding_) {
        kept_.emplace_back(std::move(picture), start);
        return;
    }
    // For a segment starting at 1000000 and pictures of 400000 the test below compares with
    // 1600000: a picture at 700000 (doubled 1400000) is dropped, one at 800000, exactly half a
    // picture early, goes on. Doubling both sides avoids rounding half of an odd duration.
    REFERENCE_TIME segmentStart = 0, segmentStop = 0;
    {
        std::lock_guard lock(positionLock_);
        segmentStart = segmentStart_;
        segmentStop = segmentStop_;
    }
    // Before the picture nearest the segment's start: decoded only to reach it.
    if (2 * start < 2 * segmentStart - frameDuration_) return;
    // The stop is exclusive: with a stop of 2000000 a picture starting at 2000000 is already kept
    // for a following segment.
    if (start >= segmentStop && deliveredInSegment_) {
        kept_.emplace_back(std::move(picture), start);
        reachStop();
        return;
    }
    // S_FALSE counts as a refusal too. The picture is queued and holding_ sends the ones after it
    // to the same queue, so none overtakes it.
    if (deliverPicture(picture.get(), start) != S_OK) {
        kept_.emplace_back(std::move(picture), start);
        holding_ = true;
    }
}

// Both callers put the picture into kept_ first, so a following segment without a flush begins
// with it. holding_ makes the pictures still coming out of the codec queue up behind it.
void VideoDecoder::reachStop()
{
    stopReached_ = true;
    holding_ = true;
    DeliverEndOfStream();
}

// The segment is read afresh for each picture, so pictures kept under an old segment are judged by
// the current one, and those too early for it are dropped. The loop ends when the queue is empty
// or a picture has to wait again.
void VideoDecoder::deliverKeptPictures()
{
    while (!kept_.empty() && !holding_) {
        auto [picture, start] = std::move(kept_.front());
        kept_.pop_front();
        REFERENCE_TIME segmentStart = 0, segmentStop = 0;
        {
            std::lock_guard lock(positionLock_);
            segmentStart = segmentStart_;
            segmentStop = segmentStop_;
        }
        if (2 * start < 2 * segmentStart - frameDuration_) continue;
        const bool pastStop = start >= segmentStop && deliveredInSegment_;
        if (pastStop || deliverPicture(picture.get(), start) != S_OK) {
            // Back to the front, not the end, because it is still the oldest picture in the queue.
            kept_.emplace_front(std::move(picture), start);
            if (pastStop) {
                reachStop();
            } else {
                holding_ = true;
            }
        }
    }
}

// S_OK also covers a picture that is given up, for its size or a failed conversion or copy: the
// callers keep whatever gets another answer, and such a picture would block the queue at each
// attempt.
HRESULT VideoDecoder::deliverPicture(AVFrame* picture, REFERENCE_TIME start)
{
    // A picture of another size than the connection's cannot go on; one of another
    // pixel format (a Motion-JPEG camera's sampling need not be the one its type
    // promised) is converted to the connection's.
    if (picture->width != picture_.width || picture->height != picture_.height) return S_OK;
    if (picture->format != picture_.pixelFormat) {
        picture = resampled(picture);
        if (picture == nullptr) return S_OK;
    }
    // Waiting for a buffer or for the downstream filter happens without positionLock_, so the
    // position can still be asked for meanwhile.
    ComPtr<IMediaSample> sample;
    HRESULT hr = GetDeliveryBuffer(sample.put());
    if (FAILED(hr)) return hr;
    uint8_t* data = nullptr;
    hr = sample->GetPointer(&data);
    if (FAILED(hr)) return hr;
    int copied = av_image_copy_to_buffer(data, sample->GetSize(), picture->data, picture->linesize,
                                         static_cast<AVPixelFormat>(picture->format), picture->width,
                                         picture->height, 1);
    if (copied < 0) return S_OK;
    sample->SetActualDataLength(copied);
    REFERENCE_TIME end = start + frameDuration_;
    sample->SetTime(&start, &end);
    hr = Deliver(sample.get());
    // The position moves only for a picture that was accepted; a refused one is tried again later
    // and counts then.
    if (hr == S_OK) {
        deliveredInSegment_ = true;
        std::lock_guard lock(positionLock_);
        hasDelivered_ = true;
        lastDelivered_ = start;
    }
    return hr;
}

// The result belongs to resampledPicture_ and is overwritten by the next call, so the caller must
// copy it before converting another picture, as deliverPicture does.
AVFrame* VideoDecoder::resampled(const AVFrame* picture)
{
    const auto target = static_cast<AVPixelFormat>(picture_.pixelFormat);
    const auto source = static_cast<AVPixelFormat>(picture->format);
    if (!sws_isSupportedInput(source) || !sws_isSupportedOutput(target)) return nullptr;
    // sws_getCachedContext returns the given context when the parameters are unchanged, else frees
    // it and makes a new one. Ownership therefore passes into the call and back out with its
    // result.
    resampler_.reset(sws_getCachedContext(resampler_.release(), picture->width, picture->height, source, picture_.width,
                                          picture_.height, target, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!resampler_) return nullptr;
    if (!resampledPicture_) {
        resampledPicture_.reset(av_frame_alloc());
        if (!resampledPicture_) return nullptr;
        resampledPicture_->format = target;
        resampledPicture_->width = picture_.width;
        resampledPicture_->height = picture_.height;
        if (av_frame_get_buffer(resampledPicture_.get(), 0) < 0) {
            // Without this reset the next call would find a frame without buffers and scale into
            // it.
            resampledPicture_.reset();
            return nullptr;
        }
    }
    sws_scale(resampler_.get(), picture->data, picture->linesize, 0, picture->height, resampledPicture_->data,
              resampledPicture_->linesize);
    return resampledPicture_.get();
}

// lastDelivered_ keeps its old value, but with hasDelivered_ cleared it is not used, and the
// position falls back to segmentStart_.
HRESULT VideoDecoder::EndFlush()
{
    if (codec_) avcodec_flush_buffers(codec_.get());
    kept_.clear();
    holding_ = false;
    stopReached_ = false;
    deliveredInSegment_ = false;
    drained_ = false;
    lastStart_ = AV_NOPTS_VALUE;
    {
        std::lock_guard lock(positionLock_);
        hasDelivered_ = false;
        streamEnded_ = false;
    }
    return CTransformFilter::EndFlush();
}

// kept_, the codec and lastStart_ are left alone: without a flush before it, the new segment
// continues with pictures that are already decoded.
HRESULT VideoDecoder::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    {
        std::lock_guard lock(positionLock_);
        segmentStart_ = start;
        segmentStop_ = stop;
        streamEnded_ = false;
    }
    stopReached_ = false;
    holding_ = false;
    deliveredInSegment_ = false;
    return CTransformFilter::NewSegment(start, stop, rate);
}

HRESULT VideoDecoder::SetPositions(REFERENCE_TIME* current, uint32_t currentFlags, REFERENCE_TIME* stop,
                                   uint32_t stopFlags)
{
    ComPtr<IMediaSeeking> up = upstream();
    if (!up) return E_NOTIMPL;
    REFERENCE_TIME position = 0, target = 0, last = 0;
    bool delivered = false;
    {
        // The fields are copied under one lock so that they belong to the same picture; the lock
        // is gone before the upstream filter is called.
        std::lock_guard lock(positionLock_);
        delivered = hasDelivered_;
        last = lastDelivered_;
        position = delivered ? lastDelivered_ : segmentStart_;
    }
    uint32_t positioning = currentFlags & AM_SEEKING_PositioningBitsMask;
    if (positioning == AM_SEEKING_AbsolutePositioning || positioning == AM_SEEKING_RelativePositioning) {
        if (current == nullptr) return E_POINTER;
        target = positioning == AM_SEEKING_AbsolutePositioning ? *current : position + *current;
    } else if (positioning == AM_SEEKING_NoPositioning) {
        target = position;
    } else {
        return E_INVALIDARG;
    }
    REFERENCE_TIME stopAt = 0;
    uint32_t stopPositioning = stopFlags & AM_SEEKING_PositioningBitsMask;
    if (stopPositioning == AM_SEEKING_IncrementalPositioning) {
        if (stop == nullptr) return E_POINTER;
        // An incremental stop counts from the new position: a target of 4000000 and a stop of
        // 400000 give 4400000. It goes upstream as an absolute time, since the sum is already
        // made.
        stopAt = target + *stop;
        stopPositioning = AM_SEEKING_AbsolutePositioning;
    } else if (stopPositioning != AM_SEEKING_NoPositioning) {
        if (stop == nullptr) return E_POINTER;
        stopAt = *stop;
    }
    if (positioning == AM_SEEKING_NoPositioning) {
        return up->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stopAt, stopPositioning);
    }
    // The picture nearest the target is the one after the last delivered: go on.
    bool next = delivered && 2 * last < 2 * target - frameDuration_ &&
                2 * target - frameDuration_ <= 2 * (last + frameDuration_);
    // With the last picture at 800000 and a duration of 400000, a target of 1200000 gives 1600000
    // < 2000000 <= 2400000, so the seek goes without a flush. A target of 1600000 gives 2800000,
    // beyond the next picture, and a target of 800000 gives 1200000, not past the last one: both
    // flush.
    uint32_t flags = AM_SEEKING_AbsolutePositioning | (next ? AM_SEEKING_NoFlush : 0);
    return up->SetPositions(&target, flags, &stopAt, stopPositioning);
}

} // namespace

int64_t decodedPictureCount()
{
    return decodedPictures.load();
}

HRESULT createVideoDecoder(IUnknown** object)
{
    return createObject<VideoDecoder, IBaseFilter>(object);
}

} // namespace media::ffmpeg
