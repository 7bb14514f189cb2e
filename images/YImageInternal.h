// The image object inside the image library: reaching the instance, addressing its
// pixels, and the creation steps that every function making an image ends in.
#pragma once

#include "core/YMemory.h"
#include "core/YObjectInternal.h"
#include "images/YImage.h"
#include "images/pixels/YPixelFormatInternal.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace y::images {

inline YImage* imageOf(HYObject handle) { return instanceOf<YImage>(handle); }

// Owners of what a function builds until it hands it out.
struct ObjectFree {
    void operator()(HYObject object) const { YObjectFree(object); }
};
using ImageHolder = std::unique_ptr<YObject, ObjectFree>;
using ObjectHolder = std::unique_ptr<YObject, ObjectFree>; // any other object

struct BlockFree {
    void operator()(void* block) const { YMemFree(block); }
};
using BlockHolder = std::unique_ptr<void, BlockFree>;

// Start of row y of a plane.
inline YByte* rowOf(const YImage& image, YUInt32 plane, YUInt32 y)
{
    return static_cast<YByte*>(image.planes[plane]) + size_t{y} * image.stride;
}

// A rectangle that lies inside the image; the sums are taken without wrap-around.
inline bool rectInside(const YImage& image, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height)
{
    return uint64_t{left} + width <= image.width && uint64_t{top} + height <= image.height;
}

// What the common creation steps build an image from. planes NULL: the image gets
// pixel memory of its own.
struct ImageDescription {
    YPixelFormat format = 0;
    const void* minValue = nullptr;
    const void* maxValue = nullptr;
    const void* palette = nullptr;
    YUInt32 paletteLength = 0;
    YUInt32 width = 0;
    YUInt32 height = 0;
    YUInt32 stride = 0;
    YSingle horzResolution = 0;
    YSingle vertResolution = 0;
    void* const* planes = nullptr;
    bool ownsPixels = true;
};

// A description of a new image with pixel memory of its own.
ImageDescription newImageDescription(YPixelFormat format, const void* minValue, const void* maxValue,
                                     const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                     YUInt32 stride, YSingle horzResolution, YSingle vertResolution);

// The pixels an image is made from, for its palette: the source's format, value blocks
// and palette (format 0 for none).
struct PaletteSource {
    YPixelFormat format = 0;
    const void* minValue = nullptr;
    const void* maxValue = nullptr;
    const void* palette = nullptr;
    YUInt32 paletteLength = 0;
};

inline PaletteSource paletteSourceOf(const YImage& image)
{
    return {image.pixelFormat, image.minValue, image.maxValue, image.palette, image.paletteLength};
}

// The common creation steps: checks of format, size, resolutions and pHImage, the
// stride, the instance of the type the format selects, value blocks, palette (derived
// from source when none is given) and pixel memory. On success the handle goes to
// *pHImage and *pPaletteGiven (when not NULL) says whether the palette was the given
// one. On failure everything built is freed and *pHImage is left as it was.
YResult createImage(const ImageDescription& description, const PaletteSource& source, HYObject* pHImage,
                    bool* pPaletteGiven = nullptr);

// The two halves of createImage: the checks that come before anything is built (format,
// size, resolutions, then the handle variable), and the building, which stores the new
// image in *pImage.
YResult checkImageCreation(const ImageDescription& description, const HYObject* pHImage);
YResult buildImage(const ImageDescription& description, const PaletteSource& source, HYObject* pImage,
                   bool* pPaletteGiven);

// The entry of a public function on an image: clears the calling thread's error record,
// then checks the image handle argument of that name against the type (NULL: YImage).
YResult beginImageCall(HYObject hImage, HYType expectedType = nullptr, const YWChar* name = L"hImage");

// x below the width, then y below the height (-12 with the coordinate's own message).
YResult checkPixelCoordinates(const YImage& image, YUInt32 x, YUInt32 y);

// The type that an image of the format is an instance of.
HYType imageTypeFor(YPixelFormat format);

// Field access to 1-, 2- and 4-bit pixels packed with the first pixel in the most
// significant bits.
inline YUInt32 readPackedPixel(const YByte* row, size_t x, YUInt32 bits)
{
    return (row[packedByteIndex(x, bits)] >> packedShift(x, bits)) & ((1u << bits) - 1);
}

// Replaces only the pixel's field; the other pixels of the byte keep their values.
inline void writePackedPixel(YByte* row, size_t x, YUInt32 bits, YUInt32 value)
{
    const YUInt32 shift = packedShift(x, bits);
    const YUInt32 mask = ((1u << bits) - 1) << shift;
    YByte& byte = row[packedByteIndex(x, bits)];
    byte = static_cast<YByte>((byte & ~mask) | ((value << shift) & mask));
}

} // namespace y::images
