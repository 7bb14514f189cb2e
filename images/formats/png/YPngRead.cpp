// Reading one PNG image: libpng decodes the rows straight into the new image's pixel
// memory, without transformations, so the image holds the samples as the file does.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"
#include "images/formats/png/YPngInternal.h"

#include <bit>
#include <csetjmp>

namespace y::images::pngCodec {

namespace {

// Everything one read owns. Plain data kept in the caller's frame, so that it is intact
// when a libpng error jumps out of the steps.
struct ReadJob {
    HYStream stream;
    png_structp png;
    png_infop info;
    HYImage image;   // built by the steps, handed out on success
    png_bytepp rows; // row pointers into the image
    YResult result;  // the steps' own result when libpng did not stop them
};

// The pixel format of the samples as PNG stores them.
YPixelFormat pixelFormatFor(int colourType, int bitDepth, YUInt32 channels)
{
    const auto bitsCode = static_cast<YUInt32>(std::countr_zero(static_cast<unsigned>(bitDepth)));
    if ((colourType & PNG_COLOR_MASK_PALETTE) != 0) {
        // Indices of bitDepth bits into 8-bit RGB entries.
        return (bitsCode + 1) << 24 | 3u << 20 | channelUnsigned << 16 | 3u << 12 | alphaNone << 8 | colourSpaceRgb;
    }
    const YUInt32 colourSpace = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? colourSpaceRgb : colourSpaceGray;
    const YUInt32 alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ? alphaStraight : alphaNone;
    return bitsCode << 20 | channelUnsigned << 16 | channels << 12 | alpha << 8 | colourSpace;
}

// The image the header describes, with the PLTE entries as palette for indexed images.
YResult createImageFor(ReadJob* job, png_uint_32 width, png_uint_32 height, int colourType, int bitDepth)
{
    const YPixelFormat format = pixelFormatFor(colourType, bitDepth, png_get_channels(job->png, job->info));
    const YSingle horz = resolutionFromPixelsPerMetre(png_get_x_pixels_per_meter(job->png, job->info));
    const YSingle vert = resolutionFromPixelsPerMetre(png_get_y_pixels_per_meter(job->png, job->info));
    if (colourType != PNG_COLOR_TYPE_PALETTE) return YImageCreate(format, width, height, 0, horz, vert, &job->image);
    png_colorp palette = nullptr;
    int paletteLength = 0;
    if (png_get_PLTE(job->png, job->info, &palette, &paletteLength) != PNG_INFO_PLTE) return raise(Y_ERROR_FAILED);
    return YImageCreateEx(format, nullptr, nullptr, palette, static_cast<YUInt32>(paletteLength), width, height, 0,
                          horz, vert, &job->image);
}

// Between the recovery point and the hand-out. Any libpng error leaves through a long
// jump; nothing here has a destructor.
YResult readSteps(ReadJob* job)
{
    png_set_read_fn(job->png, job->stream, readFromStream);
    png_set_user_limits(job->png, maxDimension, maxDimension);
    png_read_info(job->png, job->info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    if (png_get_IHDR(job->png, job->info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr) == 0) {
        return raise(Y_ERROR_FAILED);
    }
    Y_RETURN_IF_FAILED(createImageFor(job, width, height, colourType, bitDepth));
    const YImage& image = *imageOf(job->image);
    if (png_get_rowbytes(job->png, job->info) > image.stride) return raise(Y_ERROR_FORMAT);

    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(height * sizeof(png_bytep)), reinterpret_cast<void**>(&job->rows)));
    for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = rowOf(image, 0, y);
    // Interlaced files are assembled over all seven passes.
    png_set_interlace_handling(job->png);
    png_read_image(job->png, job->rows);

    if (bitDepth == 16) {
        const size_t samples = size_t{width} * png_get_channels(job->png, job->info);
        for (png_uint_32 y = 0; y < height; ++y) swapSampleBytes(job->rows[y], samples);
    }
    return Y_OK;
}

// Sets the recovery point and runs the steps; false when a libpng error ended them.
bool readWithRecovery(ReadJob* job)
{
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    job->result = readSteps(job);
    return true;
}

} // namespace

YResult read(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    ReadJob job{hStream, nullptr, nullptr, nullptr, nullptr, Y_OK};
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (job.png != nullptr) job.info = png_create_info_struct(job.png);
    const bool created = job.info != nullptr;
    const bool finished = created && readWithRecovery(&job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    YMemFree(job.rows);
    // libpng's own message is not kept: every libpng failure is the same to the caller.
    const YResult result = finished ? job.result : raise(Y_ERROR_FAILED);
    if (result < 0) {
        YObjectFree(job.image);
        return result;
    }
    if (pInfo != nullptr) {
        const YImage& image = *imageOf(job.image);
        *static_cast<YPngInfo*>(pInfo) = YPngInfo{image.width, image.height};
    }
    *pHImage = job.image;
    return Y_OK;
}

} // namespace y::images::pngCodec
