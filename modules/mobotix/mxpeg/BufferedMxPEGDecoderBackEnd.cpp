/*
 * Keeps the decoded picture in one buffer padded to whole tiles and turns tile and row positions
 * into addresses in it. setResolution must run first, since until then tiles go to the scratch
 * tile.
 */
#include "modules/mobotix/mxpeg/BufferedMxPEGDecoderBackEnd.h"

#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <new>
#include <string>

namespace mx {

namespace {

std::int32_t tilesFor(std::int32_t pixels)
{
    // Rounds up: 1080 pixels give (1080 + 15) / 16 = 68 tiles, so 1088 rows are stored.
    return pixels < 1 ? 0 : (pixels + BufferedMxPEGDecoderBackEnd::tileSize - 1) / BufferedMxPEGDecoderBackEnd::tileSize;
}

} // namespace

void BufferedMxPEGDecoderBackEnd::setResolution(std::int32_t width, std::int32_t height)
{
    picture_.reset();
    width_ = width;
    height_ = height;
    tilesAcross_ = tilesFor(width);
    tilesDown_ = tilesFor(height);
    if (tilesAcross_ > 0 && tilesDown_ > 0) {
        const std::size_t bytes = static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tilesDown_) * tileBytes;
        picture_.reset(new (std::nothrow) std::uint8_t[bytes]());
    }
    mxm::sendStatusMessage(this, mxm::statusInformation,
                           "switched video resolution to " + std::to_string(width) + "x" + std::to_string(height));
}

void BufferedMxPEGDecoderBackEnd::getTileTarget(std::int32_t tileX, std::int32_t tileY, std::uint8_t*& pixels,
                                                std::int32_t& skip)
{
    if (!hasPicture() || tileX < 0 || tileY < 0 || tileX >= tilesAcross_ || tileY >= tilesDown_) {
        pixels = scratchTile_;
        skip = 0;
        return;
    }
    // The tile's top row is stored row (tilesDown - tileY) x 16 - 1; each next row down
    // lies one stored row lower.
    const std::size_t storedRow = static_cast<std::size_t>(tilesDown_ - tileY) * tileSize - 1;
    pixels = picture_.get() + storedRow * rowBytes() + static_cast<std::size_t>(tileX) * tileSize * 3;
    // A tile row is 48 bytes, so from its end the next row down starts rowBytes + 48 bytes back.
    // In 4-byte units, 40 tiles across give -41 x 12 = -492, or -1968 bytes.
    skip = -(tilesAcross_ + 1) * 12;
}

// Needs a picture and a row inside it, as neither is checked. At height 1080, row 0 is stored row
// 1087.
const std::uint8_t* BufferedMxPEGDecoderBackEnd::pictureRow(std::int32_t y) const
{
    const std::size_t storedRow = static_cast<std::size_t>(tilesDown_) * tileSize - 1 - static_cast<std::size_t>(y);
    return picture_.get() + storedRow * rowBytes();
}

} // namespace mx
