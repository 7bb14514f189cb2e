// JPEG encoding and decoding of a 640×480 and a 1920×1080 RGB picture at quality 75,
// through the image library's memory functions and through libjpeg-turbo called
// directly with the same settings (memory destination and source, one scanline per
// call, a new output block per decode), so that the adapter's overhead shows: streams
// in 4096-byte blocks, the marker scan, the converted copy and the image object.
#include "core/YMemory.h"
#include "images/YImageCopy.h"
#include "images/formats/jpeg/YJpeg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int quality = 75;

// A camera-like frame: smooth gradients with a little sensor noise.
struct Picture {
    YUInt32 width, height, stride;
    std::vector<YByte> pixels;
};

Picture makePicture(YUInt32 width, YUInt32 height)
{
    Picture picture{width, height, (width * 3 + 3) / 4 * 4, {}};
    picture.pixels.resize(size_t{picture.stride} * height);
    std::mt19937 random(7);
    for (YUInt32 y = 0; y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) {
            YByte* pixel = &picture.pixels[size_t{y} * picture.stride + x * 3];
            const int noise = static_cast<int>(random() % 9) - 4;
            pixel[0] = static_cast<YByte>(std::clamp<int>(x * 255 / width + noise, 0, 255));
            pixel[1] = static_cast<YByte>(std::clamp<int>(y * 255 / height + noise, 0, 255));
            pixel[2] = static_cast<YByte>(std::clamp<int>((x + y) * 128 / (width + height) + 64 + noise, 0, 255));
        }
    }
    return picture;
}

HYImage imageOf(const Picture& picture)
{
    HYImage image = nullptr;
    YImageCreateFromData(ypfRgb, picture.width, picture.height, 0, 0, 0, static_cast<YInt32>(picture.stride),
                         picture.pixels.data(), &image);
    return image;
}

// libjpeg-turbo's own encoding of the picture, as our writer sets it up.
std::vector<YByte> encodeDirectly(const Picture& picture)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<YByte*>(&picture.pixels[size_t{cinfo.next_scanline} * picture.stride]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<YByte> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// libjpeg-turbo's own decoding into a new block with our images' row stride.
void decodeDirectly(const std::vector<YByte>& bytes)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (size_t{cinfo.output_width} * 3 + 3) / 4 * 4;
    auto* pixels = static_cast<YByte*>(std::malloc(stride * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + size_t{cinfo.output_scanline} * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
}

void label(benchmark::State& state, const Picture& picture)
{
    state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * picture.width * picture.height);
}

void encodeOurs(benchmark::State& state)
{
    const Picture picture = makePicture(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)));
    HYImage image = imageOf(picture);
    for (auto _ : state) {
        void* buffer = nullptr;
        YSizeType size = 0;
        if (YJpegSaveImageToMemory(image, quality, &buffer, &size) < 0) {
            state.SkipWithError("YJpegSaveImageToMemory failed");
            break;
        }
        benchmark::DoNotOptimize(buffer);
        YMemFree(buffer);
    }
    YObjectFree(image);
    label(state, picture);
}

void encodeLibjpeg(benchmark::State& state)
{
    const Picture picture = makePicture(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(encodeDirectly(picture));
    label(state, picture);
}

void decodeOurs(benchmark::State& state)
{
    const Picture picture = makePicture(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)));
    const std::vector<YByte> bytes = encodeDirectly(picture);
    for (auto _ : state) {
        HYImage image = nullptr;
        if (YJpegLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &image) < 0) {
            state.SkipWithError("YJpegLoadImageFromMemory failed");
            break;
        }
        benchmark::DoNotOptimize(image);
        YObjectFree(image);
    }
    label(state, picture);
}

void decodeLibjpeg(benchmark::State& state)
{
    const Picture picture = makePicture(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)));
    const std::vector<YByte> bytes = encodeDirectly(picture);
    for (auto _ : state) decodeDirectly(bytes);
    label(state, picture);
}

// Each pair side by side: ours, then libjpeg-turbo alone.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK(encodeOurs)->Apply(sizes);
BENCHMARK(encodeLibjpeg)->Apply(sizes);
BENCHMARK(decodeOurs)->Apply(sizes);
BENCHMARK(decodeLibjpeg)->Apply(sizes);

} // namespace
