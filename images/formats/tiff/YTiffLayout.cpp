// From a parsed directory to an image description: the structure checks (strips or
// tiles and their counts), the image checks (what this reader decodes), the pixel
// format, the value blocks, the palette and the resolutions.
#include "core/YCheck.h"
#include "images/formats/tiff/YTiffInternal.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <cstring>

namespace y::images::tiff {
namespace {

// The checks below end in one of two errors: this one for a directory that contradicts itself or
// lacks something, notSupported() for one that may be valid but is not decoded here.
YResult formatError() { return raise(Y_ERROR_FORMAT); }
YResult notSupported() { return raise(Y_ERROR_NOT_SUPPORTED); }

constexpr YInt32 compressionNone = 1;
constexpr YInt32 compressionLzw = 5;
constexpr YInt32 compressionPackBits = 32773;

constexpr YInt32 photometricWhiteIsZero = 0;
constexpr YInt32 photometricRgb = 2;
constexpr YInt32 photometricPalette = 3;

constexpr YInt32 formatUnsigned = 1;
constexpr YInt32 formatSigned = 2;
constexpr YInt32 formatFloat = 3;

// The widest channel count a pixel format holds.
constexpr size_t maxChannels = 15;

// Number of units needed to cover the extent, rounded up: 100 rows in strips of 30 give (100 + 29)
// / 30 = 4. A unit larger than the extent, such as the default rows per strip of 0xFFFFFFFF, gives
// 1.
uint64_t unitsAlong(uint64_t extent, uint64_t unit) { return unit > extent ? 1 : (extent + unit - 1) / unit; }

YResult checkUnitCount(const Directory& d, uint64_t across, uint64_t down)
{
    uint64_t count = across * down;
    // With separate planes each sample has its own full set of strips or tiles: 4 strips and 3
    // samples need 12 offsets.
    if (d.planarConfiguration == 2) count *= d.samples.size();
    return count == d.offsets.size() ? Y_OK : formatError();
}

// Exponent of the smallest power of two that is not below the value: 1 gives 0, 8 gives 3 and 64
// gives 6. The pixel format stores bit sizes this way.
YUInt32 log2Of(YUInt32 value)
{
    YUInt32 log2 = 0;
    while ((1u << log2) < value) ++log2;
    return log2;
}

// Channel type and bits a field type gives palette entries or value blocks; false for a
// type that gives none.
struct ChannelKind {
    YUInt32 type = 0;
    YUInt32 bits = 0;
};

// Types without a plain numeric channel, such as text (2) and rationals (5 and 10), return false
// and leave *pKind unchanged.
bool channelKindOf(YInt32 fieldType, ChannelKind* pKind)
{
    switch (fieldType) {
    case 1: *pKind = {channelUnsigned, 8}; return true;
    case 3: *pKind = {channelUnsigned, 16}; return true;
    case 4: *pKind = {channelUnsigned, 32}; return true;
    case 6: *pKind = {channelSigned, 8}; return true;
    case 8: *pKind = {channelSigned, 16}; return true;
    case 9: *pKind = {channelSigned, 32}; return true;
    case 11: *pKind = {channelFloat, 32}; return true;
    case 12: *pKind = {channelFloat, 64}; return true;
    default: return false;
    }
}

// The sample checks shared by every photometric interpretation.
YResult checkSamples(const Directory& d)
{
    const YTiffSample& first = d.samples[0];
    const YInt32 bits = first.bitsPerSample;
    const bool packedBits = bits == 1 || bits == 2 || bits == 4;
    const bool wholeBytes = bits == 8 || bits == 16 || bits == 32 || bits == 64;
    // Samples smaller than a byte are accepted only when the pixel has a single one: one sample of
    // 4 bits passes, three of 4 bits do not.
    if (!(packedBits && d.samples.size() == 1) && !wholeBytes) return notSupported();
    const YInt32 format = first.sampleFormat;
    const bool formatOk = format == formatUnsigned || (format == formatSigned && bits >= 8) ||
                          (format == formatFloat && (bits == 32 || bits == 64));
    if (!formatOk) return notSupported();
    // Every sample, an extra one included, must match the first. The later steps rely on this when
    // they look at samples[0] alone.
    for (const YTiffSample& s : d.samples) {
        if (s.bitsPerSample != bits || s.sampleFormat != format) return notSupported();
    }
    if (d.samples.size() > maxChannels) return notSupported();
    return Y_OK;
}

// The alpha kind the extra sample gives (0 without one); -6 for other extra samples.
YResult alphaOfExtraSamples(const Directory& d, YUInt32* pAlpha)
{
    *pAlpha = alphaNone;
    if (d.extraSampleCount == 0) return Y_OK;
    // The extra sample is taken to be the last one, and at least one colour sample must come
    // before it.
    if (d.extraSampleCount != 1 || d.samples.size() < 2) return notSupported();
    const YInt32 type = d.samples.back().extraSampleType;
    if (type == 1) *pAlpha = alphaPremultiplied;
    else if (type == 2) *pAlpha = alphaStraight;
    else return notSupported();
    return Y_OK;
}

// Colour samples of a grayscale or RGB page: the count itself, or one more than it
// without ExtraSamples, that one taken as premultiplied alpha.
YResult checkColourSamples(const Directory& d, size_t colourSamples, YUInt32* pAlpha)
{
    const size_t count = d.samples.size();
    // For RGB, 3 samples with no extra or 4 with one declared extra pass here and keep the alpha
    // that alphaOfExtraSamples found. 4 samples with none declared fall to the next test, and 5
    // are an error.
    if (count == colourSamples + (d.extraSampleCount == 1 ? 1 : 0) && d.extraSampleCount <= 1) return Y_OK;
    if (d.extraSampleCount == 0 && count == colourSamples + 1) {
        *pAlpha = alphaPremultiplied;
        return Y_OK;
    }
    return formatError();
}

// Horizontal differencing (2) is accepted for integer samples of at least 8 bits, the
// floating-point predictor (3) for float samples only. The test uses the stored samples, so on a
// palette page it concerns the indices and not the colours.
YResult checkPredictor(const Directory& d)
{
    const YTiffSample& s = d.samples[0];
    switch (d.predictor) {
    case 1: return Y_OK;
    case 2: return s.bitsPerSample >= 8 && s.sampleFormat != formatFloat ? Y_OK : notSupported();
    case 3: return s.sampleFormat == formatFloat ? Y_OK : notSupported();
    default: return notSupported();
    }
}

YResult checkCoding(const Directory& d)
{
    const bool knownCompression =
        d.compression == compressionNone || d.compression == compressionLzw || d.compression == compressionPackBits;
    // Only orientation 1, with the first row at the top and the first column at the left, is
    // accepted; nothing here turns or mirrors an image.
    if (!knownCompression || d.orientation != 1) return notSupported();
    if (d.fillOrder != 1 && d.fillOrder != 2) return notSupported();
    if (d.planarConfiguration != 1 && d.planarConfiguration != 2) return notSupported();
    return Y_OK;
}

// The palette page's colour map: entries i = (red i, green i, blue i) in the map's
// value size; the channel kind it gives.
YResult buildPalette(const Directory& d, ChannelKind* pKind, PageImage* pImage)
{
    const YInt32 bits = d.samples[0].bitsPerSample;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return notSupported();
    // One entry for each possible index: 4 bits give 16 entries, so the colour map must hold
    // exactly 48 values.
    const YUInt32 entries = 1u << bits;
    if (d.colorMap.count < 0 || static_cast<uint64_t>(d.colorMap.count) != 3ull * entries) return formatError();
    if (!channelKindOf(d.colorMap.type, pKind)) return notSupported();
    const size_t valueSize = pKind->bits / 8;
    pImage->palette.resize(3 * entries * valueSize);
    for (YUInt32 i = 0; i < entries; ++i) {
        for (YUInt32 c = 0; c < 3; ++c) {
            // The map stores all reds, then all greens, then all blues, while the palette keeps
            // the three values of an entry together. With 16 entries of 16-bit values, the green
            // of entry 2 moves from value 1 * 16 + 2 = 18 (byte 36) to value 2 * 3 + 1 = 7 (byte
            // 14).
            std::memcpy(&pImage->palette[(i * 3 + c) * valueSize], &d.colorMap.bytes[(c * entries + i) * valueSize],
                        valueSize);
        }
    }
    pImage->paletteLength = entries;
    return Y_OK;
}

// Combines the checks with the choice of format. checkSamples has to run before the branches,
// since they read the first sample on behalf of all, and alphaOfExtraSamples before
// checkColourSamples, which may replace the alpha it found.
YResult pixelFormatOf(const Directory& d, YInt32 flags, PageImage* pImage)
{
    Y_RETURN_IF_FAILED(checkCoding(d));
    Y_RETURN_IF_FAILED(checkSamples(d));
    YUInt32 alpha = alphaNone;
    Y_RETURN_IF_FAILED(alphaOfExtraSamples(d, &alpha));
    const YTiffSample& sample = d.samples[0];
    YUInt32 colourSpace = colourSpaceNone;
    YUInt32 channels = static_cast<YUInt32>(d.samples.size());
    // Sample formats 1, 2 and 3 become channel types 0, 1 and 2, so the channel type constants
    // must keep that order.
    ChannelKind kind{static_cast<YUInt32>(sample.sampleFormat - 1), static_cast<YUInt32>(sample.bitsPerSample)};
    YUInt32 indexCode = 0;
    // Interpretations above palette are let through only when the caller passes
    // ytlfOtherPhotometric and there are no extra samples. Their colour space stays none, and the
    // channels are the raw samples.
    if (d.photometric > photometricPalette) {
        if ((flags & ytlfOtherPhotometric) == 0 || d.extraSampleCount != 0) return notSupported();
    } else if (d.photometric == photometricRgb) {
        colourSpace = colourSpaceRgb;
        Y_RETURN_IF_FAILED(checkColourSamples(d, 3, &alpha));
    } else if (d.photometric == photometricPalette) {
        if (d.samples.size() != 1 || sample.sampleFormat != formatUnsigned) return formatError();
        colourSpace = colourSpaceRgb;
        channels = 3;
        // Index sizes of 1, 2, 4 and 8 bits get the codes 1, 2, 3 and 4, which leaves 0 to mean
        // that the pixels are not palette indices.
        indexCode = log2Of(static_cast<YUInt32>(sample.bitsPerSample)) + 1;
        // Overwrites kind with that of the colour map: on a palette page the format's channels
        // describe the colours, and only indexCode tells the size of the stored pixels.
        Y_RETURN_IF_FAILED(buildPalette(d, &kind, pImage));
    } else {
        colourSpace = colourSpaceGray;
        Y_RETURN_IF_FAILED(checkColourSamples(d, 1, &alpha));
    }
    Y_RETURN_IF_FAILED(checkPredictor(d));
    // With a single sample, separate planes and interleaved samples are the same layout, so the
    // flag is left out.
    const bool planar = d.planarConfiguration == 2 && d.samples.size() > 1;
    // Packs the fields at fixed bit positions. For interleaved 8-bit RGB the channel count 3 goes
    // to bit 12 and log2Of(8) = 3 to bit 20.
    pImage->format = colourSpace | alpha << 8 | channels << 12 | kind.type << 16 | log2Of(kind.bits) << 20 |
                     indexCode << 24 | (planar ? planarFlag : 0);
    return Y_OK;
}

// SMinSampleValue and SMaxSampleValue: one value a channel, of the channel's own type.
YResult checkValueTag(const TagValue& value, YPixelFormat format)
{
    if (value.count != static_cast<YInt32>(channelCountOf(format)) || !value.hasValues) return formatError();
    ChannelKind kind;
    if (!channelKindOf(value.type, &kind) || kind.type != channelTypeOf(format)) return formatError();
    const YUInt32 bits = bitsPerChannelOf(format);
    // Byte values are also accepted for channels of 1, 2 or 4 bits, for which no field type of
    // their own size exists.
    const bool fits = kind.bits == bits || (value.type == 1 && bits < 8);
    return fits ? Y_OK : formatError();
}

YResult valueBlocksOf(const Directory& d, PageImage* pImage)
{
    const TagValue& minTag = d.minSampleValue;
    const TagValue& maxTag = d.maxSampleValue;
    // Absence is recognised by the TagValue defaults, type 7 with count 0. A tag that differs in
    // either counts as present and must pass checkValueTag.
    const bool hasMin = minTag.count != 0 || minTag.type != 7, hasMax = maxTag.count != 0 || maxTag.type != 7;
    if (hasMin && hasMax && (minTag.type != maxTag.type || minTag.count != maxTag.count)) return formatError();
    const YPixelFormat format = pImage->format;
    // The size follows from the pixel format, so pixelFormatOf must have filled pImage->format
    // before this runs.
    const size_t size = valueSizeOf(format);
    pImage->minValue.assign(size, 0);
    pImage->maxValue.assign(size, 0);
    if (hasMin) {
        Y_RETURN_IF_FAILED(checkValueTag(minTag, format));
        std::memcpy(pImage->minValue.data(), minTag.bytes.data(), size);
    } else {
        writeDefaultValue(format, ValueBound::minimum, pImage->minValue.data());
    }
    if (hasMax) {
        Y_RETURN_IF_FAILED(checkValueTag(maxTag, format));
        std::memcpy(pImage->maxValue.data(), maxTag.bytes.data(), size);
    } else {
        writeDefaultValue(format, ValueBound::maximum, pImage->maxValue.data());
    }
    // White is zero: the stored value standing for black is the largest.
    if (d.photometric == photometricWhiteIsZero) pImage->minValue.swap(pImage->maxValue);
    return Y_OK;
}

YSingle resolutionOf(const Rational& r, YInt32 unit)
{
    // 0 stands for an unknown resolution: a zero denominator, as in an absent tag, or a unit other
    // than inch (2) and centimetre (3).
    if (r.denominator == 0 || (unit != 2 && unit != 3)) return 0;
    const double centimetresPerInch = static_cast<double>(2.54f);
    // Results are in dots per inch, so a value per centimetre is scaled up: 118/1 with unit 3
    // gives about 299.72. The factor is the single-precision 2.54 widened to double, and changing
    // its type could alter the last digits.
    const double numerator = unit == 3 ? r.numerator * centimetresPerInch : r.numerator;
    return static_cast<YSingle>(numerator / r.denominator);
}

} // namespace

YResult checkStructure(Directory& d)
{
    if (d.width == 0 || d.height == 0 || d.photometric < 0) return formatError();
    if (!d.hasStripOffsets && !d.hasTileOffsets) return formatError();
    // Byte counts may be missing only for uncompressed data, whose unit sizes follow from the
    // dimensions; the length of a compressed unit cannot be derived.
    if (!d.hasByteCounts && d.compression != compressionNone) return formatError();
    // Tile offsets alone make the page tiled, and so do two nonzero tile dimensions when the
    // offsets came as strip offsets.
    const bool tiled = d.hasTileOffsets || (d.tileWidth != 0 && d.tileLength != 0);
    if (!tiled) {
        d.layout = Layout::strips;
        // Clears a lone tile width or length, so that a strip page does not report half a tile
        // size in its info record.
        d.tileWidth = d.tileLength = 0;
        // Strips are checked as a grid one unit wide: a height of 100 with 30 rows per strip needs
        // 4 offsets for each plane.
        return checkUnitCount(d, 1, unitsAlong(d.height, d.rowsPerStrip));
    }
    // Tiles without their size cannot be placed.
    if (d.tileWidth == 0 || d.tileLength == 0) return formatError();
    d.layout = Layout::tiles;
    d.rowsPerStrip = 0;
    // Partial tiles at the right and bottom edges count in full: a width of 100 with tiles of 64
    // gives 2 across.
    const uint64_t across = unitsAlong(d.width, d.tileWidth), down = unitsAlong(d.height, d.tileLength);
    Y_RETURN_IF_FAILED(checkUnitCount(d, across, down));
    d.tilesAcross = static_cast<YUInt32>(across);
    d.tilesDown = static_cast<YUInt32>(down);
    return Y_OK;
}

YResult describeImage(const Directory& d, YInt32 flags, PageImage* pImage)
{
    // Must come first: the value blocks are sized and checked against the format it sets.
    Y_RETURN_IF_FAILED(pixelFormatOf(d, flags, pImage));
    Y_RETURN_IF_FAILED(valueBlocksOf(d, pImage));
    pImage->horzResolution = resolutionOf(d.xResolution, d.resolutionUnit);
    pImage->vertResolution = resolutionOf(d.yResolution, d.resolutionUnit);
    return Y_OK;
}

} // namespace y::images::tiff
