/*
 * Builds the demultiplexer stage between an HDV device's capture pin and the decoders. The output
 * pin is created from a fixed MPEG-2 video type and mapped to the video PID first; only then does
 * the filter join the graph and get connected to the device. Each step stops at the first failure
 * without undoing the earlier ones, so the graph may already contain the filter when an error
 * comes back.
 */
#include "modules/capture/HdvDemultiplexer.h"

#include "platform/media/ffmpeg/mpeg2_demultiplexer.h"
#include "platform/media/pin_helpers.h"

namespace capture {

using namespace media;

namespace {

constexpr int32_t hdvWidth = 1440;
constexpr int32_t hdvHeight = 1080;
// In units of 100 ns: 10,000,000 / 333667 gives about 29.97 frames per second.
constexpr REFERENCE_TIME hdvTimePerFrame = 333667;
constexpr uint32_t hdvBitRate = 4000000;
constexpr uint32_t sequenceHeaderBytes = 86;
constexpr uint32_t mainProfile = 2;
constexpr uint32_t high1440Level = 3;

} // namespace

CMediaType hdvVideoType()
{
    MPEG2VIDEOINFO info{};
    info.hdr.rcSource = {0, 0, hdvWidth, hdvHeight};
    info.hdr.rcTarget = {0, 0, hdvWidth, hdvHeight};
    info.hdr.dwBitRate = hdvBitRate;
    info.hdr.AvgTimePerFrame = hdvTimePerFrame;
    info.hdr.dwPictAspectRatioX = 4;
    info.hdr.dwPictAspectRatioY = 3;
    info.hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.hdr.bmiHeader.biWidth = hdvWidth;
    info.hdr.bmiHeader.biHeight = hdvHeight;
    info.cbSequenceHeader = sequenceHeaderBytes;
    info.dwProfile = mainProfile;
    info.dwLevel = high1440Level;
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    type.bFixedSizeSamples = true;
    type.bTemporalCompression = false;
    type.lSampleSize = 0;
    type.formattype = FORMAT_MPEG2Video;
    type.SetFormat(&info, sizeof info);
    return type;
}

int addHdvDemultiplexer(IGraphBuilder* graph, IPin* deviceCapturePin, ComPtr<IBaseFilter>* demultiplexer,
                        ComPtr<IPin>* video)
{
    HRESULT hr = CoCreateInstance(ffmpeg::CLSID_MPEG2Demultiplexer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(demultiplexer->put()));
    if (FAILED(hr)) return hr;
    ComPtr<ffmpeg::IMpeg2Demultiplexer> pins = demultiplexer->as<ffmpeg::IMpeg2Demultiplexer>();
    if (!pins) return E_NOINTERFACE;
    const CMediaType type = hdvVideoType();
    // A format block of another size means that SetFormat could not store the header, which is
    // reported as lack of memory before the type is used.
    if (type.cbFormat != sizeof(MPEG2VIDEOINFO)) return E_OUTOFMEMORY;
    hr = pins->CreateOutputPin(&type, L"video", video->put());
    if (FAILED(hr)) return hr;
    ComPtr<ffmpeg::IMPEG2PIDMap> map = video->as<ffmpeg::IMPEG2PIDMap>();
    if (!map) return E_NOINTERFACE;
    const uint32_t pid = hdvVideoPid;
    // The mapping asks for the elementary stream, so the pin delivers bare MPEG-2 video that
    // matches its declared type rather than transport packets.
    hr = map->MapPID(1, &pid, ffmpeg::MEDIA_ELEMENTARY_STREAM);
    if (FAILED(hr)) return hr;
    // Both ends of a connection must belong to the graph, so the filter is added before Connect.
    hr = graph->AddFilter(demultiplexer->get(), L"Demux");
    if (FAILED(hr)) return hr;
    ComPtr<IPin> input;
    // The first input pin found is taken.
    for (const ComPtr<IPin>& pin : pinsOf(demultiplexer->get()))
        if (directionOf(pin.get()) == PINDIR_INPUT) {
            input = pin;
            break;
        }
    if (!input) return -1;
    if (deviceCapturePin == nullptr) return VFW_E_NOT_FOUND;
    hr = graph->Connect(deviceCapturePin, input.get());
    // Any success code from Connect is reported as plain S_OK.
    return FAILED(hr) ? hr : S_OK;
}

} // namespace capture
