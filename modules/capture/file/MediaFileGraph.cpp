/*
 * Inspects a media file with a detector, then assembles a filter graph for it in the caller's
 * record. Control runs in one pass: detection fills in size, length and rate, the graph and its
 * interfaces are created, source and tap are added, connected and rendered, and a seeking
 * interface is looked up last. Later steps read record fields that earlier ones set, so the order
 * matters. Failures leave as thrown int codes, and interfaces held in locals are released as the
 * stack unwinds.
 */
#include "modules/capture/file/MediaFileGraph.h"

#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/pin_helpers.h"

#include <cstring>

using namespace media;

namespace capture {

namespace {

[[noreturn]] void raise(int code)
{
    throw code;
}

void raiseOnFailure(HRESULT hr, int code)
{
    if (FAILED(hr)) raise(code);
}

// Returns an empty pointer on failure instead of raising, so each caller tests the result and
// picks its own code.
template <class Interface>
ComPtr<Interface> createInstance(const CLSID& clsid)
{
    ComPtr<Interface> made;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Interface::iid,
                                  reinterpret_cast<void**>(made.put()));
    if (FAILED(hr)) made.reset();
    return made;
}

// The size in a video stream's format block, or false for a stream that is not video.
bool videoSizeOf(const AM_MEDIA_TYPE& type, int32_t* width, int32_t* height)
{
    const BITMAPINFOHEADER* header = nullptr;
    // An MPEG-1 format block begins with a VIDEOINFOHEADER, so both types are read the same way. A
    // block shorter than its header leaves header null and counts as not video.
    if ((type.formattype == FORMAT_VideoInfo || type.formattype == FORMAT_MPEGVideo) &&
        type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        header = &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    } else if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        header = &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    }
    // On false the outputs stay untouched. A top-down bitmap has a negative height, so a biHeight
    // of -480 is reported as 480.
    if (header == nullptr || type.pbFormat == nullptr) return false;
    *width = header->biWidth;
    *height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return true;
}

// Steps 1 to 4: the video stream's size, length and rate.
void detectVideoStream(const wchar_t* fileName, MediaFileRecord* record)
{
    ComPtr<IMediaDet> detector = createInstance<IMediaDet>(CLSID_MediaDet);
    if (!detector) raise(mediaFileNotReady);
    raiseOnFailure(detector->put_Filename(fileName), mediaFileRefused);
    int32_t streams = 0;
    raiseOnFailure(detector->get_OutputStreams(&streams), mediaFileNotReady);
    bool found = false;
    // Stopping at the first match leaves the detector on that stream, and the length and rate
    // queries below refer to the current stream. With audio at 0 and video at 1, the loop ends
    // with stream 1 selected.
    for (int32_t stream = 0; stream < streams && !found; ++stream) {
        raiseOnFailure(detector->put_CurrentStream(stream), mediaFileNotReady);
        CMediaType type;
        raiseOnFailure(detector->get_StreamMediaType(&type), mediaFileNotReady);
        found = videoSizeOf(type, &record->width, &record->height);
    }
    if (!found) raise(mediaFileCallFailed);
    // A frame that FramePlaneFormat cannot describe is refused, not cut.
    if (record->width <= 0 || record->height <= 0 || record->width > maxMediaFileWidth ||
        record->height > maxMediaFileHeight) {
        raise(mediaFileCallFailed);
    }
    raiseOnFailure(detector->get_StreamLength(&record->streamLength), mediaFileCallFailed);
    raiseOnFailure(detector->get_FrameRate(&record->frameRate), mediaFileCallFailed);
    // Written as a negation so that NaN, as well as zero or a negative rate, falls back to 25.
    if (!(record->frameRate > 0)) record->frameRate = 25;
}

