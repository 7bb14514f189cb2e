// Writing a lossy JPEG image with libjpeg from the image's rows as 8-bit grayscale or
// RGB, the check that comes before every write, and the choice between lossy and
// lossless writing.
#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/formats/jpeg/YJpegDensity.h"
#include "images/formats/jpeg/YJpegLib.h"
#include "images/formats/jpeg/YJpegLossless.h"
#include "images/pixels/YPixelConverterInternal.h"

#include <climits>
#include <cstring>

namespace y::images::jpeg {
namespace {

// What the libjpeg part of a write needs: the rows of 8-bit samples, and the settings.
// An image whose rows hold those samples already (the converter would only copy them)
// is read in place; any other is converted one row at a time into row.
struct EncodeJob {
    HYStream stream;
    YUInt32 width;
    YUInt32 height;
    const YImage* inPlace;      // or NULL
    YPixelConverter* converter; // from the image to row, row after row
    JSAMPROW row;
    int components;
    J_COLOR_SPACE colourSpace;
    YSingle horzResolution;
    YSingle vertResolution;
    int quality;
};

// The resolution in dots per inch when both are stated; otherwise libjpeg's defaults
// stay (no unit, densities 1 and 1), which are also what densityOf gives then.
void setDensity(jpeg_compress_struct* cinfo, YSingle horzResolution, YSingle vertResolution)
{
    if (!(horzResolution > 0 && vertResolution > 0)) return;
    const JfifDensity density = densityOf(horzResolution, vertResolution);
    cinfo->density_unit = density.unit;
    cinfo->X_density = density.x;
    cinfo->Y_density = density.y;
}

// The libjpeg part of a write: C-style, no C++ object with a destructor alive, since an
// error inside libjpeg jumps back to the recovery point below (YJpegLib.h).
YResult encodeLossy(const EncodeJob* job)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager errors;
    cinfo.err = useQuietErrorManager(&errors);
    if (setjmp(errors.recovery) != 0) {
        jpeg_destroy_compress(&cinfo);
        return raise(Y_ERROR_FAILED);
    }
    jpeg_create_compress(&cinfo);
    useStreamDestination(&cinfo, job->stream);
    cinfo.image_width = job->width;
    cinfo.image_height = job->height;
    cinfo.input_components = job->components;
    cinfo.in_color_space = job->colourSpace;
    jpeg_set_defaults(&cinfo);
    setDensity(&cinfo, job->horzResolution, job->vertResolution);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = job->row;
        if (job->inPlace != nullptr) {
            row = rowOf(*job->inPlace, 0, cinfo.next_scanline);
        } else {
            const YResult converted = YPixelConverterConvertRow(job->converter);
            if (converted < 0) {
                jpeg_destroy_compress(&cinfo);
                return converted;
            }
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return Y_OK;
}

YResult writeLossy(HYObject hImage, int quality, HYStream stream)
{
    ImageAttributes image;
    Y_RETURN_IF_FAILED(readImageAttributes(hImage, &image));
    EncodeJob job{stream,  image.width, image.height, nullptr, nullptr, nullptr, 0, JCS_UNKNOWN, image.horzResolution,
                  image.vertResolution, quality};
    YPixelFormat rowFormat = 0;
    switch (colourSpaceOf(image.format)) {
    case colourSpaceRgb:
        rowFormat = ypfRgb;
        job.components = 3;
        job.colourSpace = JCS_RGB;
        break;
    case colourSpaceGray:
        rowFormat = ypfGrayscale;
        job.components = 1;
        job.colourSpace = JCS_GRAYSCALE;
        break;
    default:
        return raise(Y_ERROR_ARGUMENT);
    }
    // libjpeg refuses sides above its maximum at the start of compression; refused here
    // the same way, before the row is sized.
    if (job.width > JPEG_MAX_DIMENSION || job.height > JPEG_MAX_DIMENSION) return raise(Y_ERROR_FAILED);
    // The converted copy is made a row at a time, each just before libjpeg takes it; the
    // conversion takes care of alpha, palettes, deeper samples and value ranges.
    void* row = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(job.width * static_cast<YUInt32>(job.components), &row));
    BlockHolder rowHolder(row);
    void* rowPlanes[1] = {row};
    YPixelConverter* converter = nullptr;
    Y_RETURN_IF_FAILED(YPixelConverterCreateFromImage(hImage, rowFormat, nullptr, nullptr, nullptr, 0, rowPlanes, 0,
                                                      Y_FALSE, &converter));
    const ConverterHolder converterHolder(converter);
    job.converter = converter;
    job.row = static_cast<JSAMPROW>(row);
    // The image's own rows serve when they already hold interleaved samples as libjpeg
    // takes them; planar rows are interleaved by the converter like any other copy.
    if (converter->copyMode && !converter->src.planar) job.inPlace = imageOf(hImage);
    return encodeLossy(&job);
}

} // namespace

YResult checkCanWrite(HYObject hImage, const YJpegWriteInfo* pWriteInfo, YBool* pResult)
{
    if (hImage == nullptr || pWriteInfo == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    ImageAttributes image;
    Y_RETURN_IF_FAILED(readImageAttributes(hImage, &image));
    if (colourSpaceOf(image.format) == colourSpaceNone || image.width > INT_MAX || image.height > INT_MAX) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    if (pWriteInfo->quality < 1 || pWriteInfo->quality > 100) return raise(Y_ERROR_ARGUMENT);
    *pResult = Y_TRUE;
    return Y_OK;
}

YResult writeImage(HYObject hImage, const YJpegWriteInfo* pWriteInfo, HYStream stream)
{
    if (hImage == nullptr || pWriteInfo == nullptr || stream == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    if (pWriteInfo->lossless != 0) return writeLossless(hImage, stream);
    return writeLossy(hImage, pWriteInfo->quality, stream);
}

} // namespace y::images::jpeg
