/*
 * Opens one device of the shared DeviceList, builds a media graph around it and passes its frames
 * to the caller's callback. Opening claims the device, applies the format and connects it through
 * a ProxyTransform to a null renderer; a failed step undoes the work so far. StartGrabbing runs
 * the graph, and onSample, on the streaming thread, wraps a sample as a FrameImageData for
 * OnFrame. Property calls need the device controls, which StartGrabbing fetches and StopGrabbing
 * drops. Opening, destruction and capability queries hold the list's mutex; running and property
 * calls do not take it.
 */
#include "modules/capture/VideoGrabber2.h"

#include "modules/capture/CaptureProfile.h"
#include "modules/capture/PerformanceCounter.h"
#include "modules/capture/SampleFrames.h"
#include "modules/capture/DeviceCapabilities.h"
#include "modules/capture/DeviceFormat.h"
#include "modules/capture/HdvDemultiplexer.h"
#include "platform/media/pin_helpers.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>

using namespace media;

namespace capture {

namespace {

// Both ranges are inclusive, and propertyCall subtracts the first number to get the device
// property: 1 to 10 become 0 to 9, and 4096 to 4102 become 0 to 6.
constexpr int firstPictureProperty = 1;
constexpr int lastPictureProperty = 10;
constexpr int firstCameraProperty = 4096;
constexpr int lastCameraProperty = 4102;

// A size the graph can only carry through an MPEG-2 demultiplexer (an HDV camcorder's
// transport stream).
bool isHdv(const DeviceRecord& record)
{
    return record.width == 1440 && record.height == 1080;
}

ComPtr<IPin> firstPinOf(IBaseFilter* filter, PIN_DIRECTION direction)
{
    for (const ComPtr<IPin>& pin : pinsOf(filter))
        if (directionOf(pin.get()) == direction) return pin;
    return {};
}

} // namespace

VideoGrabber2::VideoGrabber2(const CaptureProfile& profile) : profile_(profile)
{
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    // After a throw the destructor does not run, so a failed attach is not followed by a detach.
    // create turns the exception into a null pointer.
    if (list.attach(profile) < 0) throw -1;
}

VideoGrabber2::~VideoGrabber2()
{
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    // Closing needs the device's record, so it comes before this grabber gives up its hold on the
    // list. The mutex is held across both.
    closeLocked(list);
    list.detach();
}

VideoGrabber2* VideoGrabber2::create(const CaptureProfile& profile)
{
    try {
        return new VideoGrabber2(profile);
    } catch (...) {
        return nullptr;
    }
}

void VideoGrabber2::Destroy(int flags)
{
    destroyObject(this, flags);
}

IBCommon* VideoGrabber2::QueryInterface(const char* name)
{
    if (name == nullptr) return nullptr;
    // Names are compared exactly, case included. Each cast yields the address of that interface
    // within the object, and no reference is counted.
    if (std::strcmp(name, "IVideoGrabber2") == 0) return static_cast<IVideoGrabber2*>(this);
    if (std::strcmp(name, "IVideoGrabber2Properties") == 0) return static_cast<IVideoGrabber2Properties*>(this);
    if (std::strcmp(name, "IVideoGrabber2Capabilities") == 0) return static_cast<IVideoGrabber2Capabilities*>(this);
    if (std::strcmp(name, "IVideoGrabber2Utilities") == 0) return static_cast<IVideoGrabber2Utilities*>(this);
    if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    return nullptr;
}

int VideoGrabber2::Release()
{
    // There is no reference count: the first Release closes the device and ends the object, along
    // with the interfaces and the enumerator obtained from it.
    delete this;
    return 0;
}

// ---- opening ----

int VideoGrabber2::Open(int deviceId, int, float rate, int width, int height, IVideoCallback* callback)
{
    return open(deviceId, -1, rate, width, height, callback, false);
}

int VideoGrabber2::OpenFormat(int deviceId, int, int formatIndex, float rate, int width, int height,
                              IVideoCallback* callback)
{
    return open(deviceId, formatIndex, rate, width, height, callback, true);
}

int VideoGrabber2::open(int deviceId, int formatIndex, float rate, int width, int height, IVideoCallback* callback,
                        bool matchRate)
{
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    ListedDevice* device = list.device(deviceId);
    // Refused before anything is changed, and without closeLocked, which would otherwise shut the
    // device this grabber already has open.
    if (device == nullptr || device->record.inUse || device_ >= 0) return -1;

    // Set before the first step that can fail, so that closeLocked finds the record and clears it
    // again.
    device_ = deviceId;
    callbackRecord_ = {callback, deviceId};
    DeviceRecord& record = device->record;
    record.width = width;
    record.height = height;
    record.frameRate = rate;
    record.sampleCallback = onSample;
    // The filter gets the address of a member, not of a local, because frames arrive long after
    // this method has returned.
    record.callbackContext = reinterpret_cast<intptr_t>(&callbackRecord_);

    int result = createGraph();
    if (result >= 0) result = takeDeviceFilter(*device);
    if (result >= 0) {
        wchar_t name[32];
        std::swprintf(name, std::size(name), L"Video Source %d", deviceId);
        result = step(graph_->AddFilter(deviceFilter_.get(), name));
    }
    if (result >= 0) {
        setDeviceFormat(builder_.get(), deviceFilter_.get(), formatIndex, record);
        // The record was loaded with the request above and is read again after setDeviceFormat, so
        // a size that was changed there fails the open.
        const bool sameSize = record.width == width && record.height == height;
        // OpenFormat wants the identical rate. Open accepts a difference below 0.01 when the
        // profile compares rates, so 29.97 against 30 fails and 29.97 against 29.975 passes;
        // otherwise it ignores the rate.
        const bool sameRate = matchRate ? record.frameRate == rate
                                        : !profile_.openMatchesRate || std::fabs(record.frameRate - rate) < 0.01f;
        if (!sameSize || !sameRate) result = -1;
    }
    if (result >= 0) {
        if (!control_) control_ = graph_.as<IMediaControl>();
        result = buildGraph(deviceFilter_.get(), record);
    }
    if (result < 0) {
        // Undoes whatever was built so far. The mutex is already held here, and closeLocked does
        // not take it itself.
        closeLocked(list);
        return result;
    }
    record.inUse = true;
    return result;
}

int VideoGrabber2::step(HRESULT result) const
{
    if (FAILED(result)) return result;
    // Success codes other than S_OK are positive, so they pass a test for negative results. A
    // strict profile turns one such as S_FALSE into -1.
    return profile_.stepsNeedExactSuccess && result != S_OK ? -1 : result;
}

int VideoGrabber2::createGraph()
{
    if (graph_) return S_OK;
    int result = step(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                       reinterpret_cast<void**>(graph_.put())));
    if (result < 0) return result;
    result = step(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(builder_.put())));
    if (result < 0) return result;
    return step(builder_->SetFiltergraph(graph_.get()));
}

