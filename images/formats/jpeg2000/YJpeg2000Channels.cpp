// What of the JP2 layer's palette, component mapping and channel definitions the image
// can hold: a single 8-bit index component into 256 RGB entries of 8 bits, identity
// mappings, and channel definitions that name every channel once as colour or opacity.
#include "core/YCheck.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"

namespace y::images::jpeg2000Codec {

namespace {

// buildImage and paletteEntries use 256 and 3 as literals, so these limits cannot change alone.
constexpr YUInt32 keptPaletteEntries = 256;
constexpr YUInt32 keptPaletteColumns = 3;

// Separates boxes that are valid but beyond what the image can hold (-6) from boxes that
// contradict themselves (-1).
YResult notRepresentable() { return raise(Y_ERROR_NOT_SUPPORTED); }
YResult damaged() { return raise(Y_ERROR_FAILED); }

// paletteEntries casts each value to a byte, which loses nothing only for columns that pass this
// test.
bool isPlain8Bits(const jp2::Depth& depth) { return depth.bits == 8 && !depth.isSigned; }

YResult checkPalette(const jp2::Palette& palette, const opj_image_t& image)
{
    // The component count is tested first, so comps[0] is not read from an image without
    // components.
    const bool indexFits = image.numcomps == 1 && image.comps[0].prec == 8 && image.comps[0].sgnd == 0;
    const bool entriesFit = palette.entryCount == keptPaletteEntries && palette.columns.size() == keptPaletteColumns;
    if (!indexFits || !entriesFit) return notRepresentable();
    for (const jp2::Depth& column : palette.columns) {
        if (!isPlain8Bits(column)) return notRepresentable();
    }
    return Y_OK;
}

// Only the mapping that changes nothing: palette column i for channel i from component
// 0, or component i for channel i.
YResult checkComponentMapping(const std::vector<jp2::ComponentMapping>& mapping, bool withPalette,
                              YUInt32 channelCount)
{
    // The sizes must agree before mapping[i] is indexed below.
    if (mapping.size() != channelCount) return notRepresentable();
    for (YUInt32 i = 0; i < channelCount; ++i) {
        const jp2::ComponentMapping& entry = mapping[i];
        if (withPalette) {
            // checkPalette has already required a single component, so another component number
            // points at nothing. A different column order is valid but unsupported: columns 2, 1,
            // 0 give -6.
            if (entry.component != 0 || entry.mappingType != 1) return damaged();
            if (entry.paletteColumn != i) return notRepresentable();
        } else {
            if (entry.component != i) return notRepresentable();
            if (entry.mappingType != 0 || entry.paletteColumn != 0) return damaged();
        }
    }
    return Y_OK;
}

YResult applyChannelDefinitions(const std::vector<jp2::ChannelDefinition>& definitions, ChannelLayout* pLayout)
{
    const auto channelCount = static_cast<YUInt32>(pLayout->source.size());
    std::vector<bool> named(channelCount, false);
    for (const jp2::ChannelDefinition& d : definitions) {
        // Comes before the writes below, because source and named hold channelCount entries each.
        if (d.channel >= channelCount) return notRepresentable();
        if (d.type == 0 && d.association >= 1 && d.association <= channelCount) {
            pLayout->source[d.channel] = d.association - 1u;
        } else if (d.type == 1) {
            pLayout->source[d.channel] = d.channel;
        } else {
            return notRepresentable();
        }
        named[d.channel] = true;
    }
    // A channel without a definition has no known role: three channels with definitions for 0 and
    // 1 only give -6.
    for (bool isNamed : named) {
        if (!isNamed) return notRepresentable();
    }
    return Y_OK;
}

} // namespace

YResult channelLayoutFor(const jp2::Header& header, const opj_image_t& image, ChannelLayout* pLayout)
{
    ChannelLayout layout;
    if (header.palette) {
        Y_RETURN_IF_FAILED(checkPalette(*header.palette, image));
        layout.keepsPalette = true;
    }
    // A palette image has one component but three channels, so the palette must be settled before
    // the mapping is checked.
    const YUInt32 channelCount = layout.keepsPalette ? keptPaletteColumns : image.numcomps;
    if (header.componentMapping) {
        Y_RETURN_IF_FAILED(checkComponentMapping(*header.componentMapping, layout.keepsPalette, channelCount));
    }
    // applyChannelDefinitions takes the channel count from this size, so the identity order is
    // filled in first. It stays in force when the file has no channel definitions.
    layout.source.resize(channelCount);
    for (YUInt32 i = 0; i < channelCount; ++i) layout.source[i] = i;
    if (header.channelDefinitions) Y_RETURN_IF_FAILED(applyChannelDefinitions(*header.channelDefinitions, &layout));
    *pLayout = std::move(layout);
    return Y_OK;
}

} // namespace y::images::jpeg2000Codec