// Step 6: the first source pin that connects to the tap; the tap's output rendered.
void connectThroughTap(MediaFileRecord* record)
{
    ComPtr<IBaseFilter> tap(record->transform.get());
    ComPtr<IPin> tapInput = pinsOf(tap.get()).at(0);
    ComPtr<IPin> tapOutput = pinsOf(tap.get()).at(1);
    for (const auto& pin : pinsOf(record->source.get())) {
        if (directionOf(pin.get()) != PINDIR_OUTPUT) continue;
        // A failed connection only rules out this pin, for example an audio output; the code is
        // raised once no pin is left.
        if (FAILED(record->graph->Connect(pin.get(), tapInput.get()))) continue;
        ComPtr<IBaseFilter> renderer = createInstance<IBaseFilter>(CLSID_NullRenderer);
        if (!renderer) raise(mediaFileNotReady);
        // The null renderer has to be in the graph before Render, which tries filters already
        // present before it looks for others, such as a video window.
        raiseOnFailure(record->graph->AddFilter(renderer.get(), L"NULL renderer"), mediaFileNotReady);
        raiseOnFailure(record->graph->Render(tapOutput.get()), mediaFileNotReady);
        return;
    }
    raise(mediaFileNotReady);
}

bool isSeekingPoint(const wchar_t* name)
{
    // The first letter is left out so that "Splitter" and "splitter" both match.
    return std::wcsstr(name, L"plitter") != nullptr || std::wcsstr(name, L"ecoder") != nullptr ||
           std::wcsstr(name, L"ecompressor") != nullptr;
}

// Step 7: seeking through the first splitter, decoder or decompressor.
void findSeeking(MediaFileRecord* record)
{
    ComPtr<IEnumFilters> filters;
    raiseOnFailure(record->graph->EnumFilters(filters.put()), mediaFileNotReady);
    for (;;) {
        ComPtr<IBaseFilter> filter;
        uint32_t fetched = 0;
        // Running out of filters also ends here, so a graph without a matching name raises.
        if (filters->Next(1, filter.put(), &fetched) != S_OK || fetched != 1) raise(mediaFileNotReady);
        FILTER_INFO info{};
        if (FAILED(filter->QueryFilterInfo(&info))) continue;
        // QueryFilterInfo hands out a counted reference to the graph, which must be released here
        // or the graph would never be freed.
        if (info.pGraph != nullptr) info.pGraph->Release();
        if (!isSeekingPoint(info.achName)) continue;
        for (const auto& pin : pinsOf(filter.get())) {
            if (directionOf(pin.get()) != PINDIR_OUTPUT) continue;
            record->seeking = ComPtr<IPin>(pin).as<IMediaSeeking>();
            if (record->seeking) return;
        }
        // The first filter with a matching name decides: if none of its output pins offers
        // seeking, later filters are not tried.
        raise(mediaFileNotReady);
    }
}

} // namespace

// Detection precedes graph creation, so a file without usable video raises before any graph
// exists. findSeeking must follow connectThroughTap, because connecting the pins is what brings
// splitters and decoders into the graph.
void buildMediaFileGraph(const wchar_t* fileName, MediaFileRecord* record)
{
    ffmpeg::registerFfmpegMediaClasses();
    detectVideoStream(fileName, record);

    ComPtr<IUnknown> graph = createInstance<IUnknown>(CLSID_FilterGraph);
    if (!graph) raise(mediaFileNotReady);
    record->graph = graph.as<IGraphBuilder>();
    record->control = graph.as<IMediaControl>();
    record->events = graph.as<IMediaEvent>();
    record->clockSettings = graph.as<IMediaFilter>();
    if (!record->graph || !record->control || !record->events || !record->clockSettings) raise(mediaFileNotReady);
    record->clock = createInstance<IReferenceClock>(CLSID_SystemClock);
    if (!record->clock) raise(mediaFileNotReady);
    record->fileName = fileName;
    raiseOnFailure(record->graph->AddSourceFilter(fileName, L"source", record->source.put()), mediaFileNotReady);

    ProxyTransform* transform = nullptr;
    raiseOnFailure(ProxyTransform::Create(videoFileCaptureProfile, L"RAWPTfilecapt", &transform), mediaFileNotReady);
    // The record owns the tap before AddFilter can raise, so a failure there releases it with the
    // record.
    record->transform = ComPtr<ProxyTransform>::adopt(transform);
    raiseOnFailure(record->graph->AddFilter(transform, L"Script processing"), mediaFileNotReady);
    connectThroughTap(record);
    findSeeking(record);
}

} // namespace capture
