// The frame dumper: the scan decoder's tile receiver. It keeps the picture (the frame
// buffer it is built on) and writes every finished picture to its segmented stream
// receiver, as RGB rows from the top row down or as one planar YUV 4:2:0 block,
// followed by endSegment (width, height, width x 3). Audio is dropped.
#pragma once

#include "modules/mobotix/mxpeg/BufferedMxPEGDecoderBackEnd.h"
#include "modules/mobotix/mxpeg/ComponentIdentity.h"

#include <memory>

namespace mx {

class MxPEGRawFrameDumper : public BufferedMxPEGDecoderBackEnd,
                            public IdentifiedComponent,
                            public virtual IMxPEGRawFrameDumper {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<MxPEGRawFrameDumper>;

    MxPEGRawFrameDumper();
    ~MxPEGRawFrameDumper() override;

    // Takes ownership of the receiver; a previous one is deleted.
    void setSegmentedStreamReceiver(ISegmentedStreamReceiver* receiver) override;
    void setDumpSuppressed(bool suppressed) override { dumpSuppressed_ = suppressed; }
    void setYUVOutput(bool yuv) override { yuvOutput_ = yuv; }

    // The frame buffer's new picture and a YUV buffer for it; odd sizes get none
    // ("cannot allocate YUV buffer for odd image dimensions!!!", error state), which
    // only YUV output needs.
    void setResolution(std::int32_t width, std::int32_t height) override;
    void frameComplete() override;
    void tileDone() override {}
    std::int32_t framesReceived() override { return framesReceived_; }
    std::uint8_t* getAudioBuffer(const mxmAudioBlockInfo&) override { return nullptr; }
    void audioBlockComplete() override {}
    bool errorState() override { return errorState_; }
    void setErrorState() override;
    void dumpFrame() override;

private:
    void dumpRgb();
    void dumpYuv();

    ISegmentedStreamReceiver* receiver_ = nullptr;
    bool yuvOutput_ = false;
    bool dumpSuppressed_ = false;
    std::unique_ptr<std::uint8_t[]> yuvBuffer_;
    std::size_t yuvBytes_ = 0;
    std::int32_t framesReceived_ = 0;
    bool errorState_ = false;
};

} // namespace mx