// The shared filter opened with the list, or the device's own filter opened now.
int VideoGrabber2::takeDeviceFilter(const ListedDevice& device)
{
    if (!profile_.devicesOpenedWhenUsed) {
        deviceFilter_ = device.filter;
        return S_OK;
    }
    // A bind that reports success but yields no filter counts as a failure too.
    if (FAILED(device.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                            reinterpret_cast<void**>(deviceFilter_.put()))) ||
        !deviceFilter_)
        return -2;
    return S_OK;
}

// The device's capture pin: its video pin, else its stream pin (an HDV camcorder's).
ComPtr<IPin> VideoGrabber2::deviceCapturePin(IBaseFilter* device)
{
    ComPtr<IPin> pin;
    if (FAILED(builder_->FindPin(device, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, false, 0, pin.put())))
        builder_->FindPin(device, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Stream, false, 0, pin.put());
    return pin;
}

// device → (HDV: MPEG-2 demultiplexer →) tapping filter → null renderer; the graph
// inserts whatever decodes and converts the device's format to 24-bit RGB.
int VideoGrabber2::buildGraph(IBaseFilter* device, const DeviceRecord& record)
{
    ProxyTransform* transform = nullptr;
    int result = step(ProxyTransform::Create(profile_, L"RAWPTcapt", &transform));
    if (result < 0) return result;
    // Create already gave one reference; adopt takes it over without adding another, so resetting
    // transform_ gives it back.
    transform_ = ComPtr<ProxyTransform>::adopt(transform);
    // Installed before the graph can run, so the first frame already reaches the callback.
    transform_->SetCallback(record.sampleCallback, nullptr, record.callbackContext);

    ComPtr<IPin> source;
    // The demultiplexer supplies the source pin in this case; otherwise the device's own capture
    // pin is looked up further down.
    if (isHdv(record)) {
        result = addHdvDemultiplexer(graph_.get(), deviceCapturePin(device).get(), &demultiplexer_, &source);
        if (result < 0) return result;
    }

    result = step(graph_->AddFilter(transform_.get(), L"Script processing"));
    if (result < 0) return result;

    if (!isHdv(record)) source = deviceCapturePin(device);
    const ComPtr<IPin> input = firstPinOf(transform_.get(), PINDIR_INPUT);
    const ComPtr<IPin> output = firstPinOf(transform_.get(), PINDIR_OUTPUT);
    if (!source || !input || !output) return S_OK;

    result = step(graph_->Connect(source.get(), input.get()));
    if (result < 0) return result;
    ComPtr<IBaseFilter> renderer;
    result = step(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(renderer.put())));
    if (result < 0) return result;
    result = step(graph_->AddFilter(renderer.get(), L"NULL renderer"));
    if (result < 0) return result;
    result = step(graph_->Render(output.get()));
    // Render may answer with a positive code, for instance when only some streams were rendered;
    // those become plain 0.
    return result < 0 ? result : 0;
}

