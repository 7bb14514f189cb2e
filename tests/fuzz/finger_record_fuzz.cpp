// Saved finger and palm records come from outside and are refilled, mostly with
// ytfNoCopy, for every finger comparison. This target feeds arbitrary bytes to the
// check, to records created and refilled with the flag sets the matchers use, to the
// lazy decoding of every sub-record and to the saved-buffer getters, and checks:
//   - a read that copies succeeds exactly when the same read with ytfNoCopy succeeds
//     and all its sub-records then decode, and both records save the same bytes;
//   - a refilled reusable record holds what a new one read from the same bytes holds;
//   - whatever reads saves (in version 3 always; in version 2 unless its 16-bit size
//     cannot say the record's size), and the saved bytes read and save back
//     identically;
//   - the getters accept every buffer that reads, and agree with what was read.
#include "biometrics/templates/YFingerRecord.h"
#include "core/YErrors.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using yfuzz::require;

struct RecordFree {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using Record = std::unique_ptr<YObject, RecordFree>;
using Bytes = std::vector<YByte>;

constexpr YTemplateFlags version3 = 0x30000000;
constexpr YTemplateFlags matcherFlags = ytfNoCopy | ytfSkipSingularPoints | ytfSkipBlockOrientations |
                                        ytfSkipCurvatures | ytfSkipGs | ytfFirstSubRecordOnly;
// Read flag sets; each is also read without ytfNoCopy.
constexpr YTemplateFlags readFlagSets[] = {
    ytfNoCopy,
    matcherFlags,
    matcherFlags & ~ytfFirstSubRecordOnly,
    ytfNoCopy | ytfSkipRidgeCounts | ytfSkipQualities,
    ytfNoCopy | ytfFirstSubRecordOnly | ytfSkipBlockOrientations,
};

const YFingerRecord& fieldsOf(const Record& record) { return *reinterpret_cast<const YFingerRecord*>(record.get()); }

YResult create(const YByte* data, YSizeType size, YTemplateFlags flags, Record* pRecord)
{
    HYFingerRecord hRecord = nullptr;
    const YResult result = YFingerRecordCreateFromMemory(data, size, flags, nullptr, &hRecord);
    require((result >= 0) == (hRecord != nullptr));
    pRecord->reset(hRecord);
    return result;
}

// Decodes every sub-record and reads every neighbour list.
bool useAll(HYFingerRecord hRecord)
{
    auto* pRecord = reinterpret_cast<YFingerRecord*>(hRecord);
    for (YFingerSubRecord& subRecord : pRecord->subRecords) {
        if (YFingerSubRecordUpdate(&subRecord.base) < 0) return false;
        require(subRecord.decoded && subRecord.MinutiaeNeighbors.Count == subRecord.Minutiae.Count);
        YFingerMinutiaNeighbor neighbors[YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT];
        for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i)
            require(YFingerSubRecordGetMinutiaNeighbors(&subRecord.base, i, neighbors) >= 0);
    }
    return true;
}

Bytes save(HYFingerRecord hRecord, YTemplateFlags flags, YResult* pResult)
{
    YSizeType size = 0;
    *pResult = YFingerRecordGetSize(hRecord, flags, &size);
    if (*pResult < 0) return {};
    Bytes bytes(size);
    YSizeType written = 0;
    const YResult saved = YFingerRecordSaveToMemory(hRecord, bytes.data(), size, flags, &written);
    require(saved >= 0 && written == size);
    return bytes;
}

// Saved bytes read back and save again to the same bytes.
void requireStable(const Bytes& saved, YTemplateFlags flags)
{
    Record again;
    require(create(saved.data(), static_cast<YSizeType>(saved.size()), 0, &again) >= 0);
    YResult result = 0;
    require(save(again.get(), flags, &result) == saved && result >= 0);
}

// Whatever reads saves: in version 3 always, in the kind's default version unless
// version 2 cannot say the size. Gives the version-3 bytes.
Bytes requireSaves(const Record& record)
{
    YResult result = 0;
    const Bytes v3 = save(record.get(), version3, &result);
    require(result >= 0);
    requireStable(v3, version3);
    const Bytes chosen = save(record.get(), 0, &result);
    const bool palm = fieldsOf(record).impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE;
    require(result >= 0 || (!palm && result == Y_ERROR_OVERFLOW));
    if (result >= 0) requireStable(chosen, 0);
    return v3;
}

