/*
 * Presents one V4L2 video capture device as a source filter with a single output pin. The filter
 * owns the device file, and the pin and the two property parts work on that same file. The pin
 * offers the device's formats, takes a choice among them and sets the driver's format when it
 * connects. Active starts the device and then the base class's streaming thread, which calls
 * FillBuffer to wait for a frame and copy it into a sample; Inactive ends the thread before it
 * stops the device.
 */
#include "platform/media/v4l2/capture_filter.h"

#include "platform/media/source.h"
#include "platform/media/v4l2/capture_stream.h"
#include "platform/media/v4l2/device_controls.h"
#include "platform/media/v4l2/device_list.h"
#include "platform/media/v4l2/stream_format_setting.h"
#include "platform/media/v4l2/stream_formats.h"
#include "platform/media/v4l2/stream_media_types.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace media::v4l2 {

namespace {

// How long the streaming thread waits for a frame before it looks whether it should stop.
constexpr int frameWaitMilliseconds = 50;
// Buffers asked of the device stream. They are separate from the connection's pool, because
// copyFrame copies each frame that is passed on.
constexpr uint32_t captureBufferCount = 4;

// The result points into type's own format block and is valid only as long as that block. The size
// check keeps a short block from being read as a full header. Null means that the type carries no
// usable video header, which callers treat as a picture without a size.
const VIDEOINFOHEADER* videoInfoOf(const AM_MEDIA_TYPE& type)
{
    if (!(type.formattype == FORMAT_VideoInfo) || type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// Whether a stream format holds the size of a picture type.
bool formatHolds(const StreamFormat& format, const AM_MEDIA_TYPE& type)
{
    if (format.pixelFormat != pixelFormatOfMediaType(type)) return false;
    const VIDEOINFOHEADER* info = videoInfoOf(type);
    if (info == nullptr) return true; // the transport stream has no size
    const int64_t width = info->bmiHeader.biWidth;
    // A negative height marks a top-down bitmap, so -480 counts as 480 rows. Widening to 64 bits
    // first keeps the absolute value of the smallest 32-bit height in range.
    const int64_t height = std::abs(static_cast<int64_t>(info->bmiHeader.biHeight));
    return width >= format.minWidth && width <= format.maxWidth && height >= format.minHeight &&
           height <= format.maxHeight;
}

// Whether the driver's choice is the picture that type asks for.
bool sameFormat(const AM_MEDIA_TYPE& chosen, const AM_MEDIA_TYPE& type)
{
    if (pixelFormatOfMediaType(chosen) != pixelFormatOfMediaType(type)) return false;
    const VIDEOINFOHEADER* a = videoInfoOf(chosen);
    const VIDEOINFOHEADER* b = videoInfoOf(type);
    // Two types without a video header match on pixel format alone; if only one has a header, they
    // differ. Frame intervals play no part.
    if (a == nullptr || b == nullptr) return a == b;
    return a->bmiHeader.biWidth == b->bmiHeader.biWidth && a->bmiHeader.biHeight == b->bmiHeader.biHeight;
}

// A device that has gone away (ENODEV, ENXIO) gets its own code, so callers can tell it from other
// errors.
HRESULT deviceError(int error)
{
    return error == ENODEV || error == ENXIO ? E_DEVICE_NOT_CONNECTED : E_FAIL;
}

class CaptureFilter;

// Joins the streaming pin with the format and property interfaces. FillBuffer and copyFrame run on
// the streaming thread; the fields they use are prepared before that thread starts, while
// stopping_ also changes as it runs and is therefore atomic.
class CapturePin final : public CSourceStream, public IAMStreamConfig, public IKsPropertySet {
public:
    CapturePin(CaptureFilter* filter, const DeviceFile& device);

    HRESULT QueryInterface(const IID& iid, void** object) override;
    // Several bases declare AddRef and Release; these overrides give all of the pin's interfaces
    // one count.
    uint32_t AddRef() override { return CSourceStream::AddRef(); }
    uint32_t Release() override { return CSourceStream::Release(); }

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

    HRESULT SetFormat(const AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int32_t* count, int32_t* size) override;
    HRESULT GetStreamCaps(int32_t index, AM_MEDIA_TYPE** type, uint8_t* caps) override;

    HRESULT Get(const GUID& propertySet, uint32_t id, void* instanceData, uint32_t instanceLength, void* propertyData,
                uint32_t dataLength, uint32_t* returned) override;

protected:
    // A live source delivers every frame as soon as it has it.
    bool DueTime(IMediaSample*, REFERENCE_TIME*) override { return false; }

private:
    HRESULT copyFrame(const CapturedFrame& frame, IMediaSample* sample);

    const DeviceFile& device_;
    CaptureStream stream_;
    // Read once, in the constructor. GetStreamCaps and, while nothing is chosen, GetMediaType use
    // its indexes.
    std::vector<StreamFormat> formats_;
    // Once set, this is the only picture the pin offers or accepts.
    std::optional<CMediaType> chosen_; // set through IAMStreamConfig
    std::atomic<bool> stopping_{false};
    // True until a frame has been copied after Active; that frame's timestamp becomes time zero
    // for the samples.
    bool firstFrame_ = true;
    REFERENCE_TIME firstTimestamp_ = 0;
    // The length given to each sample, 333333 units of 100 nanoseconds until a media type supplies
    // an interval.
    REFERENCE_TIME frameInterval_ = UNITS / 30;
    // Bitmap pictures only (0 otherwise): the bytes a row takes in the sample, whole
    // 32-bit words, and in the device's buffer, which may be tighter.
    int64_t pictureStride_ = 0;
    int64_t deviceStride_ = 0;
};

// The property interfaces share their operations' names, so each is a part of the filter
// of its own that serves one group and counts on the filter.
template <class Interface, PropertyGroup group>
class PropertyPart final : public Interface {
public:
    explicit PropertyPart(CBaseFilter* filter) : filter_(filter) {}

    // The part has no identity or count of its own: whoever holds it holds the filter.
    HRESULT QueryInterface(const IID& iid, void** object) override { return filter_->QueryInterface(iid, object); }
    uint32_t AddRef() override { return filter_->AddRef(); }
    uint32_t Release() override { return filter_->Release(); }

    HRESULT GetRange(int32_t property, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* defaultValue,
                     int32_t* capsFlags) override
    {
        if (minimum == nullptr || maximum == nullptr || step == nullptr || defaultValue == nullptr ||
            capsFlags == nullptr)
            return E_POINTER;
        // Filled locally first, so the caller's values stay untouched when the query fails.
        PropertyRange found{};
        const HRESULT hr = getPropertyRange(*device_, group, property, &found);
        if (FAILED(hr)) return hr;
        *minimum = found.minimum;
        *maximum = found.maximum;
        *step = found.step;
        *defaultValue = found.defaultValue;
        *capsFlags = found.capsFlags;
        return S_OK;
    }
    HRESULT Set(int32_t property, int32_t value, int32_t flags) override
    {
        return setProperty(*device_, group, property, value, flags);
    }
    HRESULT Get(int32_t property, int32_t* value, int32_t* flags) override
    {
        if (value == nullptr || flags == nullptr) return E_POINTER;
        return getProperty(*device_, group, property, value, flags);
    }

    void attach(const DeviceFile* device) { device_ = device; }

private:
    CBaseFilter* filter_;
    // Null until attach, which has to come before any property call, since the methods use the
    // pointer unchecked.
    const DeviceFile* device_ = nullptr;
};

class CaptureFilter final : public CSource {
public:
    explicit CaptureFilter(DeviceFile device)
        : CSource(L"Video Capture", CLSID_V4l2CaptureFilter), device_(std::move(device)), videoProcAmp_(this),
          cameraControl_(this)
    {
        // The parts and the pin are given the member, not the parameter, which has been moved from
        // and ends with the constructor.
        videoProcAmp_.attach(&device_);
        cameraControl_.attach(&device_);
        AddPin(std::make_unique<CapturePin>(this, device_));
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // Offered only when the device has controls in the group; otherwise the query goes to the
        // base class like that for any other interface.
        if (iid == IID_IAMVideoProcAmp && hasPropertyGroup(device_, PropertyGroup::videoProcAmp))
            return getInterface(static_cast<IAMVideoProcAmp*>(&videoProcAmp_), object);
        if (iid == IID_IAMCameraControl && hasPropertyGroup(device_, PropertyGroup::cameraControl))
            return getInterface(static_cast<IAMCameraControl*>(&cameraControl_), object);
        return CSource::QueryInterface(iid, object);
    }

private:
    DeviceFile device_;
    PropertyPart<IAMVideoProcAmp, PropertyGroup::videoProcAmp> videoProcAmp_;
    PropertyPart<IAMCameraControl, PropertyGroup::cameraControl> cameraControl_;
};

CapturePin::CapturePin(CaptureFilter* filter, const DeviceFile& device)
    : CSourceStream(filter, L"Capture"), device_(device), stream_(device), formats_(enumerateStreamFormats(device))
{
}

HRESULT CapturePin::QueryInterface(const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IAMStreamConfig) return getInterface(static_cast<IAMStreamConfig*>(this), object);
    if (iid == IID_IKsPropertySet) return getInterface(static_cast<IKsPropertySet*>(this), object);
    return CSourceStream::QueryInterface(iid, object);
}

HRESULT CapturePin::CheckMediaType(const CMediaType* type)
{
    // With a choice made, only its pixel format and size pass. Without one, any size within an
    // enumerated range is accepted, so CompleteConnect still has to see what the driver makes of
    // it.
    if (chosen_) return sameFormat(*chosen_, *type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    const bool offered = std::any_of(formats_.begin(), formats_.end(),
                                     [&](const StreamFormat& format) { return formatHolds(format, *type); });
    return offered ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CapturePin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0) return E_INVALIDARG;
    if (chosen_) {
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = *chosen_;
        return S_OK;
    }
    if (static_cast<size_t>(position) >= formats_.size()) return VFW_S_NO_MORE_ITEMS;
    return streamMediaType(formats_[static_cast<size_t>(position)], type);
}

HRESULT CapturePin::CompleteConnect(IPin* receivePin)
{
    // The device streams in the connection's format, or the connection fails: the driver
    // may pick another size than a type within a range asked for.
    HRESULT hr = applyMediaType(device_, CurrentMediaType());
    if (FAILED(hr)) return hr;
    CMediaType chosen;
    hr = currentMediaType(device_, &chosen);
    if (FAILED(hr)) return hr;
    // For example, a driver that answers a request for 650 by 480 with 640 by 480 ends the
    // connection here.
    if (!sameFormat(chosen, CurrentMediaType())) return VFW_E_TYPE_NOT_ACCEPTED;
    return CSourceStream::CompleteConnect(receivePin);
}

// Sizes the samples from the format the driver holds now, so the connection's type has to be
// applied to the device first. The proposed buffer count and alignment are kept unless they are
// too small; the proposed size is replaced.
HRESULT CapturePin::DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties)
{
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = device_.ioctl(VIDIOC_G_FMT, &format); error != 0) return deviceError(error);
    const v4l2_pix_format& pix = format.fmt.pix;
    pictureStride_ = 0;
    deviceStride_ = 0;
    // Takes the larger of the computed size and the driver's own figure, so that a sample has room
    // for a frame by either measure.
    int64_t bufferSize = std::max<int64_t>(packedImageSize(pix.pixelformat, pix.width, pix.height), pix.sizeimage);
    // A 24-bit picture 638 pixels wide has 1914 bytes a row from the device but 1916 in the
    // bitmap. At 480 rows that is 918720 against 919680 bytes, so the bitmap's size has to count
    // too.
    if (const VIDEOINFOHEADER* info = videoInfoOf(CurrentMediaType()); info != nullptr && pix.pixelformat == V4L2_PIX_FMT_BGR24) {
        pictureStride_ = bitmapStride(info->bmiHeader);
        deviceStride_ = static_cast<int64_t>(pix.width) * 3;
        bufferSize = std::max(bufferSize, bitmapImageSize(info->bmiHeader));
    }
    // cbBuffer is 32 bits wide, so a larger size would not survive the cast below.
    if (bufferSize <= 0 || bufferSize > INT32_MAX) return E_OUTOFMEMORY;
    // At least two buffers let one be filled while another is still held downstream.
    properties->cBuffers = std::max(properties->cBuffers, 2);
    properties->cbBuffer = static_cast<int32_t>(bufferSize);
    properties->cbAlign = std::max(properties->cbAlign, 1);
    return S_OK;
}

