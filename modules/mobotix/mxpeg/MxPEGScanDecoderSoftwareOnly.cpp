#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnly.h"

#include "modules/mobotix/mxpeg/mxmException.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <algorithm>
#include <cstring>

namespace mx {

namespace {

constexpr const char* decoderInterfaces[] = {
    "IMxPEGScanDecoder", "IUndecodedMxPEGFrameReceiver", "ISendsMxPEGTiles", "IErrorState",
};

constexpr int tileSide = 16;
constexpr int halfTileBlocks = 4;

std::uint8_t channel(std::int32_t value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The decoder's own colour equations (not JFIF's), in 10-bit fixed point.
void writePixel(std::uint8_t* rgb, std::int32_t y, std::int32_t u, std::int32_t v)
{
    const std::int32_t uc = u - 128;
    const std::int32_t vc = v - 128;
    rgb[0] = channel((1024 * y + 1167 * vc) >> 10);
    rgb[1] = channel((1024 * y - 403 * uc - 595 * vc) >> 10);
    rgb[2] = channel((1024 * y + 2081 * uc) >> 10);
}

} // namespace

const ComponentIdentity MxPEGScanDecoderSoftwareOnly::identity{"MxPEGScanDecoderSoftwareOnly", decoderInterfaces};

MxPEGScanDecoderSoftwareOnly::MxPEGScanDecoderSoftwareOnly() : IdentifiedComponent(identity) {}

MxPEGScanDecoderSoftwareOnly::~MxPEGScanDecoderSoftwareOnly()
{
    delete receiver_;
}

void MxPEGScanDecoderSoftwareOnly::setTileReceiver(IMxPEGTileReceiver* receiver)
{
    if (active_ || receiver_ != nullptr) {
        mxm::terminalFailure(this, "tile receiver is already set!");
    }
    receiver_ = receiver;
}

void MxPEGScanDecoderSoftwareOnly::activateIfNeeded()
{
    if (active_) {
        return;
    }
    if (receiver_ == nullptr) {
        mxm::terminalFailure(this, "no tile receiver set!");
    }
    active_ = true;
}

bool MxPEGScanDecoderSoftwareOnly::errorState()
{
    activateIfNeeded();
    return errorState_;
}

void MxPEGScanDecoderSoftwareOnly::setErrorState()
{
    activateIfNeeded();
    errorState_ = true;
    receiver_->setErrorState();
}

void MxPEGScanDecoderSoftwareOnly::receiveAudioBlock(const mxmAudioBlockInfo& info, const std::uint8_t* payload)
{
    if (receiver_ == nullptr) {
        return;
    }
    std::uint8_t* target = receiver_->getAudioBuffer(info);
    if (target != nullptr) {
        std::memcpy(target, payload, static_cast<std::size_t>(std::max(info.length, 0)));
        receiver_->audioBlockComplete();
    }
}

std::int32_t MxPEGScanDecoderSoftwareOnly::decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    activateIfNeeded();
    adoptResolution(frame);
    sendFrameInfo(frame);
    if (!preparePlan(frame) || frame.tilesAcross < 1 || frame.tilesDown < 1 ||
        !startScan(frame.scanStart, frame.scanBytes)) {
        setErrorState();
        return 0;
    }
    if (!decodeUnits(frame)) {
        setErrorState();
        return 0;
    }
    receiver_->frameComplete();
    return 0;
}

void MxPEGScanDecoderSoftwareOnly::adoptResolution(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (frame.width == lastWidth_ && frame.height == lastHeight_) {
        return;
    }
    lastWidth_ = frame.width;
    lastHeight_ = frame.height;
    receiver_->setResolution(frame.width, frame.height);
    halfTiles_.assign(static_cast<std::size_t>(std::max(frame.tilesAcross, 0)) * halfTileBlocks * 64, 0);
}

