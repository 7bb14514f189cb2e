// Writing one PNG image: the image, or a converted copy in a format PNG holds, is
// handed to libpng row by row from its own pixel memory.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageCopy.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/YImageInternal.h"
#include "images/pixels/YPixelValuesInternal.h"
#include "images/formats/png/YPngInternal.h"

#include <bit>
#include <csetjmp>

namespace y::images::pngCodec {

namespace {

// PNG holds straight alpha, packed unsigned samples of at most 16 bits (palette entries
// of 8 bits) over the default value range. Signed samples are converted as well: written
// as they are, their two's-complement bytes would be read back as unsigned values.
// 16-bit images are always written from a copy, because their bytes are swapped in place.
WriteTarget targetFor(const YImage& image)
{
    const YPixelFormat format = image.pixelFormat;
    WriteTarget target;
    YUInt32 alpha = alphaKindOf(format);
    if (alpha == alphaPremultiplied) {
        alpha = alphaStraight;
        target.convert = true;
    }
    if (isPlanar(format) || channelTypeOf(format) != channelUnsigned) target.convert = true;
    YUInt32 bits = bitsPerChannelOf(format);
    YUInt32 indexCode = paletteIndexCodeOf(format);
    if (bits > 8) {
        target.convert = true;
        if (bits > 16) bits = 16;
        if (indexCode != 0) {
            indexCode = 0;
            bits = 8;
        }
    }
    if (!isDefaultValue(image.minValue, format, ValueBound::minimum) ||
        !isDefaultValue(image.maxValue, format, ValueBound::maximum)) {
        target.convert = true;
    }
    const auto bitsCode = static_cast<YUInt32>(std::countr_zero(bits));
    target.format = indexCode << 24 | bitsCode << 20 | channelUnsigned << 16 | channelCountOf(format) << 12 |
                    alpha << 8 | colourSpaceOf(format);
    return target;
}

// Everything one write owns, plain data outside the frame that a libpng error leaves.
struct WriteJob {
    HYStream stream;
    const YPngWriteInfo* settings;
    const YImage* image; // the caller's image or the converted copy
    png_structp png;
    png_infop info;
    png_bytepp rows;
    YResult result;
};

// Between the recovery point and the end of the file. Any libpng error, the stream
// callbacks' included, leaves through a long jump; nothing here has a destructor.
YResult writeSteps(WriteJob* job)
{
    const YImage& image = *job->image;
    const YPixelFormat format = image.pixelFormat;
    int colourType = 0;
    if (isIndexed(format)) colourType |= PNG_COLOR_MASK_PALETTE;
    if (colourSpaceOf(format) == colourSpaceRgb) colourType |= PNG_COLOR_MASK_COLOR;
    if (alphaKindOf(format) == alphaStraight) colourType |= PNG_COLOR_MASK_ALPHA;
    const auto bitDepth = static_cast<int>(isIndexed(format) ? indexBitsOf(format) : bitsPerChannelOf(format));

    png_set_write_fn(job->png, job->stream, writeToStream, flushStream);
    png_set_user_limits(job->png, maxDimension, maxDimension);
    png_set_IHDR(job->png, job->info, image.width, image.height, bitDepth, colourType,
                 job->settings->interlaced != 0 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (isIndexed(format)) {
        // Entries of 3 bytes red, green, blue: libpng's png_color.
        png_set_PLTE(job->png, job->info, static_cast<png_const_colorp>(image.palette),
                     static_cast<int>(image.paletteLength));
    }
    png_set_compression_level(job->png, job->settings->compressionLevel);
    if (image.horzResolution > 0 && image.vertResolution > 0) {
        png_set_pHYs(job->png, job->info, pixelsPerMetreFromResolution(image.horzResolution),
                     pixelsPerMetreFromResolution(image.vertResolution), PNG_RESOLUTION_METER);
    }
    png_write_info(job->png, job->info);

    Y_RETURN_IF_FAILED(
        YMemAlloc(static_cast<YSizeType>(image.height * sizeof(png_bytep)), reinterpret_cast<void**>(&job->rows)));
    for (YUInt32 y = 0; y < image.height; ++y) job->rows[y] = rowOf(image, 0, y);
    if (bitDepth == 16) {
        // In place: a 16-bit image here is always the converted copy.
        const size_t samples = size_t{image.width} * channelCountOf(format);
        for (YUInt32 y = 0; y < image.height; ++y) swapSampleBytes(job->rows[y], samples);
    }
    png_write_image(job->png, job->rows);
    png_write_end(job->png, job->info);
    return Y_OK;
}

bool writeWithRecovery(WriteJob* job)
{
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    job->result = writeSteps(job);
    return true;
}

// Writes the image as it stands, its format already one PNG holds.
YResult writeImage(const YImage& image, const YPngWriteInfo& settings, HYStream hStream)
{
    WriteJob job{hStream, &settings, &image, nullptr, nullptr, nullptr, Y_OK};
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (job.png != nullptr) job.info = png_create_info_struct(job.png);
    const bool created = job.info != nullptr;
    const bool finished = created && writeWithRecovery(&job);
    png_destroy_write_struct(&job.png, &job.info);
    YMemFree(job.rows);
    return finished ? job.result : raise(Y_ERROR_FAILED);
}

} // namespace

YResult checkCanWrite(HYImage hImage, const void*, YBool* pResult)
{
    if (hImage == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    YPixelFormat format = 0;
    YUInt32 width = 0, height = 0;
    Y_RETURN_IF_FAILED(YImageGetPixelFormat(hImage, &format));
    Y_RETURN_IF_FAILED(YImageGetWidth(hImage, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(hImage, &height));
    if (width > Y_INT_MAX || height > Y_INT_MAX || colourSpaceOf(format) == colourSpaceNone) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    *pResult = Y_TRUE;
    return Y_OK;
}

YResult write(HYImage hImage, const void* pWriteInfo, HYStream hStream)
{
    const auto& settings = *static_cast<const YPngWriteInfo*>(pWriteInfo);
    return writeAsTarget(hImage, targetFor(*imageOf(hImage)),
                         [&](const YImage& image) { return writeImage(image, settings, hStream); });
}

} // namespace y::images::pngCodec
