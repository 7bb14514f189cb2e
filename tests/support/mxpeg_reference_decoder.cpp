/*
 * Decodes JPEG images with libjpeg, to pixels or to quantized DCT coefficients, as reference
 * results for tests. The pixel functions share decode() and differ in the settings they pass;
 * decodeWithMxpegColours applies its own colour conversion to the YCbCr result. Errors from
 * libjpeg surface as std::runtime_error, after the decompressor has been destroyed.
 */
#include "support/mxpeg_reference_decoder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace mxpegtest {

namespace {

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Throwing instead lets the callers' catch blocks clean up.
void throwOnError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    throw std::runtime_error(text);
}

// Decodes with the colour space and method that configure() sets; three samples a pixel.
template <class Configure>
RgbPicture decode(const Bytes& jpeg, Configure configure)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // Installed before jpeg_create_decompress, since that call can already report an error.
    errors.error_exit = throwOnError;
    jpeg_create_decompress(&info);
    RgbPicture picture;
    try {
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        // Settings go between reading the header, which sets defaults that would overwrite them,
        // and starting decompression, which uses them.
        configure(info);
        jpeg_start_decompress(&info);
        picture.width = static_cast<int>(info.output_width);
        picture.height = static_cast<int>(info.output_height);
        picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = picture.rgb.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(picture.width) * 3;
            // Each call advances output_scanline, which moves both the row pointer and the loop
            // on.
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return picture;
}

int roundUp(int value, int multiple)
{
    // Integer division drops the remainder: 5 with multiple 2 gives 6 / 2 * 2 = 6, while 4 stays
    // 4. The multiple must be positive.
    return (value + multiple - 1) / multiple * multiple;
}

std::uint8_t channel(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

RgbPicture decodeToYCbCr(const Bytes& jpeg)
{
    return decode(jpeg, [](jpeg_decompress_struct& info) {
        info.out_color_space = JCS_YCbCr;
        info.dct_method = JDCT_ISLOW;
        // Subsampled chroma is repeated for each pixel it covers instead of being interpolated
        // between neighbours.
        info.do_fancy_upsampling = FALSE;
    });
}

RgbPicture decodeWithMxpegColours(const Bytes& jpeg)
{
    RgbPicture picture = decodeToYCbCr(jpeg);
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        // All three samples are read before the first is overwritten, as the conversion is done in
        // place.
        const int y = picture.rgb[i];
        const int u = picture.rgb[i + 1] - 128;
        const int v = picture.rgb[i + 2] - 128;
        // Weights are in 1024ths. With y = 100 and v = 20 the sum is 102400 + 23340 = 125740, and
        // the shift gives 122. Sums outside a byte are clamped: y = 250 and v = 100 give 363,
        // stored as 255.
        picture.rgb[i] = channel((1024 * y + 1167 * v) >> 10);
        picture.rgb[i + 1] = channel((1024 * y - 403 * u - 595 * v) >> 10);
        picture.rgb[i + 2] = channel((1024 * y + 2081 * u) >> 10);
    }
    return picture;
}

RgbPicture decodeToRgb(const Bytes& jpeg)
{
    // The colour conversion is libjpeg's own, and the DCT method and upsampling keep their
    // defaults, unlike in decodeToYCbCr.
    return decode(jpeg, [](jpeg_decompress_struct& info) { info.out_color_space = JCS_RGB; });
}

JpegCoefficients readJpegCoefficients(const Bytes& jpeg)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = throwOnError;
    jpeg_create_decompress(&info);
    // A scan whose last zero bits were left unwritten draws a warning; it reads the same.
    errors.output_message = [](j_common_ptr) {};
    JpegCoefficients result;
    try {
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        // Yields the coefficients as stored, before dequantization and inverse DCT. The arrays
        // belong to info, so everything needed is copied out before it is destroyed.
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
        result.width = static_cast<int>(info.image_width);
        result.height = static_cast<int>(info.image_height);
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& source = info.comp_info[c];
            JpegCoefficients::Component component;
            component.id = source.component_id;
            component.horizontalFactor = source.h_samp_factor;
            component.verticalFactor = source.v_samp_factor;
            // Whole MCUs: the blocks past the picture's edge that fill the last MCU.
            component.blocksAcross = roundUp(static_cast<int>(source.width_in_blocks), source.h_samp_factor);
            component.blocksDown = roundUp(static_cast<int>(source.height_in_blocks), source.v_samp_factor);
            for (int row = 0; row < component.blocksDown; ++row) {
                // Fetches one block row for reading only; the pointer is used before the next
                // fetch, which may invalidate it.
                JBLOCKARRAY rows = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c],
                                                                   static_cast<JDIMENSION>(row), 1, FALSE);
                for (int column = 0; column < component.blocksAcross; ++column) {
                    std::array<std::int16_t, 64> block{};
                    std::copy(rows[0][column], rows[0][column] + 64, block.begin());
                    component.blocks.push_back(block);
                }
            }
            // The table has the same natural order as the block's coefficients, so entry i scales
            // coefficient i.
            std::copy(source.quant_table->quantval, source.quant_table->quantval + 64, component.quantization.begin());
            if (c == 2) {
                result.quantizationTableOfRed = source.quant_tbl_no;
            }
            result.components.push_back(std::move(component));
        }
        jpeg_finish_decompress(&info);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace mxpegtest
