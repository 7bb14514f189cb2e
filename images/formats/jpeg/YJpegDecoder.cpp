// Reading a lossy JPEG image with libjpeg, scanlines straight into the new image's rows.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/formats/jpeg/YJpegLib.h"
#include "images/formats/jpeg/YJpegMarkerScan.h"

#include <cstring>

namespace y::images::jpeg {
namespace {

// A JFIF density in dots per inch or per centimetre, as pixels per inch; 0 without one.
void resolutionsOf(const jpeg_decompress_struct& cinfo, YSingle* pHorz, YSingle* pVert)
{
    *pHorz = *pVert = 0;
    if (!cinfo.saw_JFIF_marker) return;
    if (cinfo.density_unit == 1) {
        *pHorz = cinfo.X_density;
        *pVert = cinfo.Y_density;
    } else if (cinfo.density_unit == 2) {
        const YSingle inch = 2.54f;
        *pHorz = static_cast<YSingle>(cinfo.X_density) * inch;
        *pVert = static_cast<YSingle>(cinfo.Y_density) * inch;
    }
}

// Colour space none, no alpha, one unsigned 8-bit (2^3 bits) channel per component.
constexpr YPixelFormat unnamedComponentsFormat(YUInt32 componentCount)
{
    return colourSpaceNone | alphaNone << 8 | componentCount << 12 | channelUnsigned << 16 | 3u << 20;
}
static_assert(unnamedComponentsFormat(1) == ypfGrayscale - colourSpaceGray);

// The image's pixel format for the stream's colour space, with the output asked of
// libjpeg; CMYK and YCCK have none (-6).
YResult chooseOutput(jpeg_decompress_struct* cinfo, YPixelFormat* pFormat)
{
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        *pFormat = ypfGrayscale;
        return Y_OK;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_RGB;
        *pFormat = ypfRgb;
        return Y_OK;
    case JCS_CMYK:
    case JCS_YCCK:
        return raise(Y_ERROR_NOT_SUPPORTED);
    default:
        // The components as stored, one 8-bit channel each, in no colour space.
        cinfo->out_color_space = JCS_UNKNOWN;
        *pFormat = unnamedComponentsFormat(static_cast<YUInt32>(cinfo->num_components));
        return Y_OK;
    }
}

// The libjpeg part of a read: C-style, no C++ object with a destructor alive, since an
// error inside libjpeg jumps back to the recovery point below (YJpegLib.h).
YResult decodeLossy(HYStream stream, const YByte* replay, size_t replaySize, YJpegInfo* pInfo, HYObject* pHImage)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager errors;
    YObject* volatile image = nullptr;
    cinfo.err = useQuietErrorManager(&errors);
    if (setjmp(errors.recovery) != 0) {
        jpeg_destroy_decompress(&cinfo);
        YObjectFree(image);
        return raise(Y_ERROR_FAILED);
    }
    jpeg_create_decompress(&cinfo);
    useStreamSource(&cinfo, stream, replay, replaySize);
    jpeg_read_header(&cinfo, TRUE);

    YSingle horzResolution = 0, vertResolution = 0;
    resolutionsOf(cinfo, &horzResolution, &vertResolution);
    YPixelFormat format = 0;
    YResult result = chooseOutput(&cinfo, &format);
    if (result >= 0) {
        jpeg_start_decompress(&cinfo);
        HYObject created = nullptr;
        result = YImageCreate(format, cinfo.output_width, cinfo.output_height, 0, horzResolution, vertResolution,
                              &created);
        image = created;
    }
    if (result < 0) {
        jpeg_destroy_decompress(&cinfo);
        return result;
    }

    const YImage& fields = *imageOf(image);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rowOf(fields, 0, cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (pInfo != nullptr) *pInfo = {cinfo.output_width, cinfo.output_height};
    jpeg_destroy_decompress(&cinfo);
    *pHImage = image;
    return Y_OK;
}

} // namespace

YResult readImage(HYStream stream, YJpegInfo* pInfo, HYObject* pHImage)
{
    if (stream == nullptr || pHImage == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    MarkerScan scan;
    Y_RETURN_IF_FAILED(scanToFirstFrame(stream, &scan));
    // The libjpeg-turbo in use decodes no lossless stream; they go to a decoder of their
    // own once there is one.
    if (scan.frameMarker == markerSof3) return raise(Y_ERROR_FAILED);
    return decodeLossy(stream, scan.bytes.data(), scan.bytes.size(), pInfo, pHImage);
}

} // namespace y::images::jpeg
