// The quantised coefficients of every tile of a picture, which the JPEG converter keeps
// from frame to frame: tiles in raster order, each of 6 blocks (4 luminance blocks top
// left, top right, bottom left, bottom right, then blue and red chroma) of 64
// coefficients in natural order. A new store is zero-filled, so that a tile no frame
// has coded yet is mid-grey.
#pragma once

#include <cstdint>
#include <vector>

namespace mx {

class MxPEGCoefficientStore {
public:
    static constexpr int blocksPerTile = 6;
    using Block = std::int16_t[64];

    // True when the store holds exactly these tile counts.
    bool fits(std::int32_t tilesAcross, std::int32_t tilesDown) const
    {
        return tilesAcross == tilesAcross_ && tilesDown == tilesDown_;
    }
    // Replaces the store with a zero-filled one of these tile counts.
    void reallocate(std::int32_t tilesAcross, std::int32_t tilesDown)
    {
        tilesAcross_ = tilesAcross;
        tilesDown_ = tilesDown;
        coefficients_.assign(static_cast<std::size_t>(tilesAcross) * static_cast<std::size_t>(tilesDown) *
                                 blocksPerTile * 64,
                             0);
    }

    std::int32_t tilesAcross() const { return tilesAcross_; }
    std::int32_t tilesDown() const { return tilesDown_; }
    // The 6 blocks of the tile (raster index).
    Block* tile(std::int64_t index)
    {
        return reinterpret_cast<Block*>(coefficients_.data() + static_cast<std::size_t>(index) * blocksPerTile * 64);
    }
    const Block* tile(std::int64_t index) const
    {
        return reinterpret_cast<const Block*>(coefficients_.data() +
                                              static_cast<std::size_t>(index) * blocksPerTile * 64);
    }
    std::int64_t tileCount() const { return std::int64_t{tilesAcross_} * tilesDown_; }

private:
    std::int32_t tilesAcross_ = -1;
    std::int32_t tilesDown_ = -1;
    std::vector<std::int16_t> coefficients_;
};

} // namespace mx
