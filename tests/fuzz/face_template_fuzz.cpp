// Saved face templates come from the watch-list database and are read in place by the
// matchers. This target feeds arbitrary bytes to every reader of saved face templates
// and records: the check, the build with the flags the matchers and the engine use,
// the locate and Mem getters, and reusable refills; then it checks that what was
// accepted saves and reads back consistently.
#include "biometrics/templates/YFaceTemplate.h"
#include "fuzz/record_list_template_fuzz.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

// Touches every byte of the record's blocks, so that a block pointer that strays
// outside its memory is caught by the sanitizer.
void touchBlocks(HYFaceRecord hRecord)
{
    const auto* pRecord = reinterpret_cast<const YFaceRecord*>(hRecord);
    unsigned sum = 0;
    for (YInt32 i = 0; i < pRecord->Subrecords.Count; ++i) {
        const auto* block = static_cast<const YByte*>(Y_LIST_ITEMS(pRecord->Subrecords, void*)[i]);
        for (YInt32 j = 0; j < pRecord->blockSize; ++j) sum += block[j];
    }
    volatile unsigned sink = sum;
    (void)sink;
}

// The matchers' path: locate the records in place, read their fields, refill one
// reusable record per side from each.
void locateAndRefill(const YByte* data, YSizeType size)
{
    YInt32 count = -1;
    YResult counted = YFaceTemplateGetRecordCountMem(data, size, &count);
    const void* records[YFACET_MAX_RECORD_COUNT];
    YSizeType sizes[YFACET_MAX_RECORD_COUNT];
    YInt32 located = 0;
    if (YFaceTemplateGetRecordsMem(data, size, nullptr, nullptr, nullptr, nullptr, &located, records, sizes) < 0) {
        return;
    }
    // Locating takes a bare record as it is; counting checks its header first.
    if (counted >= 0) require(located == count);
    HYFaceRecord copying = nullptr, pointing = nullptr;
    require(YFaceRecordCreate(ytfReusable, &copying) >= 0);
    require(YFaceRecordCreate(ytfReusable | ytfNoCopy, &pointing) >= 0);
    for (YInt32 i = 0; i < located; ++i) {
        YByte quality = 0;
        YInt16 featuresVersion = 0;
        YFaceRecordGetQualityMem(records[i], sizes[i], &quality);
        YFaceRecordGetFeaturesVersionMem(records[i], sizes[i], &featuresVersion);
        YResult checked = YFaceRecordCheck(records[i], sizes[i]);
        YFaceRecordReadInfo info{};
        YResult copied = YFaceRecordReadFromMemory(copying, records[i], sizes[i], 0, &info);
        YResult pointed = YFaceRecordReadFromMemory(pointing, records[i], sizes[i], 0, nullptr);
        require((checked >= 0) == (copied >= 0) && (copied >= 0) == (pointed >= 0));
        if (copied < 0) continue;
        touchBlocks(copying);
        touchBlocks(pointing);
        const auto* pCopying = reinterpret_cast<const YFaceRecord*>(copying);
        for (YInt32 b = 0; b < pCopying->Subrecords.Count; ++b) {
            require(reinterpret_cast<uintptr_t>(Y_LIST_ITEMS(pCopying->Subrecords, void*)[b]) % 16 == 0 ||
                    pCopying->blockSize == 0);
        }
    }
    YObjectFree(copying);
    YObjectFree(pointing);
}

struct FaceTemplateTraits : yfuzz::RecordListReadRules {
    using ReadInfo = YFaceTemplateReadInfo;
    static constexpr auto check = YFaceTemplateCheck;
    static constexpr auto createFromMemory = YFaceTemplateCreateFromMemory;
    static constexpr auto getRecordCount = YFaceTemplateGetRecordCount;
    static constexpr auto getRecord = YFaceTemplateGetRecord;
    static constexpr auto getSize = YFaceTemplateGetSize;
    static constexpr auto saveToMemory = YFaceTemplateSaveToMemory;
    static constexpr auto readInfoDispose = YFaceTemplateReadInfoDispose;
    static void touchRecord(HYObject hRecord) { touchBlocks(hRecord); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YResult checked = YFaceTemplateCheck(data, bufferSize);
    locateAndRefill(data, bufferSize);

    yfuzz::buildWithEveryFlagSet<FaceTemplateTraits>(data, bufferSize, checked);
    return 0;
}
