// The MPEG-2 demultiplexer (CLSID_MPEG2Demultiplexer, a plain class): its input pin
// takes an MPEG-2 transport stream (major type Stream) as a capture device delivers it,
// and FFmpeg's MPEG-TS demuxer reads those bytes through an AVIO read callback on a
// thread of the filter's own. The output pins are the caller's: CreateOutputPin makes a
// pin that offers exactly the type given, and the pin's IMPEG2PIDMap maps the PIDs whose
// elementary-stream packets it passes on, one packet per sample, times in 100 ns from
// the first mapped packet's. An MPEG-2 video pin (FORMAT_MPEG2Video) feeds the FFmpeg
// video decoder directly.
//
// Output pins are made while the filter is stopped and live as long as the filter.
// The end of the input stream ends every output stream once the demuxer has read what
// came before it; a stream FFmpeg cannot read ends with EC_ERRORABORT.
#pragma once

#include "platform/media/interfaces.h"

#include <cstdint>

namespace media::ffmpeg {

constexpr CLSID CLSID_MPEG2Demultiplexer{0xafb6c280, 0x2c41, 0x11d3, {0x8a, 0x60, 0x00, 0x00, 0xf8, 0x1e, 0x0e, 0x4a}};

struct IMpeg2Demultiplexer : virtual IUnknown {
    static constexpr IID iid{0x436eee9c, 0x264f, 0x4242, {0x90, 0xe1, 0x4e, 0x33, 0x0c, 0x10, 0x75, 0x12}};
    // A new output pin named name offering *type, with a reference in *pin (NULL: none
    // handed out). VFW_E_NOT_STOPPED unless stopped; E_INVALIDARG for a name a pin of
    // the filter has already or a type that is not fully specified.
    virtual HRESULT CreateOutputPin(const AM_MEDIA_TYPE* type, const wchar_t* name, IPin** pin) = 0;
};

// What a mapped PID's packets become on the pin; this demultiplexer passes on
// elementary streams only.
enum MEDIA_SAMPLE_CONTENT : int32_t {
    MEDIA_TRANSPORT_PACKET = 0,
    MEDIA_ELEMENTARY_STREAM = 1,
    MEDIA_MPEG2_PSI = 2,
    MEDIA_TRANSPORT_PAYLOAD = 3,
};

struct IMPEG2PIDMap : virtual IUnknown {
    static constexpr IID iid{0xafb6c2a1, 0x2c41, 0x11d3, {0x8a, 0x60, 0x00, 0x00, 0xf8, 0x1e, 0x0e, 0x4a}};
    // Maps count PIDs (each below 0x2000) to this pin, taking them from any other pin
    // of the filter. E_INVALIDARG for no PIDs or a PID out of range, E_NOTIMPL for a
    // content other than elementary streams.
    virtual HRESULT MapPID(uint32_t count, const uint32_t* pids, MEDIA_SAMPLE_CONTENT content) = 0;
};

HRESULT createMpeg2Demultiplexer(IUnknown** object);

} // namespace media::ffmpeg
