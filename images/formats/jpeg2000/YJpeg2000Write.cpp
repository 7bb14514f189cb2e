// Writing one JP2 image: the image, or a converted copy in a format the encoder takes,
// becomes OpenJPEG components; OpenJPEG codes the codestream and our box layer wraps it.
#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/jpeg2000/YJp2Resolution.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"
#include "images/formats/jpeg2000/YOpenJpeg.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace y::images::jpeg2000Codec {

namespace {

// Turns an image handle into a JP2 file on a stream in two stages. checkCanWrite validates the
// image and settings; write then picks a target format and passes the image in that format to
// writeImage. There the samples are copied into OpenJPEG components, coded into a codestream in
// memory, wrapped in boxes and sent to the stream in one call. The later steps rely on the earlier
// ones: the component array has room for this many channels, and the sample copy knows only 8 and
// 16 bits.
constexpr YUInt32 maxComponents = 4;

// The encoder takes 8 or 16 bits per channel, unsigned or signed, straight alpha, one
// channel packed or several planar, no palette, the default value range.
WriteTarget targetFor(const YImage& image)
{
    const YPixelFormat source = image.pixelFormat;
    // An indexed image is written in its palette's colours.
    const YPixelFormat format = isIndexed(source) ? entryFormatOf(source) : source;
    WriteTarget target;
    // Set here because the comparison further down is against the palette's entry format, not the
    // indexed one, and could find no difference.
    target.convert = isIndexed(source);
    YUInt32 alpha = alphaKindOf(format);
    if (alpha == alphaPremultiplied) alpha = alphaStraight;
    const YUInt32 channels = channelCountOf(format);
    YUInt32 type = channelTypeOf(format);
    if (type != channelUnsigned && type != channelSigned) type = channelUnsigned;
    // 1, 2 and 4 bits widen to 8, and 32 narrows to 16. The format stores the depth as its base-2
    // logarithm, so countr_zero turns 8 into 3 and 16 into 4.
    const YUInt32 bits = std::clamp(bitsPerChannelOf(format), 8u, 16u);
    const YPixelFormat planar = channels > 1 ? planarFlag : 0;
    // Packed 8-bit RGB, 0x303003, comes out as the same fields plus planarFlag, so it differs from
    // its source and is converted. 8-bit grayscale, 0x301001, has one channel, gets no flag and
    // can be written as it stands.
    target.format = planar | static_cast<YUInt32>(std::countr_zero(bits)) << 20 | type << 16 | channels << 12 |
                    alpha << 8 | colourSpaceOf(format);
    if (target.format != format) target.convert = true;
    // The range is tested against the source format, since the bounds belong to the image as it is
    // now. A custom range forces a conversion even when the formats agree.
    if (!isDefaultValue(image.minValue, source, ValueBound::minimum) ||
        !isDefaultValue(image.maxValue, source, ValueBound::maximum)) {
        target.convert = true;
    }
    return target;
}

OPJ_COLOR_SPACE openJpegColourSpace(YPixelFormat format)
{
    switch (colourSpaceOf(format)) {
    case colourSpaceRgb: return OPJ_CLRSPC_SRGB;
    case colourSpaceGray: return OPJ_CLRSPC_GRAY;
    default: return OPJ_CLRSPC_UNSPECIFIED;
    }
}

// One plane's samples as OpenJPEG's 32-bit values; signed samples keep their sign.
template <typename Element>
void copyPlane(const YImage& image, YUInt32 plane, OPJ_INT32* out)
{
    // Rows are read through rowOf but written end to end without padding, so out must have room
    // for width times height values.
    for (YUInt32 y = 0; y < image.height; ++y) {
        const YByte* row = rowOf(image, plane, y);
        for (YUInt32 x = 0; x < image.width; ++x) {
            Element value;
            std::memcpy(&value, row + size_t{x} * sizeof value, sizeof value);
            *out++ = static_cast<OPJ_INT32>(value);
        }
    }
}

void copyPlaneSamples(const YImage& image, YUInt32 plane, OPJ_INT32* out)
{
    const bool isSigned = channelTypeOf(image.pixelFormat) == channelSigned;
    // Anything other than 8 bits is read as 16, which holds because targetFor yields only these
    // two depths.
    if (bitsPerChannelOf(image.pixelFormat) == 8) {
        isSigned ? copyPlane<int8_t>(image, plane, out) : copyPlane<uint8_t>(image, plane, out);
    } else {
        isSigned ? copyPlane<int16_t>(image, plane, out) : copyPlane<uint16_t>(image, plane, out);
    }
}

// Builds the OpenJPEG image in a local owner and moves it out at the end, so *pImage is unchanged
// if creation fails. The image must already be in the target format, with one plane for each
// channel.
YResult createComponents(const YImage& image, openjpeg::Image* pImage)
{
    const YPixelFormat format = image.pixelFormat;
    const YUInt32 count = channelCountOf(format);
    opj_image_cmptparm_t parameters[maxComponents] = {};
    for (YUInt32 i = 0; i < count; ++i) {
        // A step of 1 in both directions means no subsampling: each component has one sample per
        // pixel.
        parameters[i].dx = 1;
        parameters[i].dy = 1;
        parameters[i].w = image.width;
        parameters[i].h = image.height;
        parameters[i].prec = bitsPerChannelOf(format);
        parameters[i].sgnd = channelTypeOf(format) == channelSigned ? 1 : 0;
    }
    openjpeg::Image created(opj_image_create(count, parameters, openJpegColourSpace(format)));
    if (!created) return raise(Y_ERROR_FORMAT);
    // The image area on the reference grid; with steps of 1 it equals the component size.
    created->x0 = 0;
    created->y0 = 0;
    created->x1 = image.width;
    created->y1 = image.height;
    for (YUInt32 i = 0; i < count; ++i) copyPlaneSamples(image, i, created->comps[i].data);
    *pImage = std::move(created);
    return Y_OK;
}

// Starts from OpenJPEG's defaults and overrides only what the settings or the image decide. The
// layer count must have passed checkCanWrite, as it bounds the copy into the fixed tcp_rates
// array.
opj_cparameters_t encoderParameters(const YJpeg2000WriteInfo& settings, const YImage& image)
{
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.irreversible = settings.irreversible != 0 ? 1 : 0;
    parameters.prog_order = static_cast<OPJ_PROG_ORDER>(settings.progressionOrder);
    parameters.tcp_numlayers = settings.layerCount;
    for (YInt32 i = 0; i < settings.layerCount; ++i) parameters.tcp_rates[i] = settings.compressionRatios[i];
    // Makes the encoder allocate its layers by the ratios in tcp_rates.
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = usableResolutionCount(settings.resolutionCount, image.width, image.height);
    // The multiple component transform works on three components and is chosen by count alone, so
    // RGB with alpha, having four, is coded without it.
    parameters.tcp_mct = channelCountOf(image.pixelFormat) == 3 ? 1 : 0;
    return parameters;
}

jp2::Header headerFor(const YImage& image)
{
    const YPixelFormat format = image.pixelFormat;
    const YUInt32 count = channelCountOf(format);
    jp2::Header header;
    header.width = image.width;
    header.height = image.height;
    header.components.assign(count, jp2::Depth{static_cast<uint8_t>(bitsPerChannelOf(format)),
                                                channelTypeOf(format) == channelSigned});
    // Other colour spaces leave the header's own initial value in place.
    if (colourSpaceOf(format) == colourSpaceRgb) header.enumeratedColourSpace = jp2::enumeratedSrgb;
    if (colourSpaceOf(format) == colourSpaceGray) header.enumeratedColourSpace = jp2::enumeratedGreyscale;
    if (alphaKindOf(format) != alphaNone) {
        // Colour channels in order, the last one opacity over the whole image.
        std::vector<jp2::ChannelDefinition> definitions;
        // Each entry is channel index, type (0 colour, 1 opacity) and association, where colours
        // count from 1 and 0 means the whole image. RGB with alpha gives {0,0,1}, {1,0,2}, {2,0,3}
        // and then {3,1,0}.
        for (YUInt32 i = 0; i + 1 < count; ++i) {
            definitions.push_back({static_cast<uint16_t>(i), 0, static_cast<uint16_t>(i + 1)});
        }
        definitions.push_back({static_cast<uint16_t>(count - 1), 1, 0});
        header.channelDefinitions = std::move(definitions);
    }
    header.captureResolution = jp2::resolutionBoxFor(image.horzResolution, image.vertResolution);
    return header;
}

// Writes an image whose format the encoder takes as it stands.
YResult writeImage(const YImage& image, const YJpeg2000WriteInfo& settings, HYStream hStream)
{
    openjpeg::Image components;
    Y_RETURN_IF_FAILED(createComponents(image, &components));
    opj_cparameters_t parameters = encoderParameters(settings, image);
    std::vector<YByte> codestream;
    // The stream has not been touched yet, so a failed encode writes nothing to it.
    if (!openjpeg::encode(components.get(), &parameters, &codestream)) return raise(Y_ERROR_FAILED);
    const std::vector<YByte> file = jp2::compose(headerFor(image), codestream.data(), codestream.size());
    // The stream takes a 32-bit length; a larger file is refused whole rather than cut by the cast
    // below.
    if (file.size() > UINT32_MAX) return raise(Y_ERROR_FAILED);
    return YStreamWrite(hStream, file.data(), static_cast<YUInt32>(file.size()));
}

} // namespace

