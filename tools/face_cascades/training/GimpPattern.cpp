/*
 * Turns the bytes of a pattern file into a grey picture and repeats such a picture over a larger
 * area. readGimpPattern loads the whole file and hands it to parseGimpPattern, which checks every
 * header field before it allocates or reads a pixel, then converts pixel by pixel: colour to grey
 * first, alpha over white second. tiled works on the result and relies on the non-zero sides that
 * parsing enforces.
 */
#include "tools/face_cascades/training/GimpPattern.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace facecascades {

namespace {

constexpr size_t fixedHeaderBytes = 24; // five sizes and the magic; the name follows
constexpr uint32_t largestSide = 8192;

// Reads four bytes from at, which the caller must have checked to exist. Each byte is widened
// before its shift, since a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
}

// OpenCV's fixed-point grey weights, so that a pattern reads as a picture of it would.
uint8_t grayOf(uint8_t r, uint8_t g, uint8_t b)
{
    // The weights sum to 16384, which is 2^14, so white stays exactly 255; 8192 is half of that
    // and rounds to nearest.
    return static_cast<uint8_t>((r * 4899u + g * 9617u + b * 1868u + 8192u) >> 14);
}

uint8_t overWhite(uint8_t value, uint8_t alpha)
{
    // Adding 127 rounds the division to nearest: value 100 at alpha 128 gives (12800 + 32385 +
    // 127) / 255 = 177. Alpha 0 gives 255 and alpha 255 the value itself.
    return static_cast<uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

} // namespace

GrayImage parseGimpPattern(const std::vector<uint8_t>& bytes, const std::string& name)
{
    auto fail = [&](const std::string& why) { throw std::runtime_error(name + ": " + why); };
    // Has to come first: the reads below index up to byte 23 without a check of their own.
    if (bytes.size() < fixedHeaderBytes) fail("shorter than a pattern header");
    const uint32_t headerBytes = bigEndian32(bytes, 0), version = bigEndian32(bytes, 4);
    const uint32_t width = bigEndian32(bytes, 8), height = bigEndian32(bytes, 12), depth = bigEndian32(bytes, 16);
    if (bytes[20] != 'G' || bytes[21] != 'P' || bytes[22] != 'A' || bytes[23] != 'T') fail("not a GIMP pattern");
    if (version != 1) fail("pattern version " + std::to_string(version) + ", not 1");
    if (headerBytes < fixedHeaderBytes) fail("a header shorter than its fields");
    if (width == 0 || height == 0 || width > largestSide || height > largestSide)
        fail("a size of " + std::to_string(width) + " x " + std::to_string(height));
    if (depth < 1 || depth > 4) fail(std::to_string(depth) + " bytes per pixel");
    const size_t pixelCount = static_cast<size_t>(width) * height;
    // The header size is compared first so that the subtraction cannot wrap. Whole pixels are
    // counted by division, which needs the depth check above; bytes after the last pixel are
    // ignored.
    if (bytes.size() < headerBytes || (bytes.size() - headerBytes) / depth < pixelCount) fail("pixels cut short");

    GrayImage image{static_cast<int>(width), static_cast<int>(height), std::vector<uint8_t>(pixelCount)};
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* p = bytes.data() + headerBytes + i * depth;
        const bool colour = depth >= 3, alpha = depth == 2 || depth == 4;
        const uint8_t value = colour ? grayOf(p[0], p[1], p[2]) : p[0];
        image.pixels[i] = alpha ? overWhite(value, p[depth - 1]) : value;
    }
    return image;
}

GrayImage readGimpPattern(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("cannot read " + path);
    return parseGimpPattern(bytes, path);
}

GrayImage tiled(const GrayImage& tile, int width, int height)
{
    GrayImage picture{width, height, {}};
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The remainder restarts the tile at its edge: with a tile 3 wide, column 7 reads tile column
    // 1. Copies at the right and bottom are cut where the picture ends.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels.push_back(tile.at(x % tile.width, y % tile.height));
    return picture;
}

} // namespace facecascades
