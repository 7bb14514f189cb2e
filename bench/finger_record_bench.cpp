// The finger matchers refill one reusable record from a saved record for every
// comparison. Figures: saved records refilled per second, with the matchers' flags
// (the read only checks and indexes the bytes; the main sub-record is decoded on its
// first use) and fully decoded (every sub-record decoded, its neighbour lists
// complete), for a 60-minutia finger record and a 1,000-minutia palm record.
#include "biometrics/templates/YFingerRecord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr YTemplateFlags matcherFlags = ytfNoCopy | ytfSkipSingularPoints | ytfSkipBlockOrientations |
                                        ytfSkipCurvatures | ytfSkipGs | ytfFirstSubRecordOnly;

// A small fixed generator, so that every run measures the same records.
class Numbers {
public:
    explicit Numbers(uint32_t seed) : state_(seed) {}
    int below(int limit)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(limit));
    }

private:
    uint32_t state_;
};

struct RecordShape {
    bool palm;
    int minutiae;
    int spread; // minutiae lie in a square of this side
    YInt32 ridgeCountsType;
    int gridSide; // 0: no block orientations
};

// 60 minutiae of a 500 ppi fingerprint with octant neighbours, a core, a delta and a
// 32 x 32 grid (saved in version 2); 1,000 minutiae of a palm print with free
// neighbour lists (version 3).
constexpr RecordShape finger{false, 60, 400, yfrctEightNeighborsWithIndexes, 32};
constexpr RecordShape palm{true, 1000, 2400, yfrctVariableNeighborsWithIndexes, 0};

std::vector<YByte> savedRecord(const RecordShape& shape)
{
    HYFingerRecord hRecord = nullptr;
    const YUInt16 imageSide = shape.palm ? 4096 : 512;
    YFingerRecordCreateEx(shape.palm, imageSide, imageSide, 500, 500, 0, &hRecord);
    YFingerRecordSetMinutiaFormat(hRecord, yfmfQuality | yfmfCurvature | yfmfG);
    Numbers numbers(shape.palm ? 7 : 3);
    for (int i = 0; i < shape.minutiae; ++i) {
        const YFingerMinutia minutia{static_cast<YUInt16>(50 + numbers.below(shape.spread)),
                                     static_cast<YUInt16>(50 + numbers.below(shape.spread)),
                                     1 + numbers.below(2),
                                     static_cast<YByte>(numbers.below(256)),
                                     static_cast<YByte>(numbers.below(101)),
                                     static_cast<YByte>(numbers.below(255)),
                                     static_cast<YByte>(numbers.below(255))};
        YFingerRecordAddMinutia(hRecord, &minutia);
    }
    YFingerRecordSetRidgeCountsType(hRecord, yfrctEightNeighborsWithIndexes);
    YFingerRecordSetRidgeCountsType(hRecord, shape.ridgeCountsType);
    const YFingerCore core{200, 220, 64};
    const YFingerDelta delta{150, 380, 10, -1, 90};
    YFingerRecordAddCore(hRecord, &core);
    YFingerRecordAddDelta(hRecord, &delta);
    auto* pRecord = reinterpret_cast<YFingerRecord*>(hRecord);
    std::vector<YByte> grid(static_cast<size_t>(shape.gridSide * shape.gridSide));
    if (shape.gridSide > 0) {
        for (size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<YByte>((i / 3 + i % 7) % 120);
        pRecord->blockOrientations = grid.data();
        pRecord->blockOrientationsCapacity = static_cast<YUInt32>(grid.size());
        pRecord->boWidth = pRecord->boHeight = shape.gridSide;
    }
    YSizeType size = 0;
    YFingerRecordGetSize(hRecord, 0, &size);
    std::vector<YByte> bytes(size);
    YFingerRecordSaveToMemory(hRecord, bytes.data(), size, 0, &size);
    // The grid belongs to this function, not to the record.
    pRecord->blockOrientations = nullptr;
    pRecord->boWidth = pRecord->boHeight = 0;
    YObjectFree(hRecord);
    return bytes;
}

// Refills one reusable record from the saved record again and again; decoding
// sub-record 1 is the first use the matchers make of it.
void refill(benchmark::State& state, const RecordShape& shape, YTemplateFlags flags, bool useAll)
{
    const std::vector<YByte> bytes = savedRecord(shape);
    HYFingerRecord hRecord = nullptr;
    YFingerRecordCreate(1, 1, 1, 1, ytfReusable, &hRecord);
    auto* pRecord = reinterpret_cast<YFingerRecord*>(hRecord);
    const auto size = static_cast<YSizeType>(bytes.size());
    for (auto _ : state) {
        if (YFingerRecordReadFromMemory(hRecord, bytes.data(), size, flags, nullptr) < 0) {
            state.SkipWithError("the saved record does not read");
            break;
        }
        for (int i = 0; i < (useAll ? YFINGERR_SUB_RECORD_COUNT : 1); ++i)
            YFingerSubRecordUpdate(&pRecord->subRecords[i].base);
        benchmark::DoNotOptimize(pRecord->subRecords[0].Minutiae.Items);
    }
    state.counters["minutiae"] = pRecord->subRecords[0].Minutiae.Count;
    state.SetItemsProcessed(state.iterations());
    YObjectFree(hRecord);
}

void fingerMatcherFlags(benchmark::State& state) { refill(state, finger, matcherFlags, false); }
void fingerFullyDecoded(benchmark::State& state) { refill(state, finger, 0, true); }
void palmMatcherFlags(benchmark::State& state) { refill(state, palm, matcherFlags, false); }
void palmFullyDecoded(benchmark::State& state) { refill(state, palm, 0, true); }

BENCHMARK(fingerMatcherFlags);
BENCHMARK(fingerFullyDecoded);
BENCHMARK(palmMatcherFlags);
BENCHMARK(palmFullyDecoded);

} // namespace
