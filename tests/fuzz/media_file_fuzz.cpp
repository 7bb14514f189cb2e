// Media files from outside bytes: the bytes become a file (an anonymous memory file,
// opened by its /proc path) that the media detector describes stream by stream, and
// that the file graph (source, decoder, converter, the sample-tapping filter and a null
// renderer) plays unpaced for at most 32 frames, once from the start and once after a
// seek into the middle.
#include "modules/capture/ProxyTransform.h"
#include "platform/media/com_ptr.h"
#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/pin_helpers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

using namespace media;

namespace {

constexpr int maxFrames = 32;

std::atomic<int> framesSeen{0};

void countFrame(const SampleRef* sample, intptr_t)
{
    // Every byte of the frame is read, so a short buffer shows.
    const BITMAPINFOHEADER& header = sample->format->bmiHeader;
    volatile uint8_t sum = 0;
    for (int64_t i = 0; i < bitmapImageSize(header); ++i) sum = static_cast<uint8_t>(sum + sample->pixels[i]);
    ++framesSeen;
}

template <class Interface>
ComPtr<Interface> create(const CLSID& clsid)
{
    ComPtr<Interface> made;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Interface::iid, reinterpret_cast<void**>(made.put()));
    return made;
}

void describe(const std::wstring& name)
{
    ComPtr<IMediaDet> detector = create<IMediaDet>(CLSID_MediaDet);
    if (!detector || FAILED(detector->put_Filename(name.c_str()))) return;
    int32_t streams = 0;
    detector->get_OutputStreams(&streams);
    for (int32_t i = 0; i < streams; ++i) {
        detector->put_CurrentStream(i);
        CMediaType type;
        detector->get_StreamMediaType(&type);
        double value = 0;
        detector->get_StreamLength(&value);
        detector->get_FrameRate(&value);
    }
}

// Runs the graph until it completes or has delivered maxFrames frames.
void play(IMediaControl* control, IMediaEvent* events)
{
    framesSeen = 0;
    if (FAILED(control->Run())) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int32_t code = 0;
    while (framesSeen < maxFrames && std::chrono::steady_clock::now() < deadline) {
        if (events->WaitForCompletion(5, &code) != E_ABORT) break;
    }
    control->Stop();
}

void playGraph(const std::wstring& name)
{
    ComPtr<IGraphBuilder> graph = create<IGraphBuilder>(CLSID_FilterGraph);
    ComPtr<IBaseFilter> source;
    if (!graph || FAILED(graph->AddSourceFilter(name.c_str(), L"source", source.put()))) return;
    graph.as<IMediaFilter>()->SetSyncSource(nullptr);
    ProxyTransform* made = nullptr;
    if (FAILED(ProxyTransform::Create(videoFileCaptureProfile, L"RAWPTfilecapt", &made))) return;
    ComPtr<ProxyTransform> tap = ComPtr<ProxyTransform>::adopt(made);
    graph->AddFilter(tap.get(), L"Script processing");
    ComPtr<IBaseFilter> renderer = create<IBaseFilter>(CLSID_NullRenderer);
    graph->AddFilter(renderer.get(), L"NULL renderer");
    auto tapPins = pinsOf(tap.get());
    bool connected = false;
    for (const auto& pin : pinsOf(source.get())) {
        if (SUCCEEDED(graph->Connect(pin.get(), tapPins[0].get()))) {
            connected = true;
            break;
        }
    }
    if (!connected || FAILED(graph->Render(tapPins[1].get()))) return;
    tap->SetCallback(countFrame, nullptr, 0);
    ComPtr<IMediaControl> control = graph.as<IMediaControl>();
    ComPtr<IMediaEvent> events = graph.as<IMediaEvent>();
    play(control.get(), events.get());
    // Seek through the decoder's output, the way the file grabber does.
    ComPtr<IBaseFilter> decoder;
    if (SUCCEEDED(graph->FindFilterByName(L"Video Decoder", decoder.put()))) {
        ComPtr<IMediaSeeking> seeking = pinsOf(decoder.get()).at(1).as<IMediaSeeking>();
        REFERENCE_TIME duration = 0;
        if (seeking && SUCCEEDED(seeking->GetDuration(&duration))) {
            REFERENCE_TIME middle = duration / 2, span = 3333;
            seeking->SetPositions(&middle, AM_SEEKING_AbsolutePositioning, &span, AM_SEEKING_IncrementalPositioning);
            play(control.get(), events.get());
        }
    }
    tap->SetCallback(nullptr, nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ffmpeg::registerFfmpegMediaClasses();
    int fd = ::memfd_create("media-file", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        std::wstring name(path.begin(), path.end());
        describe(name);
        playGraph(name);
    }
    ::close(fd);
    return 0;
}