HRESULT CapturePin::Active()
{
    // A type without an interval leaves the earlier value in place.
    if (const VIDEOINFOHEADER* info = videoInfoOf(CurrentMediaType()); info != nullptr && info->AvgTimePerFrame > 0)
        frameInterval_ = info->AvgTimePerFrame;
    // Both flags are reset before the base class starts the thread: a stopping_ left over from the
    // last Inactive would end the stream at the first FillBuffer.
    stopping_ = false;
    firstFrame_ = true;
    // The device runs before the thread that reads from it, and is stopped again if that thread
    // cannot start.
    if (const int error = stream_.start(captureBufferCount); error != 0) return deviceError(error);
    const HRESULT hr = CSourceStream::Active();
    if (FAILED(hr)) stream_.stop();
    return hr;
}

HRESULT CapturePin::Inactive()
{
    // Set first, because the base class joins the streaming thread, which may be waiting for a
    // frame; FillBuffer sees the flag once its current wait is over. The device stream is stopped
    // last, when the thread no longer reads from it.
    stopping_ = true;
    const HRESULT hr = CSourceStream::Inactive(); // returns once the streaming thread has ended
    stream_.stop();
    return hr;
}

// Loops until a frame has been copied, so timeouts and dropped frames do not reach the base class.
// A device error is returned as a failure, which makes the base class send EC_ERRORABORT and end
// the stream.
HRESULT CapturePin::FillBuffer(IMediaSample* sample)
{
    for (;;) {
        // Stopping ends the stream quietly; the graph is going down.
        if (stopping_) return S_FALSE;
        CapturedFrame frame;
        switch (stream_.next(frameWaitMilliseconds, &frame)) {
        case FrameWait::timedOut:
            continue;
        case FrameWait::ended:
            return deviceError(stream_.error());
        case FrameWait::frame:
            break;
        }
        const HRESULT hr = copyFrame(frame, sample);
        // Released whether or not it was copied, but only after copyFrame has finished reading its
        // data.
        stream_.release(frame);
        if (hr == S_OK) return S_OK;
    }
}

