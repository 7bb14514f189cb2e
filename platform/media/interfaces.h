// The interfaces of filters, pins, samples, clocks and the filter graph: the shape
// that DirectShow gives them, cut to the operations that the capture library and the
// layer's own filters call. Every interface derives virtually from IUnknown, so that an
// object implementing several has one reference count and one identity.
#pragma once

#include "platform/media/com.h"
#include "platform/media/media_type.h"

#include <cstdint>

namespace media {

enum FILTER_STATE : int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION : int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Characters of a filter's or a pin's name, terminator included.
constexpr int MAX_FILTER_NAME = 128;
constexpr int MAX_PIN_NAME = 128;

// Event codes a graph queues (IMediaEvent); param1 of EC_COMPLETE and EC_ERRORABORT
// is the result the stream ended with.
constexpr int32_t EC_COMPLETE = 0x01;
constexpr int32_t EC_USERABORT = 0x02;
constexpr int32_t EC_ERRORABORT = 0x03;

struct IPin;
struct IBaseFilter;
struct IFilterGraph;

// A clock in 100-nanosecond units that only goes forward.
struct IReferenceClock : virtual IUnknown {
    static constexpr IID iid{0xcce60e6b, 0x69b3, 0x4067, {0x83, 0x0d, 0xa6, 0x30, 0xd3, 0xbd, 0x2a, 0xdb}};
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
};

// One buffer of a connection's sample pool.
struct IMediaSample : virtual IUnknown {
    static constexpr IID iid{0x5c58da99, 0xd710, 0x4249, {0xaa, 0xaa, 0xde, 0x68, 0xd4, 0xc3, 0x1f, 0x04}};
    virtual HRESULT GetPointer(uint8_t** buffer) = 0;
    virtual int32_t GetSize() = 0;
    // VFW_E_SAMPLE_TIME_NOT_SET when the sample carries no times.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    // NULL start clears the times.
    virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* end) = 0;
    virtual int32_t GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(int32_t length) = 0;
};

struct ALLOCATOR_PROPERTIES {
    int32_t cBuffers;
    int32_t cbBuffer;
    int32_t cbAlign;
    int32_t cbPrefix;
};

