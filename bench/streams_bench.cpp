// Costs of the stream calls that every codec and record reader makes per value: the
// checks and the dispatch to the stream type's operation.
#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YCore.h"
#include "core/YMemoryStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct CoreStartup {
    CoreStartup() { YCoreStartup(); }
    ~CoreStartup() { YCoreShutdown(); }
};
const CoreStartup startup;

void memoryStreamWriteByte(benchmark::State& state)
{
    const auto count = state.range(0);
    for (auto _ : state) {
        HYStream hStream = nullptr;
        YMemoryStreamCreate(&hStream);
        for (int64_t i = 0; i < count; ++i) YStreamWriteByte(hStream, static_cast<YByte>(i));
        YObjectFree(hStream);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(memoryStreamWriteByte)->Arg(4096);

void memoryStreamReadChunks(benchmark::State& state)
{
    std::vector<YByte> source(1 << 20, 0x5A);
    std::vector<YByte> chunk(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        HYStream hStream = nullptr;
        YMemoryStreamCreateFromBuffer(source.data(), static_cast<YUInt32>(source.size()), &hStream);
        YUInt32 countRead = 0;
        do {
            YStreamRead(hStream, chunk.data(), static_cast<YUInt32>(chunk.size()), &countRead);
        } while (countRead != 0);
        YObjectFree(hStream);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(memoryStreamReadChunks)->Arg(64)->Arg(4096);

void binaryWriterUInt32(benchmark::State& state)
{
    const auto count = state.range(0);
    const YByteOrder order = state.range(1) != 0 ? yboBigEndian : yboLittleEndian;
    for (auto _ : state) {
        HYStream hStream = nullptr;
        HYBinaryWriter hWriter = nullptr;
        YMemoryStreamCreateWithCapacity(static_cast<YUInt32>(count * 4), &hStream);
        YBinaryWriterCreate(hStream, Y_TRUE, order, &hWriter);
        for (int64_t i = 0; i < count; ++i) YBinaryWriterWriteUInt32(hWriter, static_cast<YUInt32>(i));
        YObjectFree(hWriter);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(binaryWriterUInt32)->Args({4096, 0})->Args({4096, 1});

void binaryReaderUInt32(benchmark::State& state)
{
    const auto count = state.range(0);
    const YByteOrder order = state.range(1) != 0 ? yboBigEndian : yboLittleEndian;
    std::vector<YByte> source(static_cast<size_t>(count * 4), 0x11);
    for (auto _ : state) {
        HYStream hStream = nullptr;
        HYBinaryReader hReader = nullptr;
        YMemoryStreamCreateFromBuffer(source.data(), static_cast<YUInt32>(source.size()), &hStream);
        YBinaryReaderCreate(hStream, Y_TRUE, order, &hReader);
        YUInt32 value = 0, sum = 0;
        for (int64_t i = 0; i < count; ++i) {
            YBinaryReaderReadUInt32(hReader, &value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        YObjectFree(hReader);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(binaryReaderUInt32)->Args({4096, 0})->Args({4096, 1});

} // namespace