// ---- running ----

int VideoGrabber2::StartGrabbing()
{
    // Without a graph control the device was not opened, which answers -2; a missing tapping
    // filter or output pin answers -1.
    if (!control_) return -2;
    if (!transform_ || !firstPinOf(transform_.get(), PINDIR_OUTPUT)) return -1;
    // Fetched anew at each start. The lookups' results are not tested: a device without these
    // controls still grabs, and its property calls answer -1.
    amplifier_.reset();
    cameraControl_.reset();
    builder_->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, deviceFilter_.get(), IID_IAMVideoProcAmp,
                            reinterpret_cast<void**>(amplifier_.put()));
    builder_->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, deviceFilter_.get(), IID_IAMCameraControl,
                            reinterpret_cast<void**>(cameraControl_.put()));
    return control_->Run();
}

// The graph's Stop returns once its streaming threads have delivered their last sample,
// so no frame reaches the callback afterwards.
int VideoGrabber2::StopGrabbing()
{
    if (!control_) return 0;
    // From here until the next StartGrabbing property calls answer -1, even though the device
    // stays open.
    amplifier_.reset();
    cameraControl_.reset();
    FILTER_STATE state = State_Stopped;
    if (SUCCEEDED(control_->GetState(0, &state)) && state != State_Stopped) control_->StopWhenReady();
    return 0;
}

int VideoGrabber2::PauseGrabbing()
{
    FILTER_STATE state = State_Stopped;
    // A graph that is stopped is left alone, since pausing it would start the device cueing.
    if (control_ && SUCCEEDED(control_->GetState(0, &state)) && state != State_Stopped) control_->Pause();
    return 0;
}

int VideoGrabber2::ResumeGrabbing()
{
    FILTER_STATE state = State_Running;
    if (control_ && SUCCEEDED(control_->GetState(0, &state)) && state == State_Stopped) return control_->Run();
    return 0;
}

// ---- closing ----

void VideoGrabber2::removeDownstream(IBaseFilter* filter)
{
    for (const ComPtr<IPin>& pin : pinsOf(filter)) {
        const ComPtr<IPin> peer = connectedPinOf(pin.get());
        // Only peers that are inputs are followed; a peer that is an output lies upstream, and
        // following it would lead back the way the walk came.
        if (!peer || directionOf(peer.get()) != PINDIR_INPUT) continue;
        const ComPtr<IBaseFilter> downstream = ownerOf(peer.get());
        if (!downstream) continue;
        // The far end goes first: in device, decoder, tapping filter, renderer, the renderer is
        // removed, then the tapping filter, then the decoder. The filter passed in stays in the
        // graph.
        removeDownstream(downstream.get());
        disconnectBothEnds(pin.get());
        graph_->RemoveFilter(downstream.get());
    }
}

void VideoGrabber2::closeLocked(DeviceList& list)
{
    // The graph is stopped and the callback withdrawn before anything is dismantled, because the
    // callback's context points at callbackRecord_ in this object.
    StopGrabbing();
    if (transform_) transform_->SetCallback(nullptr, nullptr, 0);
    if (graph_ && deviceFilter_) {
        removeDownstream(deviceFilter_.get());
        // The device filter is shared by every grabber: it leaves this graph with us.
        graph_->RemoveFilter(deviceFilter_.get());
    }
    control_.reset();
    transform_.reset();
    demultiplexer_.reset();
    builder_.reset();
    graph_.reset();
    deviceFilter_.reset();
    // A close without an open device arrives here with device_ at -1, so the lookup's result is
    // tested before use.
    if (ListedDevice* device = list.device(device_)) {
        device->record.inUse = false;
        device->record.sampleCallback = nullptr;
        device->record.callbackContext = 0;
    }
    device_ = -1;
    callbackRecord_ = {};
}

