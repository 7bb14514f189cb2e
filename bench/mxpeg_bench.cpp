// MxPEG decoding through the whole pipeline (stream source, parser, software scan
// decoder, frame buffer) on 100 frames of 640x480 written by our own MxPEG writer:
// full frames, and frames coding only the changed tiles (about 15% of them), beside
// libjpeg-turbo decoding the same 100 pictures as full JPEGs to RGB. Each reports
// decoded frames per second; the decoder writes every coded tile into its RGB picture,
// and libjpeg-turbo every row into an RGB buffer. The JPEG converter on the same two
// streams reports converted frames per second: each frame becomes a whole JPEG image.
#include "support/mxpeg_pipeline.h"
#include "support/mxpeg_reference_decoder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mxpegtest;

constexpr int frameCount = 100;
constexpr int width = 640;
constexpr int height = 480;

// The pictures: each one the previous with a few rectangles repainted.
const std::vector<RgbPicture>& pictures()
{
    static const std::vector<RgbPicture> all = [] {
        std::vector<RgbPicture> list{syntheticPicture(width, height, 1)};
        while (list.size() < frameCount) {
            list.push_back(withChangedRegions(list.back(), static_cast<unsigned>(list.size()), 4));
        }
        return list;
    }();
    return all;
}

struct Stream {
    Bytes bytes;
    double codedTiles = 0; // share of the tiles that the frames code
};

// The frames as one MxPEG stream, tables in the first frame only; the closing SOI hands
// the last frame on.
Stream mxpegStream(bool changedTilesOnly)
{
    MxpegStreamWriter writer;
    MxpegFrameOptions options;
    options.changedTilesOnly = changedTilesOnly;
    Stream stream;
    long coded = 0;
    for (const RgbPicture& picture : pictures()) {
        const Bytes frame = writer.frame(picture, options);
        stream.bytes.insert(stream.bytes.end(), frame.begin(), frame.end());
        coded += writer.lastCodedTiles();
    }
    const Bytes end = MxpegStreamWriter::startOfImage();
    stream.bytes.insert(stream.bytes.end(), end.begin(), end.end());
    stream.codedTiles = static_cast<double>(coded) / (frameCount * ((width + 15) / 16) * ((height + 15) / 16));
    return stream;
}

void decodeMxpeg(benchmark::State& state, const Stream& stream)
{
    for (auto _ : state) {
        MxpegPipeline pipeline(new PlannedSource(stream.bytes.data(), stream.bytes.size()), false);
        pipeline.run();
        if (pipeline.dumper().framesReceived() != frameCount) {
            state.SkipWithError("not every frame decoded");
            break;
        }
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frameCount, benchmark::Counter::kIsRate);
    state.counters["coded_tiles"] = stream.codedTiles;
    state.counters["stream_bytes"] = static_cast<double>(stream.bytes.size());
}

void BM_MxpegFullFrames(benchmark::State& state)
{
    static const Stream stream = mxpegStream(false);
    decodeMxpeg(state, stream);
}

void BM_MxpegChangedTiles(benchmark::State& state)
{
    static const Stream stream = mxpegStream(true);
    decodeMxpeg(state, stream);
}

void convertMxpeg(benchmark::State& state, const Stream& stream)
{
    for (auto _ : state) {
        MxpegJpegPipeline pipeline(new PlannedSource(stream.bytes.data(), stream.bytes.size()));
        std::size_t images = 0;
        while (pipeline.parser().processStreamBytes(1 << 16) > 0) {
            images += pipeline.takeImages().size();
        }
        images += pipeline.takeImages().size();
        if (images != frameCount) {
            state.SkipWithError("not every frame converted");
            break;
        }
    }
    state.counters["converted_frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frameCount, benchmark::Counter::kIsRate);
    state.counters["coded_tiles"] = stream.codedTiles;
}

void BM_MxpegToJpegFullFrames(benchmark::State& state)
{
    static const Stream stream = mxpegStream(false);
    convertMxpeg(state, stream);
}

void BM_MxpegToJpegChangedTiles(benchmark::State& state)
{
    static const Stream stream = mxpegStream(true);
    convertMxpeg(state, stream);
}

void BM_LibjpegTurboFullJpegs(benchmark::State& state)
{
    static const std::vector<Bytes> jpegs = [] {
        MxpegStreamWriter writer({MxpegSampling::y22u11v11, 75, true});
        std::vector<Bytes> list;
        for (const RgbPicture& picture : pictures()) {
            list.push_back(writer.frame(picture));
        }
        return list;
    }();
    for (auto _ : state) {
        for (const Bytes& jpeg : jpegs) {
            benchmark::DoNotOptimize(decodeToRgb(jpeg).rgb.data());
        }
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frameCount, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MxpegFullFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MxpegChangedTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MxpegToJpegFullFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MxpegToJpegChangedTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboFullJpegs)->Unit(benchmark::kMillisecond);

} // namespace