// S_FALSE for a frame that does not fit the sample: it is dropped.
HRESULT CapturePin::copyFrame(const CapturedFrame& frame, IMediaSample* sample)
{
    uint8_t* target = nullptr;
    if (FAILED(sample->GetPointer(&target))) return S_FALSE;
    const int64_t room = sample->GetSize();
    int64_t length = frame.length;
    // Equal strides, as at 640 pixels (1920 bytes both ways), and pictures that are not bitmaps
    // take the plain copy in the other branch.
    if (pictureStride_ > 0 && pictureStride_ != deviceStride_) {
        // At 638 by 480, 918720 bytes make 918720 / 1914 = 480 rows, and length becomes 480 * 1916
        // = 919680. The division leaves out a partial last row.
        const int64_t rows = frame.length / deviceStride_;
        length = rows * pictureStride_;
        if (length > room) return S_FALSE;
        for (int64_t row = 0; row < rows; ++row) {
            std::memcpy(target + row * pictureStride_, frame.data + row * deviceStride_, static_cast<size_t>(deviceStride_));
            // Clears the padding, two bytes a row in that example, which would otherwise keep
            // whatever the buffer held before.
            std::memset(target + row * pictureStride_ + deviceStride_, 0, static_cast<size_t>(pictureStride_ - deviceStride_));
        }
    } else {
        if (length > room) return S_FALSE;
        std::memcpy(target, frame.data, static_cast<size_t>(length));
    }
    sample->SetActualDataLength(static_cast<int32_t>(length));
    // Reached only by frames that fit, so a dropped frame does not set the zero point.
    if (firstFrame_) {
        firstTimestamp_ = frame.timestamp;
        firstFrame_ = false;
    }
    // With a first timestamp of 5000000, a frame stamped 5333333 starts at 333333 and, at the
    // default interval, ends at 666666. A timestamp earlier than the first one counts as 0.
    REFERENCE_TIME start = std::max<REFERENCE_TIME>(frame.timestamp - firstTimestamp_, 0);
    REFERENCE_TIME end = start + frameInterval_;
    sample->SetTime(&start, &end);
    return S_OK;
}

