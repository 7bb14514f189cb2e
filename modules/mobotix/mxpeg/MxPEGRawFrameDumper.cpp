#include "modules/mobotix/mxpeg/MxPEGRawFrameDumper.h"

#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace mx {

namespace {

constexpr const char* dumperInterfaces[] = {
    "IMxPEGRawFrameDumper", "IMxPEGTileReceiver", "ISendsSegmentedStream", "IErrorState",
};

std::string sizeText(std::int32_t width, std::int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

const ComponentIdentity MxPEGRawFrameDumper::identity{"MxPEGRawFrameDumper", dumperInterfaces};

MxPEGRawFrameDumper::MxPEGRawFrameDumper() : IdentifiedComponent(identity) {}

MxPEGRawFrameDumper::~MxPEGRawFrameDumper()
{
    delete receiver_;
}

void MxPEGRawFrameDumper::setSegmentedStreamReceiver(ISegmentedStreamReceiver* receiver)
{
    if (receiver != receiver_) {
        delete receiver_;
        receiver_ = receiver;
    }
}

void MxPEGRawFrameDumper::setResolution(std::int32_t width, std::int32_t height)
{
    BufferedMxPEGDecoderBackEnd::setResolution(width, height);
    yuvBuffer_.reset();
    yuvBytes_ = 0;
    if (!hasPicture()) {
        return;
    }
    if (width % 2 != 0 || height % 2 != 0) {
        mxm::sendStatusMessage(this, mxm::statusWarning, "cannot allocate YUV buffer for odd image dimensions!!!");
        setErrorState();
        return;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    yuvBuffer_.reset(new (std::nothrow) std::uint8_t[pixels + 2 * pixels / 4]());
    if (yuvBuffer_ != nullptr) {
        yuvBytes_ = pixels + 2 * pixels / 4;
        mxm::sendStatusMessage(this, mxm::statusInformation, "resized YUV buffer to " + sizeText(width, height));
    }
}

void MxPEGRawFrameDumper::frameComplete()
{
    if (!dumpSuppressed_) {
        dumpFrame();
    }
    framesReceived_ = framesReceived_ == INT_MAX ? 0 : framesReceived_ + 1;
}

void MxPEGRawFrameDumper::setErrorState()
{
    errorState_ = true;
    if (receiver_ != nullptr) {
        receiver_->setErrorState();
    }
}

void MxPEGRawFrameDumper::dumpFrame()
{
    if (receiver_ == nullptr || !hasPicture() || (yuvOutput_ && yuvBuffer_ == nullptr)) {
        setErrorState();
        return;
    }
    if (yuvOutput_) {
        dumpYuv();
    } else {
        dumpRgb();
    }
    receiver_->endSegment(width(), height(), width() * 3);
}

void MxPEGRawFrameDumper::dumpRgb()
{
    const auto rowBytes = static_cast<std::size_t>(width()) * 3;
    for (std::int32_t y = 0; y < height(); ++y) {
        receiver_->receive(pictureRow(y), rowBytes);
    }
}

// Planar Y, then V, then U; each chroma sample is the sum of the quarters of its 2x2
// pixels' values.
void MxPEGRawFrameDumper::dumpYuv()
{
    const std::size_t w = static_cast<std::size_t>(width());
    const std::size_t pixels = w * static_cast<std::size_t>(height());
    std::uint8_t* yPlane = yuvBuffer_.get();
    std::uint8_t* vPlane = yPlane + pixels;
    std::uint8_t* uPlane = vPlane + pixels / 4;
    std::memset(vPlane, 0, 2 * (pixels / 4));
    for (std::int32_t y = 0; y < height(); ++y) {
        const std::uint8_t* rgb = pictureRow(y);
        for (std::size_t x = 0; x < w; ++x, rgb += 3) {
            const int r = rgb[0];
            const int g = rgb[1];
            const int b = rgb[2];
            const std::size_t chroma = static_cast<std::size_t>(y / 2) * (w / 2) + x / 2;
            yPlane[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
            uPlane[chroma] = static_cast<std::uint8_t>(uPlane[chroma] + (((512 * b - 339 * g - 173 * r) >> 10) + 128) / 4);
            vPlane[chroma] = static_cast<std::uint8_t>(vPlane[chroma] + (((512 * r - 429 * g - 83 * b) >> 10) + 128) / 4);
        }
    }
    receiver_->receive(yuvBuffer_.get(), yuvBytes_);
}

} // namespace mx
