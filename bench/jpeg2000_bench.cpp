// JPEG 2000 encoding and decoding through the image library (640×480 RGB with the
// FaceLossless and FaceLossy profiles, 800×750 grayscale with Fingerprint1000ppi) and
// through OpenJPEG's own JP2 codec called directly with the same settings (components
// filled from and copied back to the same pixel rows, memory streams), side by side, so
// that the adapter's overhead shows: our box layer, the converted copy, the image object.
#include "core/YMemory.h"
#include "images/YImage.h"
#include "images/YImageCopy.h"
#include "images/formats/jpeg2000/YJpeg2000.h"

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Case {
    YUInt32 width, height;
    YPixelFormat format;
    YJpeg2000Profile profile;
};

const Case cases[] = {
    {640, 480, ypfRgb, yj2kpFaceLossless},
    {640, 480, ypfRgb, yj2kpFaceLossy},
    {800, 750, ypfGrayscale, yj2kpFingerprint1000ppi},
};

const char* profileName(YJpeg2000Profile profile)
{
    switch (profile) {
    case yj2kpFaceLossless: return "FaceLossless";
    case yj2kpFaceLossy: return "FaceLossy";
    default: return "Fingerprint1000ppi";
    }
}

// A camera-like picture: smooth gradients with a little sensor noise.
HYImage makeImage(const Case& c)
{
    HYImage image = nullptr;
    YImageCreate(c.format, c.width, c.height, 0, 500, 500, &image);
    const YImage& fields = *reinterpret_cast<YImage*>(image);
    const YUInt32 channels = c.format == ypfRgb ? 3 : 1;
    std::mt19937 random(7);
    for (YUInt32 y = 0; y < c.height; ++y) {
        auto* row = static_cast<YByte*>(fields.planes[0]) + size_t{y} * fields.stride;
        for (YUInt32 x = 0; x < c.width * channels; ++x) {
            const int noise = static_cast<int>(random() % 9) - 4;
            row[x] = static_cast<YByte>(std::clamp<int>(int((x / channels + y + x % channels * 40) * 255 / (c.width + c.height)) + noise, 0, 255));
        }
    }
    return image;
}

// OpenJPEG's memory streams for the direct peer.
struct Memory {
    std::vector<YByte> bytes;
    size_t at = 0;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto& m = *static_cast<Memory*>(user);
    const size_t n = std::min<size_t>(count, m.bytes.size() - m.at);
    if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, m.bytes.data() + m.at, n);
    m.at += n;
    return n;
}

OPJ_SIZE_T writeMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto& m = *static_cast<Memory*>(user);
    if (m.bytes.size() < m.at + count) m.bytes.resize(m.at + count);
    std::memcpy(m.bytes.data() + m.at, buffer, count);
    m.at += count;
    return count;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user)
{
    auto& m = *static_cast<Memory*>(user);
    m.at += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void* user)
{
    static_cast<Memory*>(user)->at = static_cast<size_t>(position);
    return OPJ_TRUE;
}

opj_stream_t* streamOver(Memory* memory, bool input)
{
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
    opj_stream_set_user_data(stream, memory, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream, memory->bytes.size());
        opj_stream_set_read_function(stream, readMemory);
    } else {
        opj_stream_set_write_function(stream, writeMemory);
    }
    opj_stream_set_skip_function(stream, skipMemory);
    opj_stream_set_seek_function(stream, seekMemory);
    return stream;
}

