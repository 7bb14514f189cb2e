// Reading one JP2 image: our box layer finds the header and the codestream, OpenJPEG
// decodes the codestream, and the components become the image's planes.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/YStreamBytes.h"
#include "images/formats/jpeg2000/YJp2Resolution.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"
#include "images/formats/jpeg2000/YOpenJpeg.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace y::images::jpeg2000Codec {

namespace {

constexpr YUInt32 maxPrecision = 32;

// How one component's samples become the stored values of a channel of `bits` bits.
// Unsigned samples keep their low `precision` bits; signed ones are sign-extended from
// them. A component narrower than its channel is stretched over the channel's whole
// range (signed ones over the signed range: minimum to minimum, maximum to maximum).
class SampleEncoding {
public:
    SampleEncoding(YUInt32 precision, bool signedSamples, YUInt32 bits, bool signedChannel)
        : precision_(precision), signedSamples_(signedSamples), signedChannel_(signedChannel),
          mask_(precision == 32 ? 0xFFFFFFFFu : (1u << precision) - 1), stretch_(precision != bits),
          sourceMax_((uint64_t{1} << precision) - 1), targetMax_((uint64_t{1} << bits) - 1),
          targetHalf_(uint64_t{1} << (bits - 1))
    {
    }

    // The stored bits of the channel value, low `bits` bits used.
    uint32_t encode(int32_t sample) const
    {
        uint64_t value = static_cast<uint32_t>(sample) & mask_;
        // Signed: offset into 0 to 2^precision - 1, so that stretching keeps the ends.
        if (signedSamples_) value ^= uint64_t{1} << (precision_ - 1);
        if (stretch_) value = (value * targetMax_ + sourceMax_ / 2) / sourceMax_;
        if (signedChannel_) value -= targetHalf_;
        return static_cast<uint32_t>(value);
    }