void MxPEGScanDecoderSoftwareOnly::sendFrameInfo(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    mxmFrameInfo info;
    info.stamp = frame.mxfStamp;
    info.number = frame.mxfNumber;
    info.reserved0 = -1;
    info.reserved1 = 0;
    info.reserved2 = 666;
    const bool sized = frame.width >= 1 && frame.height >= 1;
    info.width = sized ? frame.width : 640;
    info.height = sized ? frame.height : 480;
    receiver_->setFrameInfo(info);
}

bool MxPEGScanDecoderSoftwareOnly::decodeUnits(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    if (!tileMapUsable(frame)) {
        return false;
    }
    return frame.samplingMode == mxmSamplingY22U11V11 ? decodeModeZero(frame) : decodeModeOne(frame);
}

bool MxPEGScanDecoderSoftwareOnly::decodeUnit(Block* blocks)
{
    for (int i = 0; i < blocksPerUnit(); ++i) {
        if (!decodeBlock(i, blocks[i])) {
            return false;
        }
    }
    return true;
}

// Tiles in raster order; with a map only those whose bit is set, the rest keep their
// pixels.
bool MxPEGScanDecoderSoftwareOnly::decodeModeZero(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    const std::int64_t tiles = std::int64_t{frame.tilesAcross} * frame.tilesDown;
    for (std::int64_t tile = 0; tile < tiles; ++tile) {
        if (!tileIsCoded(frame, tile)) {
            continue;
        }
        if (!decodeUnit(blocks_)) {
            return false;
        }
        writeModeZeroTile(static_cast<int>(tile % frame.tilesAcross), static_cast<int>(tile / frame.tilesAcross));
        receiver_->tileDone();
    }
    return true;
}

// Units of 16x8 pixels: even unit rows hold the tiles' upper halves, odd rows their
// lower halves, after which the tile is written.
bool MxPEGScanDecoderSoftwareOnly::decodeModeOne(const mxmUndecodedMxPEGFrameDescriptor& frame)
{
    for (int unitRow = 0; unitRow < 2 * frame.tilesDown; ++unitRow) {
        for (int column = 0; column < frame.tilesAcross; ++column) {
            auto* upper = reinterpret_cast<Block*>(halfTiles_.data() +
                                                   static_cast<std::size_t>(column) * halfTileBlocks * 64);
            if (unitRow % 2 == 0) {
                if (!decodeUnit(upper)) {
                    return false;
                }
                continue;
            }
            if (!decodeUnit(blocks_)) {
                return false;
            }
            writeModeOneTile(column, unitRow / 2, upper);
            receiver_->tileDone();
        }
    }
    return true;
}

void MxPEGScanDecoderSoftwareOnly::writeModeZeroTile(int tileX, int tileY)
{
    std::uint8_t* pixels = nullptr;
    std::int32_t skip = 0;
    receiver_->getTileTarget(tileX, tileY, pixels, skip);
    for (int r = 0; r < tileSide; ++r, pixels += std::ptrdiff_t{skip} * 4) {
        std::uint8_t* rgb = pixels;
        for (int c = 0; c < tileSide; ++c, rgb += 3) {
            const int chroma = (r / 2) * 8 + c / 2;
            writePixel(rgb, blocks_[2 * (r / 8) + c / 8][(r % 8) * 8 + c % 8], blocks_[4][chroma], blocks_[5][chroma]);
        }
        pixels += 48;
    }
}

void MxPEGScanDecoderSoftwareOnly::writeModeOneTile(int tileX, int tileY, const Block* upper)
{
    std::uint8_t* pixels = nullptr;
    std::int32_t skip = 0;
    receiver_->getTileTarget(tileX, tileY, pixels, skip);
    for (int r = 0; r < tileSide; ++r, pixels += std::ptrdiff_t{skip} * 4) {
        const Block* half = r < 8 ? upper : blocks_;
        std::uint8_t* rgb = pixels;
        for (int c = 0; c < tileSide; ++c, rgb += 3) {
            const int chroma = (r % 8) * 8 + c / 2;
            writePixel(rgb, half[c / 8][(r % 8) * 8 + c % 8], half[2][chroma], half[3][chroma]);
        }
        pixels += 48;
    }
}

} // namespace mx
