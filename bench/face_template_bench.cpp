// The saved-bytes paths that the face matchers take for every comparison: locating
// the records of a stored template, reading a field, and refilling a reusable record
// (pointing into the bytes, or copying them).
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The face extractor's blocks are 2268 bytes.
constexpr YInt32 extractorBlockSize = 2268;

// A saved template of recordCount records of blockCount extractor blocks each.
std::vector<YByte> savedTemplate(int recordCount, int blockCount)
{
    HYFaceTemplate hTemplate = nullptr;
    YFaceTemplateCreate(&hTemplate);
    std::vector<YByte> block(extractorBlockSize, 0x5A);
    for (int r = 0; r < recordCount; ++r) {
        HYFaceRecord hRecord = nullptr;
        YFaceTemplateAddRecord(hTemplate, 0, &hRecord);
        auto* pRecord = reinterpret_cast<YFaceRecord*>(hRecord);
        pRecord->blockSize = extractorBlockSize;
        pRecord->featuresVersion = 0x0302;
        for (int b = 0; b < blockCount; ++b) {
            void* owned = nullptr;
            YMemAlloc(extractorBlockSize, &owned);
            std::copy(block.begin(), block.end(), static_cast<YByte*>(owned));
            Y_LIST_ADD(pRecord->Subrecords, void*, &owned);
        }
    }
    YSizeType size = 0;
    YFaceTemplateGetSize(hTemplate, 0, &size);
    std::vector<YByte> bytes(size);
    YFaceTemplateSaveToMemory(hTemplate, bytes.data(), size, 0, &size);
    YObjectFree(hTemplate);
    return bytes;
}

void locateRecords(benchmark::State& state)
{
    std::vector<YByte> bytes = savedTemplate(static_cast<int>(state.range(0)), 1);
    const void* records[YFACET_MAX_RECORD_COUNT];
    YSizeType sizes[YFACET_MAX_RECORD_COUNT];
    YInt32 count = 0;
    for (auto _ : state) {
        YFaceTemplateGetRecordsMem(bytes.data(), static_cast<YSizeType>(bytes.size()), nullptr, nullptr, nullptr,
                                   nullptr, &count, records, sizes);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(locateRecords)->Arg(1)->Arg(10)->Arg(255);

void qualityMem(benchmark::State& state)
{
    std::vector<YByte> bytes = savedTemplate(1, 1);
    const YByte* record = bytes.data() + 10;
    YByte quality = 0;
    for (auto _ : state) {
        YFaceRecordGetQualityMem(record, static_cast<YSizeType>(bytes.size() - 10), &quality);
        benchmark::DoNotOptimize(quality);
    }
}
BENCHMARK(qualityMem);

// Refilling one reusable record from a stored record of range(0) blocks.
void refill(benchmark::State& state, YTemplateFlags flags)
{
    const int blockCount = static_cast<int>(state.range(0));
    std::vector<YByte> bytes = savedTemplate(1, blockCount);
    const YByte* record = bytes.data() + 10;
    const auto recordSize = static_cast<YSizeType>(bytes.size() - 10);
    HYFaceRecord hRecord = nullptr;
    YFaceRecordCreate(flags, &hRecord);
    for (auto _ : state) {
        YFaceRecordReadFromMemory(hRecord, record, recordSize, 0, nullptr);
        benchmark::DoNotOptimize(reinterpret_cast<YFaceRecord*>(hRecord)->Subrecords.Items);
    }
    YObjectFree(hRecord);
    state.SetBytesProcessed(state.iterations() * blockCount * extractorBlockSize);
}

void refillNoCopy(benchmark::State& state) { refill(state, ytfReusable | ytfNoCopy); }
BENCHMARK(refillNoCopy)->Arg(1)->Arg(25);

void refillCopying(benchmark::State& state) { refill(state, ytfReusable); }
BENCHMARK(refillCopying)->Arg(1)->Arg(25);

} // namespace