// OpenJPEG's JP2 codec with the profile's settings, from the image's pixel rows.
std::vector<YByte> encodeDirectly(HYImage hImage, YJpeg2000Profile profile)
{
    const YImage& image = *reinterpret_cast<YImage*>(hImage);
    YJpeg2000WriteInfo info = {};
    YJpeg2000GetProfileWriteInfo(hImage, profile, &info);
    const YUInt32 channels = image.pixelFormat == ypfRgb ? 3 : 1;
    opj_image_cmptparm_t parameters[3] = {};
    for (YUInt32 k = 0; k < channels; ++k) {
        parameters[k].dx = parameters[k].dy = 1;
        parameters[k].w = image.width;
        parameters[k].h = image.height;
        parameters[k].prec = 8;
    }
    opj_image_t* components = opj_image_create(channels, parameters, channels == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    components->x1 = image.width;
    components->y1 = image.height;
    for (YUInt32 y = 0; y < image.height; ++y) {
        const auto* row = static_cast<const YByte*>(image.planes[0]) + size_t{y} * image.stride;
        for (YUInt32 x = 0; x < image.width; ++x) {
            for (YUInt32 k = 0; k < channels; ++k) components->comps[k].data[size_t{y} * image.width + x] = row[x * channels + k];
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.irreversible = info.irreversible;
    settings.prog_order = static_cast<OPJ_PROG_ORDER>(info.progressionOrder);
    settings.tcp_numlayers = info.layerCount;
    for (YInt32 i = 0; i < info.layerCount; ++i) settings.tcp_rates[i] = info.compressionRatios[i];
    settings.cp_disto_alloc = 1;
    settings.numresolution = std::max(info.resolutionCount, 1);
    settings.tcp_mct = channels == 3 ? 1 : 0;
    Memory memory;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &settings, components);
    opj_codec_set_threads(codec, 0);
    opj_stream_t* stream = streamOver(&memory, false);
    opj_start_compress(codec, components, stream);
    opj_encode(codec, stream);
    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(components);
    return memory.bytes;
}

// OpenJPEG's JP2 codec decoding into planes of bytes with our images' row stride.
void decodeDirectly(const std::vector<YByte>& bytes)
{
    Memory memory{bytes, 0};
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_codec_set_threads(codec, 0);
    opj_stream_t* stream = streamOver(&memory, true);
    opj_image_t* image = nullptr;
    opj_read_header(stream, codec, &image);
    opj_decode(codec, stream, image);
    opj_end_decompress(codec, stream);
    const size_t stride = (size_t{image->x1} + 3) / 4 * 4;
    std::vector<YByte> planes(stride * image->y1 * image->numcomps);
    for (OPJ_UINT32 k = 0; k < image->numcomps; ++k) {
        for (OPJ_UINT32 y = 0; y < image->y1; ++y) {
            for (OPJ_UINT32 x = 0; x < image->x1; ++x) {
                planes[(k * image->y1 + y) * stride + x] = static_cast<YByte>(image->comps[k].data[size_t{y} * image->x1 + x]);
            }
        }
    }
    benchmark::DoNotOptimize(planes.data());
    opj_image_destroy(image);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
}

void label(benchmark::State& state, const Case& c)
{
    state.SetLabel(std::string(profileName(c.profile)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c.width * c.height);
}

void encodeOurs(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    HYImage image = makeImage(c);
    for (auto _ : state) {
        void* buffer = nullptr;
        YSizeType size = 0;
        if (YJpeg2000SaveImageToMemoryWithProfile(image, c.profile, &buffer, &size) < 0) {
            state.SkipWithError("YJpeg2000SaveImageToMemoryWithProfile failed");
            break;
        }
        benchmark::DoNotOptimize(buffer);
        YMemFree(buffer);
    }
    YObjectFree(image);
    label(state, c);
}

void encodeOpenJpeg(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    HYImage image = makeImage(c);
    for (auto _ : state) benchmark::DoNotOptimize(encodeDirectly(image, c.profile));
    YObjectFree(image);
    label(state, c);
}

std::vector<YByte> ourFile(const Case& c)
{
    HYImage image = makeImage(c);
    void* buffer = nullptr;
    YSizeType size = 0;
    YJpeg2000SaveImageToMemoryWithProfile(image, c.profile, &buffer, &size);
    std::vector<YByte> bytes(static_cast<YByte*>(buffer), static_cast<YByte*>(buffer) + size);
    YMemFree(buffer);
    YObjectFree(image);
    return bytes;
}

void decodeOurs(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const std::vector<YByte> bytes = ourFile(c);
    for (auto _ : state) {
        HYImage image = nullptr;
        if (YJpeg2000LoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &image) < 0) {
            state.SkipWithError("YJpeg2000LoadImageFromMemory failed");
            break;
        }
        benchmark::DoNotOptimize(image);
        YObjectFree(image);
    }
    label(state, c);
}

void decodeOpenJpeg(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const std::vector<YByte> bytes = ourFile(c);
    for (auto _ : state) decodeDirectly(bytes);
    label(state, c);
}

} // namespace

// Each case's four figures next to each other.
BENCHMARK(encodeOurs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeOpenJpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOurs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOpenJpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
