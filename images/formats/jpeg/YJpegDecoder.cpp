// Reading a lossy JPEG image with libjpeg, scanlines straight into the new image's rows.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/formats/jpeg/YJpegDensity.h"
#include "images/formats/jpeg/YJpegLib.h"
#include "images/formats/jpeg/YJpegLossless.h"
#include "images/formats/jpeg/YJpegMarkerScan.h"

#include <cstring>

namespace y::images::jpeg {
namespace {

// A JFIF density in dots per inch or per centimetre, as pixels per inch; 0 without one.
void resolutionsOf(const jpeg_decompress_struct& cinfo, YSingle* pHorz, YSingle* pVert)
{
    const JfifDensity density{cinfo.density_unit, cinfo.X_density, cinfo.Y_density};
    jpeg::resolutionsOf(cinfo.saw_JFIF_marker != 0, density, pHorz, pVert);
}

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
    // The libjpeg-turbo in use decodes no lossless stream.
    if (scan.frameMarker == markerSof3) return decodeLossless(stream, scan.bytes.data(), scan.bytes.size(), pInfo, pHImage);
    return decodeLossy(stream, scan.bytes.data(), scan.bytes.size(), pInfo, pHImage);
}

} // namespace y::images::jpeg
