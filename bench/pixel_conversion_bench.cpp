// The grayscale copy of every camera frame (24-bit RGB to 8-bit gray, direct path) and
// one conversion through the generic path (24-bit RGB to 16-bit gray over normalised
// rows), each beside a plain loop doing the same arithmetic, so that the cost of the
// engine itself (set-up per frame, a call per row) shows.
#include "images/pixels/YPixelConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Frame {
    YUInt32 width, height;
    std::vector<YByte> rgb;
    std::vector<YByte> out;

    Frame(YUInt32 w, YUInt32 h, YUInt32 outBytesPerPixel)
        : width(w), height(h), rgb(size_t{w} * h * 3), out(size_t{w} * h * outBytesPerPixel)
    {
        std::mt19937 random(7);
        for (YByte& b : rgb) b = static_cast<YByte>(random());
    }
};

void convertFrame(Frame& frame, YPixelFormat dstFormat, YUInt32 outBytesPerPixel)
{
    void* dst[1] = {frame.out.data()};
    const void* src[1] = {frame.rgb.data()};
    YPixelConverter* converter = nullptr;
    YPixelConverterCreate(dstFormat, nullptr, nullptr, nullptr, 0, dst, YInt64{frame.width} * outBytesPerPixel,
                          ypfRgb, nullptr, nullptr, nullptr, 0, src, YInt64{frame.width} * 3, frame.width, 0,
                          &converter);
    for (YUInt32 y = 0; y < frame.height; ++y) YPixelConverterConvertRow(converter);
    YPixelConverterFree(converter);
}

void reportPixels(benchmark::State& state, const Frame& frame)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frame.width * frame.height);
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
}

void engineRgbToGray(benchmark::State& state)
{
    Frame frame(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)), 1);
    for (auto _ : state) {
        convertFrame(frame, ypfGrayscale, 1);
        benchmark::DoNotOptimize(frame.out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, frame);
}
BENCHMARK(engineRgbToGray)->Args({640, 480})->Args({1920, 1080});

void plainLoopRgbToGray(benchmark::State& state)
{
    Frame frame(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)), 1);
    for (auto _ : state) {
        const YByte* in = frame.rgb.data();
        YByte* out = frame.out.data();
        for (size_t i = 0, n = size_t{frame.width} * frame.height; i < n; ++i, in += 3) {
            out[i] = static_cast<YByte>((299u * in[0] + 587u * in[1] + 114u * in[2] + 500u) / 1000u);
        }
        benchmark::DoNotOptimize(frame.out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, frame);
}
BENCHMARK(plainLoopRgbToGray)->Args({640, 480})->Args({1920, 1080});

void engineGenericRgbToGray16(benchmark::State& state)
{
    Frame frame(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)), 2);
    for (auto _ : state) {
        convertFrame(frame, ypfGrayscale16, 2);
        benchmark::DoNotOptimize(frame.out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, frame);
}
BENCHMARK(engineGenericRgbToGray16)->Args({640, 480});

// Each channel to 0..1, the weighted gray in double precision, rounded half up into
// 0..65535: what the generic path does for this pair.
void plainLoopRgbToGray16(benchmark::State& state)
{
    Frame frame(static_cast<YUInt32>(state.range(0)), static_cast<YUInt32>(state.range(1)), 2);
    for (auto _ : state) {
        const YByte* in = frame.rgb.data();
        YByte* out = frame.out.data();
        for (size_t i = 0, n = size_t{frame.width} * frame.height; i < n; ++i, in += 3) {
            const double gray = (299.0 * (in[0] / 255.0) + 587.0 * (in[1] / 255.0) + 114.0 * (in[2] / 255.0)) / 1000.0;
            const auto value = static_cast<uint16_t>(std::floor(65535.0 * gray + 0.5));
            out[2 * i] = static_cast<YByte>(value);
            out[2 * i + 1] = static_cast<YByte>(value >> 8);
        }
        benchmark::DoNotOptimize(frame.out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, frame);
}
BENCHMARK(plainLoopRgbToGray16)->Args({640, 480});

} // namespace
