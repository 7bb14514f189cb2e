// The decoder's picture: 8-bit RGB addressed by 16x16 tiles, kept between frames so
// that a frame coding only some tiles updates the previous picture. Rows are stored
// bottom-up (the first stored row is the lowest row of the tile-padded picture). The
// picture is zero-filled when allocated, so tiles no frame has written are black.
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mx {

class BufferedMxPEGDecoderBackEnd : public mxmObject, public virtual IMxPEGTileReceiver {
public:
    static constexpr int tileSize = 16;
    static constexpr int tileBytes = tileSize * tileSize * 3;

    BufferedMxPEGDecoderBackEnd() = default;
    BufferedMxPEGDecoderBackEnd(const BufferedMxPEGDecoderBackEnd&) = delete;
    BufferedMxPEGDecoderBackEnd& operator=(const BufferedMxPEGDecoderBackEnd&) = delete;

    void setFrameInfo(const mxmFrameInfo& info) override { frameInfo_ = info; }
    // A new (black) picture for the size; no picture for a size below 1 or one that
    // cannot be allocated.
    void setResolution(std::int32_t width, std::int32_t height) override;
    // The tile's top-left pixel in the picture; the scratch tile (skip 0) without a
    // picture or for a tile outside it.
    void getTileTarget(std::int32_t tileX, std::int32_t tileY, std::uint8_t*& pixels, std::int32_t& skip) override;

    const mxmFrameInfo& frameInfo() const { return frameInfo_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool hasPicture() const { return picture_ != nullptr; }
    // Row y of the picture, counted from its top row; width x 3 bytes are the picture's.
    const std::uint8_t* pictureRow(std::int32_t y) const;

private:
    std::size_t rowBytes() const { return static_cast<std::size_t>(tilesAcross_) * tileSize * 3; }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t tilesAcross_ = 0;
    std::int32_t tilesDown_ = 0;
    std::unique_ptr<std::uint8_t[]> picture_;
    std::uint8_t scratchTile_[tileBytes] = {};
    mxmFrameInfo frameInfo_;
};

} // namespace mx