// The getters accept what reads; they agree with the fields every version stores or
// defaults, and a signed record's sizes.
void requireGettersAgree(const YByte* data, YSizeType size, const Record& record)
{
    const YFingerRecord& fields = fieldsOf(record);
    YInt32 position = -1, impression = -1, pattern = -1;
    YByte quality = 0, g = 0;
    YUInt16 cbeff = 0, width = 0, height = 0, horz = 0, vert = 0;
    require(YFingerRecordGetPositionMem(data, size, &position) >= 0 && position == fields.position);
    require(YFingerRecordGetImpressionTypeMem(data, size, &impression) >= 0 && impression == fields.impressionType);
    require(YFingerRecordGetPatternClassMem(data, size, &pattern) >= 0 && pattern == fields.patternClass);
    require(YFingerRecordGetQualityMem(data, size, &quality) >= 0 && quality == fields.quality);
    require(YFingerRecordGetGMem(data, size, &g) >= 0 && g == fields.g);
    require(YFingerRecordGetCbeffProductTypeMem(data, size, &cbeff) >= 0 && cbeff == fields.cbeffProductType);
    require(YFingerRecordGetWidthMem(data, size, &width) >= 0 && YFingerRecordGetHeightMem(data, size, &height) >= 0 &&
            YFingerRecordGetHorzResolutionMem(data, size, &horz) >= 0 &&
            YFingerRecordGetVertResolutionMem(data, size, &vert) >= 0);
    const bool signedRecord = size >= 3 && data[0] == 'Y' && data[1] == 'F' && data[2] == 'R';
    if (signedRecord) {
        require(width == fields.width && height == fields.height && horz == fields.horzResolution &&
                vert == fields.vertResolution);
    }
}

// The getters on any bytes: each succeeds or fails, and reads nothing past the buffer.
void callGetters(const YByte* data, YSizeType size)
{
    YUInt16 u16 = 0;
    YInt32 i32 = 0;
    YByte u8 = 0;
    YFingerRecordGetWidthMem(data, size, &u16);
    YFingerRecordGetHeightMem(data, size, &u16);
    YFingerRecordGetHorzResolutionMem(data, size, &u16);
    YFingerRecordGetVertResolutionMem(data, size, &u16);
    YFingerRecordGetPositionMem(data, size, &i32);
    YFingerRecordGetImpressionTypeMem(data, size, &i32);
    YFingerRecordGetPatternClassMem(data, size, &i32);
    YFingerRecordGetQualityMem(data, size, &u8);
    YFingerRecordGetGMem(data, size, &u8);
    YFingerRecordGetCbeffProductTypeMem(data, size, &u16);
}

void readAndSave(const YByte* data, YSizeType size)
{
    const YResult checked = YFingerRecordCheck(data, size);
    Record full;
    require((create(data, size, 0, &full) >= 0) == (checked >= 0));
    if (checked >= 0) {
        requireGettersAgree(data, size, full);
        require(useAll(full.get()));
        requireSaves(full);
    }

    HYFingerRecord hRefilled = nullptr;
    require(YFingerRecordCreate(1, 1, 1, 1, ytfReusable, &hRefilled) >= 0);
    Record refilled(hRefilled);
    for (YTemplateFlags lazyFlags : readFlagSets) {
        const YTemplateFlags copyFlags = lazyFlags & ~ytfNoCopy;
        Record copied, lazy;
        const YResult copiedResult = create(data, size, copyFlags, &copied);
        const YResult lazyResult = create(data, size, lazyFlags, &lazy);
        const bool lazyDecoded = lazyResult >= 0 && useAll(lazy.get());
        require((copiedResult >= 0) == lazyDecoded);
        if (copiedResult < 0) continue;
        require(useAll(copied.get()));
        const Bytes v3 = requireSaves(copied);
        YResult result = 0;
        require(save(lazy.get(), version3, &result) == v3 && result >= 0);

        // A refill leaves nothing of the record read before: it holds what a new
        // reusable record read from the same bytes holds.
        Record reusable;
        require(create(data, size, copyFlags | ytfReusable, &reusable) >= 0 && useAll(reusable.get()));
        require(YFingerRecordReadFromMemory(hRefilled, data, size, lazyFlags, nullptr) >= 0 && useAll(hRefilled));
        const Bytes expected = save(reusable.get(), version3, &result);
        require(result >= 0 && save(hRefilled, version3, &result) == expected && result >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    callGetters(data, bufferSize);
    readAndSave(data, bufferSize);
    return 0;
}
