// Saved face templates come from the watch-list database and are read in place by the
// matchers. This target feeds arbitrary bytes to every reader of saved face templates
// and records: the check, the build with the flags the matchers and the engine use,
// the locate and Mem getters, and reusable refills; then it checks that what was
// accepted saves and reads back consistently.
#include "biometrics/templates/YFaceTemplate.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>
#include <vector>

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

std::vector<YByte> save(HYFaceTemplate hTemplate)
{
    YSizeType size = 0;
    require(YFaceTemplateGetSize(hTemplate, 0, &size) >= 0);
    std::vector<YByte> bytes(size);
    YSizeType written = 0;
    require(YFaceTemplateSaveToMemory(hTemplate, bytes.data(), size, 0, &written) >= 0 && written == size);
    return bytes;
}

std::vector<YByte> readAndSave(const std::vector<YByte>& bytes)
{
    HYFaceTemplate hTemplate = nullptr;
    require(YFaceTemplateCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, nullptr,
                                          &hTemplate) >= 0);
    std::vector<YByte> saved = save(hTemplate);
    YObjectFree(hTemplate);
    return saved;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YResult checked = YFaceTemplateCheck(data, bufferSize);
    locateAndRefill(data, bufferSize);

    const YTemplateFlags flagSets[] = {0, ytfReusable, ytfNoCopy | ytfFirstRecordOnly,
                                       ytfReusable | ytfNoCopy | ytfFirstRecordOnly};
    for (YTemplateFlags flags : flagSets) {
        YFaceTemplateReadInfo info{};
        HYFaceTemplate hTemplate = nullptr;
        YResult created = YFaceTemplateCreateFromMemory(data, bufferSize, flags, &info, &hTemplate);
        // Whatever the check accepts builds; without ytfFirstRecordOnly the reverse holds too.
        if (checked >= 0) require(created >= 0);
        if ((flags & ytfFirstRecordOnly) == 0) require((created >= 0) == (checked >= 0));
        if (created < 0) {
            require(hTemplate == nullptr && info.records == nullptr);
            continue;
        }
        YInt32 count = 0;
        require(YFaceTemplateGetRecordCount(hTemplate, &count) >= 0 && count == info.recordCount);
        for (YInt32 i = 0; i < count; ++i) {
            HYFaceRecord hRecord = nullptr;
            require(YFaceTemplateGetRecord(hTemplate, i, &hRecord) >= 0);
            touchBlocks(hRecord);
        }
        // A saved template is valid; once re-read (readers take at most 25 blocks of
        // each record) it saves and reads back unchanged.
        std::vector<YByte> saved = save(hTemplate);
        require(YFaceTemplateCheck(saved.data(), static_cast<YSizeType>(saved.size())) >= 0);
        std::vector<YByte> again = readAndSave(saved);
        require(readAndSave(again) == again);
        YFaceTemplateReadInfoDispose(&info);
        YObjectFree(hTemplate);
    }
    return 0;
}