    // Samples that only keep their low bits: unsigned, as wide as their channel.
    bool keepsLowBits() const { return !signedSamples_ && !stretch_ && !signedChannel_; }
    uint32_t mask() const { return mask_; }

private:
    YUInt32 precision_;
    bool signedSamples_;
    bool signedChannel_;
    uint32_t mask_;
    bool stretch_;
    uint64_t sourceMax_;
    uint64_t targetMax_;
    uint64_t targetHalf_;
};

YUInt32 channelBitsFor(YUInt32 precision) { return precision <= 8 ? 8 : precision <= 16 ? 16 : 32; }

struct Layout {
    YPixelFormat format = 0;
    YUInt32 bits = 8;
    bool signedChannels = false;
};

YUInt32 colourSpaceFor(const jp2::Header& header)
{
    switch (header.enumeratedColourSpace.value_or(0)) {
    case jp2::enumeratedSrgb:
    case jp2::enumeratedSycc: return colourSpaceRgb;
    case jp2::enumeratedGreyscale: return colourSpaceGray;
    default: return colourSpaceNone;
    }
}

YResult formatFor(const jp2::Header& header, const opj_image_t& image, const ChannelLayout& channels, Layout* pLayout)
{
    YUInt32 widest = 0;
    bool allSigned = true;
    for (YUInt32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& comp = image.comps[i];
        if (comp.prec == 0 || comp.prec > maxPrecision) return raise(Y_ERROR_NOT_SUPPORTED);
        if (comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 || comp.data == nullptr) {
            return raise(Y_ERROR_FAILED);
        }
        widest = std::max(widest, comp.prec);
        allSigned = allSigned && comp.sgnd != 0;
    }
    if (channels.keepsPalette) {
        *pLayout = {ypfIndexed8, 8, false};
        return Y_OK;
    }
    // A pixel format counts at most 15 channels; sYCC needs its three.
    if (image.numcomps > 15) return raise(Y_ERROR_NOT_SUPPORTED);
    if (header.enumeratedColourSpace == jp2::enumeratedSycc && image.numcomps < 3) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    const YUInt32 bits = channelBitsFor(widest);
    const YUInt32 count = image.numcomps;
    const YUInt32 alpha = count == 2 || count == 4 ? alphaStraight : alphaNone;
    const YPixelFormat planar = count >= 2 ? planarFlag : 0;
    const YUInt32 type = allSigned ? channelSigned : channelUnsigned;
    const auto bitsCode = static_cast<YUInt32>(std::countr_zero(bits));
    pLayout->format = planar | bitsCode << 20 | type << 16 | count << 12 | alpha << 8 | colourSpaceFor(header);
    pLayout->bits = bits;
    pLayout->signedChannels = allSigned;
    return Y_OK;
}

// Column i of the image takes column min(i / dx, w - 1) of the component, row j its row
// min(j / dy, h - 1): subsampled components are widened, and an image offset that puts
// the last index past the component's samples is held at its last one.
std::vector<YUInt32> sourceColumns(const opj_image_comp_t& comp, YUInt32 width)
{
    std::vector<YUInt32> columns(width);
    for (YUInt32 x = 0; x < width; ++x) columns[x] = std::min(x / comp.dx, comp.w - 1);
    return columns;
}

// The common case without widening or stretching, in one tight loop per row.
template <typename Element>
void fillPlaneDirectly(const YImage& image, YUInt32 plane, const opj_image_comp_t& comp, uint32_t mask)
{
    for (YUInt32 y = 0; y < image.height; ++y) {
        const OPJ_INT32* source = comp.data + size_t{y} * comp.w;
        auto* row = reinterpret_cast<Element*>(rowOf(image, plane, y));
        for (YUInt32 x = 0; x < image.width; ++x) {
            const auto value = static_cast<Element>(static_cast<uint32_t>(source[x]) & mask);
            std::memcpy(row + x, &value, sizeof value);
        }
    }
}

template <typename Element>
void fillPlane(const YImage& image, YUInt32 plane, const opj_image_comp_t& comp, const SampleEncoding& encoding)
{
    const bool fullSize = comp.dx == 1 && comp.dy == 1 && comp.w >= image.width && comp.h >= image.height;
    if (fullSize && encoding.keepsLowBits()) {
        fillPlaneDirectly<Element>(image, plane, comp, encoding.mask());
        return;
    }
    const std::vector<YUInt32> columns = sourceColumns(comp, image.width);
    for (YUInt32 y = 0; y < image.height; ++y) {
        const OPJ_INT32* source = comp.data + size_t{std::min(y / comp.dy, comp.h - 1)} * comp.w;
        auto* row = reinterpret_cast<Element*>(rowOf(image, plane, y));
        for (YUInt32 x = 0; x < image.width; ++x) {
            const auto value = static_cast<Element>(encoding.encode(source[columns[x]]));
            std::memcpy(row + x, &value, sizeof value);
        }
    }
}

void copyComponent(const YImage& image, YUInt32 plane, const opj_image_comp_t& comp, const Layout& layout)
{
    const SampleEncoding encoding(comp.prec, comp.sgnd != 0, layout.bits, layout.signedChannels);
    switch (layout.bits) {
    case 8: fillPlane<uint8_t>(image, plane, comp, encoding); break;
    case 16: fillPlane<uint16_t>(image, plane, comp, encoding); break;
    default: fillPlane<uint32_t>(image, plane, comp, encoding); break;
    }
}

// The 256 RGB entries of the kept palette, column i of an entry from palette column
// source[i].
std::vector<YByte> paletteEntries(const jp2::Palette& palette, const ChannelLayout& channels)
{
    std::vector<YByte> entries(size_t{palette.entryCount} * 3);
    const size_t columnCount = palette.columns.size();
    for (size_t e = 0; e < palette.entryCount; ++e) {
        for (size_t i = 0; i < 3; ++i) {
            entries[e * 3 + i] = static_cast<YByte>(palette.values[e * columnCount + channels.source[i]]);
        }
    }
    return entries;
}

YResult buildImage(const jp2::File& file, const opj_image_t& decoded, HYImage* pHImage)
{
    ChannelLayout channels;
    Y_RETURN_IF_FAILED(channelLayoutFor(file.header, decoded, &channels));
    Layout layout;
    Y_RETURN_IF_FAILED(formatFor(file.header, decoded, channels, &layout));

    YSingle horz = 0, vert = 0;
    if (const auto& r = file.header.captureResolution) {
        horz = jp2::resolutionOf(r->horzNumerator, r->horzDenominator, r->horzExponent);
        vert = jp2::resolutionOf(r->vertNumerator, r->vertDenominator, r->vertExponent);
    }
    const YUInt32 width = decoded.x1 - decoded.x0;
    const YUInt32 height = decoded.y1 - decoded.y0;
    HYImage handle = nullptr;
    if (channels.keepsPalette) {
        const std::vector<YByte> entries = paletteEntries(*file.header.palette, channels);
        Y_RETURN_IF_FAILED(YImageCreateEx(layout.format, nullptr, nullptr, entries.data(), 256, width, height, 0,
                                          horz, vert, &handle));
    } else {
        Y_RETURN_IF_FAILED(YImageCreate(layout.format, width, height, 0, horz, vert, &handle));
    }
    ImageHolder holder(handle);
    YImage& image = *imageOf(handle);
    if (channels.keepsPalette) {
        copyComponent(image, 0, decoded.comps[0], layout);
    } else {
        for (YUInt32 plane = 0; plane < decoded.numcomps; ++plane) {
            copyComponent(image, plane, decoded.comps[channels.source[plane]], layout);
        }
        if (file.header.enumeratedColourSpace == jp2::enumeratedSycc) Y_RETURN_IF_FAILED(convertSyccToRgb(image));
    }
    *pHImage = holder.release();
    return Y_OK;
}

} // namespace

YResult read(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    StreamBytes bytes;
    Y_RETURN_IF_FAILED(bytes.load(hStream));
    jp2::File file;
    if (!jp2::parse(bytes.data(), bytes.size(), &file)) return raise(Y_ERROR_FAILED);
    const openjpeg::Image decoded = openjpeg::decode(file.codestream, file.codestreamSize);
    if (!decoded) return raise(Y_ERROR_FAILED);
    if (pInfo != nullptr) {
        *static_cast<YJpeg2000Info*>(pInfo) = YJpeg2000Info{decoded->x1 - decoded->x0, decoded->y1 - decoded->y0};
    }
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(buildImage(file, *decoded, &image));
    const YResult consumed = bytes.consume(bytes.size());
    if (consumed < 0) {
        YObjectFree(image);
        return consumed;
    }
    *pHImage = image;
    return Y_OK;
}

} // namespace y::images::jpeg2000Codec