// A connection's sample pool.
struct IMemAllocator : virtual IUnknown {
    static constexpr IID iid{0x06df4955, 0xabbc, 0x4116, {0x94, 0x6f, 0x14, 0xb5, 0x01, 0xa8, 0x5c, 0x31}};
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // Waits for a free buffer; VFW_E_NOT_COMMITTED when the pool is (or becomes) decommitted.
    virtual HRESULT GetBuffer(IMediaSample** sample) = 0;
    // Called by a sample when its last reference goes.
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

struct IEnumMediaTypes : virtual IUnknown {
    static constexpr IID iid{0xc0a30101, 0xa1ca, 0x4234, {0xbf, 0xb3, 0x35, 0xe0, 0xe4, 0x08, 0xcf, 0x0c}};
    // Types come from CreateMediaType; the caller frees each with DeleteMediaType.
    // S_OK when count were fetched, S_FALSE when fewer.
    virtual HRESULT Next(uint32_t count, AM_MEDIA_TYPE** types, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
};

struct IEnumPins : virtual IUnknown {
    static constexpr IID iid{0x4c476775, 0xbb2f, 0x41f8, {0xb5, 0x3d, 0xb4, 0x48, 0xcc, 0xb0, 0x27, 0xc9}};
    virtual HRESULT Next(uint32_t count, IPin** pins, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
};

struct IEnumFilters : virtual IUnknown {
    static constexpr IID iid{0xcf20a75d, 0x1648, 0x453d, {0x83, 0x64, 0x93, 0x70, 0xd5, 0xe4, 0x4c, 0x99}};
    virtual HRESULT Next(uint32_t count, IBaseFilter** filters, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
};

struct PIN_INFO {
    IBaseFilter* pFilter; // with a reference for the caller
    PIN_DIRECTION dir;
    wchar_t achName[MAX_PIN_NAME];
};

struct IPin : virtual IUnknown {
    static constexpr IID iid{0x65603c2d, 0x47fe, 0x4693, {0xa5, 0x58, 0x94, 0xa9, 0xa8, 0xb3, 0x57, 0xdd}};
    // Output pins: connects to receivePin with type, or, when type is NULL or partly
    // GUID_NULL, with the first matching type that both sides accept.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) = 0;
    // Input pins: accepts or refuses a connection that connector proposes.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
    // Breaks this end of the connection; S_FALSE when not connected.
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // S_OK when the pin would accept type, S_FALSE otherwise.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

// The sample transport of an input pin.
struct IMemInputPin : virtual IUnknown {
    static constexpr IID iid{0xa9c6660c, 0x1420, 0x40b4, {0x99, 0xb5, 0xeb, 0xad, 0x3b, 0x9c, 0x93, 0xf6}};
    // The pool this connection should use (the pin makes one per connection).
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, bool readOnly) = 0;
    // E_NOTIMPL when the pin has no wishes.
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
    // S_OK: delivered; S_FALSE: the pin wants no more now (flushing); failure: stop.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
};

struct FILTER_INFO {
    wchar_t achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph; // with a reference for the caller; NULL outside a graph
};

// State and clock of a filter, or of a whole graph.
struct IMediaFilter : virtual IUnknown {
    static constexpr IID iid{0xe02224e7, 0x31ac, 0x430a, {0x8e, 0xdb, 0xc3, 0x4c, 0x5e, 0xe6, 0x87, 0xf8}};
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // start: the clock time at which stream time 0 is due.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(uint32_t msTimeout, FILTER_STATE* state) = 0;
    // NULL: no clock, samples go as fast as they come.
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

struct IBaseFilter : IMediaFilter {
    static constexpr IID iid{0xd6b68eaf, 0xccd4, 0x428e, {0xaf, 0x93, 0x28, 0x8f, 0x20, 0x28, 0x6b, 0x94}};
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    // The pins in their fixed order.
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // Called by a graph when it takes the filter in (with the name it knows it by) and
    // lets it go (NULL, NULL). The filter keeps no reference on the graph.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) = 0;
};

struct IFilterGraph : virtual IUnknown {
    static constexpr IID iid{0x35ea8884, 0x04a2, 0x4112, {0x86, 0x58, 0x33, 0x1a, 0x54, 0xe2, 0x06, 0xd1}};
    // VFW_S_DUPLICATE_NAME when the name was taken and a numbered one was given.
    virtual HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    // The filters in the order they were added.
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    virtual HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** filter) = 0;
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr IID iid{0x9a9e5ae0, 0x0a30, 0x4d20, {0xbe, 0x1c, 0x02, 0x1f, 0x76, 0x42, 0x55, 0xe1}};
    // Connects output to input directly, else through filters of the registry's
    // intermediate classes that the graph adds.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Connects output to a free input pin of a filter already in the graph.
    virtual HRESULT Render(IPin* output) = 0;
    // A filter of the first registered source class that loads fileName, added under
    // filterName (NULL: the class's name); the last class's failure when none does.
    virtual HRESULT AddSourceFilter(const wchar_t* fileName, const wchar_t* filterName, IBaseFilter** filter) = 0;
};

// A source filter that reads a named file.
struct IFileSourceFilter : virtual IUnknown {
    static constexpr IID iid{0x2f0e5bf6, 0x3a8e, 0x4a3c, {0x9e, 0x0c, 0x5a, 0x71, 0x14, 0x6d, 0x82, 0x11}};
    // type, when given, is a hint the filter may ignore.
    virtual HRESULT Load(const wchar_t* fileName, const AM_MEDIA_TYPE* type) = 0;
};

// How SetPositions reads a position: not at all, as it stands, relative to the
// current one, or (stop only) relative to the new current one. NoFlush asks a source
// to take the new segment without repositioning: the stream goes on from where it is.
constexpr uint32_t AM_SEEKING_NoPositioning = 0x0;
constexpr uint32_t AM_SEEKING_AbsolutePositioning = 0x1;
constexpr uint32_t AM_SEEKING_RelativePositioning = 0x2;
constexpr uint32_t AM_SEEKING_IncrementalPositioning = 0x3;
constexpr uint32_t AM_SEEKING_PositioningBitsMask = 0x3;
constexpr uint32_t AM_SEEKING_NoFlush = 0x20;

// Positions of a stream in 100-nanosecond units (media time).
struct IMediaSeeking : virtual IUnknown {
    static constexpr IID iid{0x7c3b2f1e, 0x51a4, 0x4c0b, {0x8d, 0x52, 0x0f, 0x6e, 0x3b, 0x9a, 0x47, 0x2d}};
    virtual HRESULT GetDuration(REFERENCE_TIME* duration) = 0;
    virtual HRESULT GetStopPosition(REFERENCE_TIME* stop) = 0;
    virtual HRESULT GetCurrentPosition(REFERENCE_TIME* current) = 0;
    // Either pointer may be NULL when its flags say NoPositioning.
    virtual HRESULT SetPositions(REFERENCE_TIME* current, uint32_t currentFlags, REFERENCE_TIME* stop,
                                 uint32_t stopFlags) = 0;
    virtual HRESULT GetPositions(REFERENCE_TIME* current, REFERENCE_TIME* stop) = 0;
    // Playback speed: 1 is real time; E_INVALIDARG for a rate that is not positive.
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double* rate) = 0;
};

// What a media file holds: its streams with their media types, lengths and rates.
struct IMediaDet : virtual IUnknown {
    static constexpr IID iid{0x65cb3a4e, 0x0d14, 0x4f0c, {0xa7, 0x2b, 0x96, 0x3e, 0x18, 0x5d, 0x0c, 0x77}};
    // Opens the file; a failure leaves the detector without a file.
    virtual HRESULT put_Filename(const wchar_t* fileName) = 0;
    virtual HRESULT get_OutputStreams(int32_t* count) = 0;
    virtual HRESULT get_CurrentStream(int32_t* stream) = 0;
    virtual HRESULT put_CurrentStream(int32_t stream) = 0;
    // The current stream's type; the caller frees its format block (FreeMediaType).
    virtual HRESULT get_StreamMediaType(AM_MEDIA_TYPE* type) = 0;
    // Seconds.
    virtual HRESULT get_StreamLength(double* length) = 0;
    // Mean frames per second of a video stream, 0 when unknown.
    virtual HRESULT get_FrameRate(double* rate) = 0;
};

struct IMediaControl : virtual IUnknown {
    static constexpr IID iid{0x0ec5692e, 0xaf8a, 0x4b51, {0x89, 0xa9, 0xfc, 0xa8, 0x84, 0xfd, 0x9e, 0x35}};
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Returns once every streaming thread of the graph has finished its last sample.
    virtual HRESULT Stop() = 0;
    virtual HRESULT StopWhenReady() = 0;
    virtual HRESULT GetState(int32_t msTimeout, FILTER_STATE* state) = 0;
};

// The graph's event queue, read by the application.
struct IMediaEvent : virtual IUnknown {
    static constexpr IID iid{0x985d0bd7, 0xc7b8, 0x402d, {0x87, 0x3c, 0x84, 0x67, 0xf9, 0x1e, 0x5f, 0x4c}};
    // Takes the oldest event, waiting up to msTimeout (negative: for ever); E_ABORT
    // when none came.
    virtual HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t msTimeout) = 0;
    // Waits for the stream to end (EC_COMPLETE, EC_ERRORABORT or EC_USERABORT), takes
    // that event and gives its code; E_ABORT after msTimeout, VFW_E_WRONG_STATE when the
    // graph is stopped and nothing ended.
    virtual HRESULT WaitForCompletion(int32_t msTimeout, int32_t* code) = 0;
    // EC_COMPLETE is queued once all renderers have finished; cancelling its default
    // handling queues each renderer's own.
    virtual HRESULT CancelDefaultHandling(int32_t code) = 0;
    virtual HRESULT RestoreDefaultHandling(int32_t code) = 0;
    virtual HRESULT FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;
};

// Where filters post their events.
struct IMediaEventSink : virtual IUnknown {
    static constexpr IID iid{0x3f06c9a6, 0x74b2, 0x465a, {0xb3, 0x36, 0x8d, 0x8c, 0x5c, 0xbb, 0x62, 0xa3}};
    virtual HRESULT Notify(int32_t code, intptr_t param1, intptr_t param2) = 0;
};

struct CAUUID {
    uint32_t cElems;
    GUID* pElems; // from CoTaskMemAlloc; the caller frees it
};

struct ISpecifyPropertyPages : virtual IUnknown {
    static constexpr IID iid{0x3529e573, 0x04af, 0x4e2b, {0x8a, 0xef, 0x8c, 0xce, 0x65, 0x03, 0x75, 0xd4}};
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

inline constexpr const IID& IID_IReferenceClock = IReferenceClock::iid;
inline constexpr const IID& IID_IMediaSample = IMediaSample::iid;
inline constexpr const IID& IID_IMemAllocator = IMemAllocator::iid;
inline constexpr const IID& IID_IEnumMediaTypes = IEnumMediaTypes::iid;
inline constexpr const IID& IID_IEnumPins = IEnumPins::iid;
inline constexpr const IID& IID_IEnumFilters = IEnumFilters::iid;
inline constexpr const IID& IID_IPin = IPin::iid;
inline constexpr const IID& IID_IMemInputPin = IMemInputPin::iid;
inline constexpr const IID& IID_IMediaFilter = IMediaFilter::iid;
inline constexpr const IID& IID_IBaseFilter = IBaseFilter::iid;
inline constexpr const IID& IID_IFilterGraph = IFilterGraph::iid;
inline constexpr const IID& IID_IGraphBuilder = IGraphBuilder::iid;
inline constexpr const IID& IID_IMediaControl = IMediaControl::iid;
inline constexpr const IID& IID_IMediaEvent = IMediaEvent::iid;
inline constexpr const IID& IID_IMediaEventSink = IMediaEventSink::iid;
inline constexpr const IID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::iid;
inline constexpr const IID& IID_IFileSourceFilter = IFileSourceFilter::iid;
inline constexpr const IID& IID_IMediaSeeking = IMediaSeeking::iid;
inline constexpr const IID& IID_IMediaDet = IMediaDet::iid;

// Classes the layer registers itself (registry.h).
constexpr CLSID CLSID_FilterGraph{0x5b255792, 0xc5d2, 0x48ab, {0x94, 0x41, 0x62, 0x93, 0x15, 0x2d, 0x77, 0x3c}};
constexpr CLSID CLSID_NullRenderer{0x0eaf5aa0, 0xde63, 0x48d9, {0x8b, 0x06, 0x55, 0x93, 0x76, 0xf0, 0x00, 0xa7}};
constexpr CLSID CLSID_SystemClock{0x92cc0233, 0xce47, 0x405a, {0xaa, 0xd9, 0x92, 0xf5, 0xe7, 0x24, 0x2d, 0x0b}};
// The media detector; registered by the library that reads media files.
constexpr CLSID CLSID_MediaDet{0x3c1e8a52, 0x6b0d, 0x4e7a, {0x9f, 0x13, 0x2a, 0x84, 0xc6, 0x5d, 0x71, 0x09}};

} // namespace media
