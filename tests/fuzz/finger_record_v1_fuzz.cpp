// Version-1 finger records and coded block-orientation grids come from outside, in
// stored templates. This target feeds arbitrary bytes to the version-1 reader, with
// the flag sets the matchers and the engine use, into new and refilled records, and
// to the grid decoder; it checks that what is read is a consistent record and that a
// decoded grid codes and decodes back to itself.
#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using yfuzz::require;
namespace yt = y::templates;

struct RecordFree {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};

// What every record read must satisfy: one list per minutia, minutiae and singular
// points inside the image, the grid inside its storage.
void checkRecord(const YFingerRecord& record)
{
    const YFingerSubRecord& subRecord = record.subRecords[yfsrSubRecord];
    require(subRecord.Minutiae.Count <= YFINGERR_MAX_FINGER_MINUTIA_COUNT);
    require(subRecord.MinutiaeNeighbors.Count == subRecord.Minutiae.Count);
    for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) {
        const YFingerMinutia& minutia = yt::minutiaeOf(subRecord)[i];
        require(yt::pointInsideRecord(record, minutia.x, minutia.y));
        require(minutia.type >= 0 && minutia.type <= 2);
    }
    require(record.Cores.Count <= YFINGERR_MAX_FINGER_CORE_COUNT);
    require(record.Deltas.Count <= YFINGERR_MAX_FINGER_DELTA_COUNT);
    require(record.DoubleCores.Count <= YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT);
    for (YInt32 i = 0; i < record.Cores.Count; ++i) {
        const YFingerCore& core = Y_LIST_ITEMS(record.Cores, YFingerCore)[i];
        require(yt::pointInsideRecord(record, core.x, core.y) && core.angle >= -1 && core.angle <= 255);
    }
    const YInt64 cells = YInt64{record.boWidth} * record.boHeight;
    require(cells <= record.blockOrientationsCapacity);
    unsigned sum = 0;
    for (YInt64 i = 0; i < cells; ++i) sum += record.blockOrientations[i];
    volatile unsigned sink = sum;
    (void)sink;
}

// Uses what was read: the neighbour search over the minutiae, the version-1 size and a
// clone.
void useRecord(HYFingerRecord hRecord)
{
    YSizeType size = 0;
    require(YFingerRecordGetSizeV1(hRecord, 0, &size) >= 0);
    for (YInt32 type : {yfrctEightNeighbors, yfrctFourNeighborsWithIndexes, yfrctVariableNeighborsWithIndexes})
        require(YFingerRecordSetRidgeCountsType(hRecord, type) >= 0);
    YInt32 count = 0;
    require(YFingerRecordGetMinutiaCount(hRecord, &count) >= 0);
    YFingerMinutiaNeighbor neighbors[YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT];
    for (YInt32 i = 0; i < count; ++i) require(YFingerRecordGetMinutiaNeighbors(hRecord, i, neighbors) >= 0);
    HYFingerRecord hClone = nullptr;
    require(YFingerRecordClone(hRecord, &hClone) >= 0);
    YObjectFree(hClone);
}

void readRecords(const YByte* data, YSizeType size)
{
    const YTemplateFlags flagSets[] = {0, ytfSkipSingularPoints | ytfSkipBlockOrientations,
                                       ytfSkipCurvatures | ytfSkipGs,
                                       ytfSkipSingularPoints | ytfSkipBlockOrientations | ytfSkipCurvatures | ytfSkipGs};
    YInt64 sizeRead = -1;
    for (YTemplateFlags flags : flagSets) {
        for (bool refill : {false, true}) {
            HYFingerRecord hRecord = nullptr;
            require(YFingerRecordCreate(1, 1, 1, 1, refill ? ytfReusable : 0, &hRecord) >= 0);
            std::unique_ptr<YObject, RecordFree> holder(hRecord);
            YFingerRecord& record = *yt::fingerRecordOf(hRecord);
            // A refill reads into a record that held another one and was reset.
            if (refill) {
                yt::readFingerRecordV1(record, data, size, 0, true, nullptr);
                yt::resetFingerRecord(record);
            }
            YFingerRecordReadInfo info{};
            if (yt::readFingerRecordV1(record, data, size, flags, refill, &info) < 0) continue;
            require(info.majorVersion == 1 && info.headerSize == 0 && info.size <= size);
            // The same bytes take the same size whatever is skipped.
            require(sizeRead < 0 || sizeRead == info.size);
            sizeRead = info.size;
            checkRecord(record);
            useRecord(hRecord);
        }
    }
}

// Cells as a grid reads back after coding: values 120-254 become 127.
std::vector<YByte> asRecoded(std::vector<YByte> grid)
{
    for (YByte& cell : grid)
        if (cell >= 120 && cell != YFINGERR_NO_BLOCK_ORIENTATION) cell = 127;
    return grid;
}

std::vector<YByte> decodeGrid(const YByte* codes, YSizeType available, YInt32 width, YInt32 height,
                              YSizeType* pConsumed, YResult* pResult)
{
    std::vector<YByte> grid(static_cast<size_t>(width * height));
    *pResult = yt::decodeBlockOrientations(codes, available, width, height, grid.data(), pConsumed);
    return grid;
}

// The first two bytes give the grid's sides, the rest are its codes.
void decodeGrids(const YByte* data, YSizeType size)
{
    if (size < 2) return;
    const YInt32 width = data[0] % yt::maxBlockGridSide + 1, height = data[1] % yt::maxBlockGridSide + 1;
    YSizeType consumed = 0, measured = 0;
    YResult decoded = 0;
    const std::vector<YByte> grid = decodeGrid(data + 2, size - 2, width, height, &consumed, &decoded);
    const YResult measuredResult = yt::decodeBlockOrientations(data + 2, size - 2, width, height, nullptr, &measured);
    require(decoded == measuredResult);
    if (decoded < 0) return;
    require(consumed == measured && consumed <= size - 2);

    std::vector<YByte> codes(grid.size() + 2);
    const YSizeType length = yt::encodeBlockOrientations(width, height, grid.data(), codes.data());
    require(length <= codes.size() && codes[0] == width - 1 && codes[1] == height - 1);
    YResult again = 0;
    const std::vector<YByte> recoded = decodeGrid(codes.data() + 2, length - 2, width, height, &consumed, &again);
    require(again == 0 && consumed == length - 2 && recoded == asRecoded(grid));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    readRecords(data, bufferSize);
    decodeGrids(data, bufferSize);
    return 0;
}