// Limits the resolution count to the bit width of the smaller side. For 200 by 5 pixels that side
// is 5, with bit width 3, so a request for 6 becomes 3. A request below 1 becomes 1, and a zero
// side still gives 1 because the upper bound is raised to it.
YInt32 usableResolutionCount(YInt32 requested, YUInt32 width, YUInt32 height)
{
    const YUInt32 smaller = std::min(width, height);
    const auto most = static_cast<YInt32>(std::bit_width(smaller)); // ⌊log2⌋ + 1
    return std::clamp(requested, 1, std::max(most, 1));
}

YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult)
{
    if (hImage == nullptr || pWriteInfo == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    ImageAttributes attributes;
    Y_RETURN_IF_FAILED(readImageAttributes(hImage, &attributes));
    if (attributes.width > Y_INT_MAX || attributes.height > Y_INT_MAX) return raise(Y_ERROR_NOT_SUPPORTED);
    const auto& settings = *static_cast<const YJpeg2000WriteInfo*>(pWriteInfo);
    // Checked before the loop below, which uses the count to index compressionRatios.
    if (settings.layerCount < 1 || settings.layerCount > Y_JPEG2000_MAX_LAYER_COUNT) return raise(Y_ERROR_ARGUMENT);
    for (YInt32 i = 0; i < settings.layerCount; ++i) {
        // Negating the comparison refuses NaN along with negative ratios, since NaN >= 0 is false.
        // Zero is accepted.
        if (!(settings.compressionRatios[i] >= 0)) return raise(Y_ERROR_ARGUMENT);
    }
    if (channelCountOf(attributes.format) > maxComponents) return raise(Y_ERROR_NOT_SUPPORTED);
    *pResult = Y_TRUE;
    return Y_OK;
}

// Repeats none of checkCanWrite's tests and dereferences both the handle's image and the settings
// at once, so that check must have succeeded first.
YResult write(HYImage hImage, const void* pWriteInfo, HYStream hStream)
{
    const auto& settings = *static_cast<const YJpeg2000WriteInfo*>(pWriteInfo);
    return writeAsTarget(hImage, targetFor(*imageOf(hImage)),
                         [&](const YImage& image) { return writeImage(image, settings, hStream); });
}

} // namespace y::images::jpeg2000Codec