// Sets the driver's format and keeps the driver's answer, not the request, as the pin's choice. It
// works only while the filter is stopped, and on a connected pin the type must match the
// connection's. chosen_ changes only after the format has been both applied and read back.
HRESULT CapturePin::SetFormat(const AM_MEDIA_TYPE* type)
{
    if (type == nullptr) return E_POINTER;
    std::lock_guard lock(filter()->filterLock());
    if (filter()->state() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (IsConnected() && !sameFormat(CurrentMediaType(), *type)) return VFW_E_ALREADY_CONNECTED;
    const CMediaType asked(*type);
    const bool offered = std::any_of(formats_.begin(), formats_.end(),
                                     [&](const StreamFormat& format) { return formatHolds(format, asked); });
    if (!offered) return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = applyMediaType(device_, *type);
    if (FAILED(hr)) return hr;
    CMediaType chosen;
    hr = currentMediaType(device_, &chosen);
    if (FAILED(hr)) return hr;
    chosen_ = chosen;
    return S_OK;
}

// Reports the connection's type, else the choice, else what the driver holds now. The returned
// type is allocated for the caller, who has to free it.
HRESULT CapturePin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (type == nullptr) return E_POINTER;
    std::lock_guard lock(filter()->filterLock());
    CMediaType current;
    if (IsConnected()) {
        current = CurrentMediaType();
    } else if (chosen_) {
        current = *chosen_;
    } else {
        const HRESULT hr = currentMediaType(device_, &current);
        if (FAILED(hr)) return hr;
    }
    *type = CreateMediaType(&current);
    return *type != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CapturePin::GetNumberOfCapabilities(int32_t* count, int32_t* size)
{
    if (count == nullptr || size == nullptr) return E_POINTER;
    *count = static_cast<int32_t>(formats_.size());
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

// caps must have at least the size that GetNumberOfCapabilities reports, as a whole
// VIDEO_STREAM_CONFIG_CAPS is written to it. Walking the indexes from 0 ends with S_FALSE.
HRESULT CapturePin::GetStreamCaps(int32_t index, AM_MEDIA_TYPE** type, uint8_t* caps)
{
    if (type == nullptr || caps == nullptr) return E_POINTER;
    if (index < 0) return E_INVALIDARG;
    if (static_cast<size_t>(index) >= formats_.size()) return S_FALSE;
    const StreamFormat& format = formats_[static_cast<size_t>(index)];
    CMediaType offered;
    const HRESULT hr = streamMediaType(format, &offered);
    if (FAILED(hr)) return hr;
    VIDEO_STREAM_CONFIG_CAPS described{};
    described.guid = offered.formattype;
    described.InputSize[0] = described.MaxCroppingSize[0] = described.MaxOutputSize[0] = static_cast<int32_t>(format.maxWidth);
    described.InputSize[1] = described.MaxCroppingSize[1] = described.MaxOutputSize[1] = static_cast<int32_t>(format.maxHeight);
    described.MinCroppingSize[0] = described.MinOutputSize[0] = static_cast<int32_t>(format.minWidth);
    described.MinCroppingSize[1] = described.MinOutputSize[1] = static_cast<int32_t>(format.minHeight);
    described.MinFrameInterval = format.minFrameInterval;
    described.MaxFrameInterval = format.maxFrameInterval;
    std::memcpy(caps, &described, sizeof described);
    *type = CreateMediaType(&offered);
    return *type != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Answers a single property, the pin's category, by which a caller can recognise a capture pin.
// returned is optional; a missing or short buffer gives E_POINTER.
HRESULT CapturePin::Get(const GUID& propertySet, uint32_t id, void*, uint32_t, void* propertyData, uint32_t dataLength,
                        uint32_t* returned)
{
    if (!(propertySet == AMPROPSETID_Pin) || id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (propertyData == nullptr || dataLength < sizeof(GUID)) return E_POINTER;
    std::memcpy(propertyData, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
    if (returned != nullptr) *returned = sizeof(GUID);
    return S_OK;
}

} // namespace

HRESULT createCaptureFilter(V4l2Io& io, const std::string& path, IBaseFilter** filter)
{
    if (filter == nullptr) return E_POINTER;
    *filter = nullptr;
    DeviceFile device = DeviceFile::open(io, path);
    // A path that cannot be opened and a node that does not answer VIDIOC_QUERYCAP both count as
    // no device found.
    if (!device.valid()) return VFW_E_NOT_FOUND;
    v4l2_capability capability{};
    if (device.ioctl(VIDIOC_QUERYCAP, &capability) != 0) return VFW_E_NOT_FOUND;
    const uint32_t caps = nodeCapabilities(capability);
    // The node must both capture video and support streaming I/O; one without the other is refused
    // before a filter is built.
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0) return VFW_E_CANNOT_CONNECT;
    // The nothrow form gives null when memory runs out, so that the failure can be returned as an
    // HRESULT.
    auto* made = new (std::nothrow) CaptureFilter(std::move(device));
    if (made == nullptr) return E_OUTOFMEMORY;
    *filter = made;
    return S_OK;
}

} // namespace media::v4l2