// ---- frames, on the streaming thread ----

void VideoGrabber2::onSample(const SampleRef* sample, intptr_t context)
{
    if (context == 0 || sample == nullptr || sample->format == nullptr) return;
    const BITMAPINFOHEADER& header = sample->format->bmiHeader;
    // describable is asked before planeFormatOf below, which narrows width and height to 16 bits
    // unchecked.
    if (header.biBitCount != 24 || !describable(header)) return;
    const auto* record = reinterpret_cast<const CallbackRecord*>(context);
    if (record->callback == nullptr) return;
    FrameImageData frame;
    frame.SetTimestamp(performanceCounter());
    frame.SetTimestampFrequency(performanceFrequency);
    frame.SetSource(record->source);
    frame.SetAuxiliary(0);
    frame.SetData(sample->pixels);
    frame.SetDataSize(static_cast<int32_t>(header.biSizeImage));
    frame.SetPlaneCount(1);
    const FramePlaneFormat plane = planeFormatOf(header);
    frame.SetPlaneFormat(&plane, 0);
    // The frame is a local built around the sample's pixels, so the receiver may use its address
    // only until OnFrame returns.
    record->callback->OnFrame(&frame);
}

// ---- properties ----

// call(control, property) on the control that carries propertyId; both device
// interfaces share the call shapes.
template <class Call>
int VideoGrabber2::propertyCall(int propertyId, Call call)
{
    // Both controls are required, even for a property that needs just one of them.
    if (!amplifier_ || !cameraControl_) return -1;
    HRESULT result = S_OK;
    // Property 3 goes to the amplifier as 2, and 4100 to the camera control as 4. A number in
    // neither range, such as 11, answers 0 with no call made and the caller's outputs untouched.
    if (propertyId >= firstPictureProperty && propertyId <= lastPictureProperty)
        result = call(amplifier_.get(), propertyId - firstPictureProperty);
    else if (propertyId >= firstCameraProperty && propertyId <= lastCameraProperty)
        result = call(cameraControl_.get(), propertyId - firstCameraProperty);
    else
        return 0;
    // A profile with propertyAnswersIgnored reports 0 even when the device refused the call.
    return FAILED(result) && !profile_.propertyAnswersIgnored ? -2 : 0;
}

int VideoGrabber2::SetProperty(int, int propertyId, int value, int flags)
{
    // The parameter is auto because the two controls are separate interface types that merely
    // share the method's shape. The first argument, like that of the other property calls, is not
    // used.
    return propertyCall(propertyId, [&](auto* control, int32_t property) { return control->Set(property, value, flags); });
}

int VideoGrabber2::GetProperty(int, int propertyId, int* value, int* flags)
{
    return propertyCall(propertyId, [&](auto* control, int32_t property) { return control->Get(property, value, flags); });
}

int VideoGrabber2::GetPropertyRange(int, int propertyId, int* minimum, int* maximum, int* step, int* defaultValue,
                                    int* capabilityFlags)
{
    return propertyCall(propertyId, [&](auto* control, int32_t property) {
        return control->GetRange(property, minimum, maximum, step, defaultValue, capabilityFlags);
    });
}

// ---- capabilities ----

int VideoGrabber2::GetDeviceCount()
{
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    return list.count();
}

IMultipletCapabilities* VideoGrabber2::GetDeviceCapabilities(int device)
{
    DeviceList& list = DeviceList::instance();
    std::lock_guard lock(list.mutex());
    const ListedDevice* listed = list.device(device);
    if (listed == nullptr) return nullptr;
    // A second reference in a local: a filter bound below is released on return and is not stored
    // in the list.
    ComPtr<IBaseFilter> filter = listed->filter;
    // Where devices are opened only when used, the description opens its own.
    if (!filter && FAILED(listed->moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                        reinterpret_cast<void**>(filter.put()))))
        return nullptr;
    // Called with the mutex still held, so the record cannot change through an open or close while
    // it is being described.
    return describeDevice(listed->moniker.get(), filter.get(), &listed->record);
}

} // namespace capture
