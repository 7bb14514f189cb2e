// Saved iris templates are read in place on the identification path: the matchers
// locate their records and refill one reusable record per side from each. This target
// feeds arbitrary bytes to every reader of saved iris templates and records: the
// check, the build with reusable, no-copy and first-record flags, the locate and Mem
// getters, and the refill of a copying and a pointing reusable record; then it checks
// that what was accepted saves and reads back unchanged.
#include "biometrics/templates/YIrisTemplate.h"
#include "fuzz/record_list_template_fuzz.h"

#include <cstdint>

namespace {

using yfuzz::require;

// Touches every pixel of the record's images, so that an image that strays outside
// its memory is caught by the sanitizer; a record read from saved bytes has no image
// or the two code images.
void touchImages(HYIrisRecord hRecord)
{
    const auto* pRecord = reinterpret_cast<const YIrisRecord*>(hRecord);
    require(pRecord->Features.Count == 0 || pRecord->Features.Count == 2);
    unsigned sum = 0;
    for (YInt32 i = 0; i < pRecord->Features.Count; ++i) {
        const YIrisFeatureImage& image = Y_LIST_ITEMS(pRecord->Features, YIrisFeatureImage)[i];
        for (size_t j = 0; j < size_t{image.width} * image.height; ++j) sum += image.pixels[j];
    }
    volatile unsigned sink = sum;
    (void)sink;
}

// The matchers' path: locate the records in place, read their eye positions and other
// fields, refill one copying and one pointing reusable record from each.
void locateAndRefill(const YByte* data, YSizeType size)
{
    YInt32 count = -1;
    const YResult counted = YIrisTemplateGetRecordCountMem(data, size, &count);
    const void* records[YIRIST_MAX_RECORD_COUNT];
    YSizeType sizes[YIRIST_MAX_RECORD_COUNT];
    YInt32 located = 0;
    if (YIrisTemplateGetRecordsMem(data, size, nullptr, nullptr, nullptr, nullptr, &located, records, sizes) < 0) {
        return;
    }
    // Locating takes a bare record as it is; counting checks its header first.
    if (counted >= 0) require(located == count);
    HYIrisRecord copying = nullptr, pointing = nullptr;
    require(YIrisRecordCreate(1, 1, ytfReusable, &copying) >= 0);
    require(YIrisRecordCreate(1, 1, ytfReusable | ytfNoCopy, &pointing) >= 0);
    for (YInt32 i = 0; i < located; ++i) {
        YByte position = 0, quality = 0;
        YInt16 width = 0, height = 0, featuresVersion = 0;
        const YResult header = YIrisRecordGetPositionMem(records[i], sizes[i], &position);
        YIrisRecordGetQualityMem(records[i], sizes[i], &quality);
        YIrisRecordGetWidthMem(records[i], sizes[i], &width);
        YIrisRecordGetHeightMem(records[i], sizes[i], &height);
        YIrisRecordGetFeaturesVersionMem(records[i], sizes[i], &featuresVersion);
        const YResult checked = YIrisRecordCheck(records[i], sizes[i]);
        YIrisRecordReadInfo info{};
        const YResult copied = YIrisRecordReadFromMemory(copying, records[i], sizes[i], 0, &info);
        const YResult pointed = YIrisRecordReadFromMemory(pointing, records[i], sizes[i], 0, nullptr);
        require((checked >= 0) == (copied >= 0) && (copied >= 0) == (pointed >= 0));
        if (copied < 0) continue;
        // What reads has a header the Mem getters accept, and the position they read.
        require(header >= 0 && position == reinterpret_cast<const YIrisRecord*>(copying)->position);
        touchImages(copying);
        touchImages(pointing);
    }
    YObjectFree(copying);
    YObjectFree(pointing);
}

struct IrisTemplateTraits : yfuzz::RecordListReadRules {
    using ReadInfo = YIrisTemplateReadInfo;
    static constexpr auto check = YIrisTemplateCheck;
    static constexpr auto createFromMemory = YIrisTemplateCreateFromMemory;
    static constexpr auto getRecordCount = YIrisTemplateGetRecordCount;
    static constexpr auto getRecord = YIrisTemplateGetRecord;
    static constexpr auto getSize = YIrisTemplateGetSize;
    static constexpr auto saveToMemory = YIrisTemplateSaveToMemory;
    static constexpr auto readInfoDispose = YIrisTemplateReadInfoDispose;
    static void touchRecord(HYObject hRecord) { touchImages(hRecord); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    const YResult checked = YIrisTemplateCheck(data, bufferSize);
    locateAndRefill(data, bufferSize);

    yfuzz::buildWithEveryFlagSet<IrisTemplateTraits>(data, bufferSize, checked);
    return 0;
}
