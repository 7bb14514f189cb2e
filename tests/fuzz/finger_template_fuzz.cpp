// Saved finger and palm templates are read in place on the finger and palm matching
// paths: the matchers locate their records and tell a palm template by its magic. This
// target feeds arbitrary bytes to every reader of saved finger and palm templates: the
// check, the build with the matchers' record flags, the locate and the kind and count
// getters; it checks that located records lie inside the buffer and are of the
// template's kind, that the getters agree with the locate, and that what was accepted
// saves and reads back unchanged.
#include "biometrics/templates/YFingerTemplate.h"
#include "fuzz/record_list_template_fuzz.h"

#include <cstdint>

namespace {

using yfuzz::require;

constexpr YTemplateFlags version3 = 0x30000000;
constexpr YTemplateFlags matcherFlags = ytfNoCopy | ytfSkipSingularPoints | ytfSkipBlockOrientations |
                                        ytfSkipCurvatures | ytfSkipGs | ytfFirstSubRecordOnly;

// Decodes every sub-record and reads its minutiae, so that a sub-record that strays
// outside its memory is caught by the sanitizer; a lazily read record may fail here.
void touchSubRecords(HYFingerRecord hRecord)
{
    auto* pRecord = reinterpret_cast<YFingerRecord*>(hRecord);
    for (YFingerSubRecord& subRecord : pRecord->subRecords) {
        if (YFingerSubRecordUpdate(&subRecord.base) < 0) continue;
        YInt32 count = 0;
        require(YFingerSubRecordGetMinutiaCount(&subRecord.base, &count) >= 0);
        for (YInt32 i = 0; i < count; ++i) {
            YFingerMinutia minutia{};
            require(YFingerSubRecordGetMinutia(&subRecord.base, i, &minutia) >= 0);
        }
    }
}

// The matchers' path: the kind, the count and the records located in place.
void locateAndClassify(const YByte* data, YSizeType size)
{
    YInt32 palmMem = -1, countMem = -1;
    const YResult kind = YFingerTemplateIsPalmMem(data, size, &palmMem);
    const YResult counted = YFingerTemplateGetRecordCountMem(data, size, &countMem);
    YInt32 isPalm = -1, count = -1;
    YByte majorVersion = 0xFF;
    const void* records[YFINGERT_MAX_RECORD_COUNT];
    YSizeType sizes[YFINGERT_MAX_RECORD_COUNT];
    if (YFingerTemplateGetRecordsMem(data, size, &isPalm, &majorVersion, nullptr, nullptr, nullptr, &count, records,
                                     sizes) < 0) {
        return;
    }
    require(count >= 0 && count <= YFINGERT_MAX_RECORD_COUNT && (isPalm == 0 || isPalm == 1));
    for (YInt32 i = 0; i < count; ++i) {
        const auto* record = static_cast<const YByte*>(records[i]);
        require(record >= data && sizes[i] <= size - static_cast<YSizeType>(record - data));
    }
    if (majorVersion == 0) return; // a bare record: its own getters judge it
    require(kind >= 0 && palmMem == isPalm && counted >= 0 && countMem == count);
    // Every record of a template is of the template's kind: a palm record only from
    // version 3 on.
    for (YInt32 i = 0; i < count; ++i) {
        const auto* record = static_cast<const YByte*>(records[i]);
        require(isPalm == 0 || (record[3] >> 4) >= 3);
        YInt32 impressionType = 0;
        if ((record[3] >> 4) >= 3 && YFingerRecordGetImpressionTypeMem(record, sizes[i], &impressionType) >= 0) {
            require((impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE) == (isPalm != 0));
        }
    }
}

struct FingerTemplateTraits : yfuzz::RecordListReadRules {
    using ReadInfo = YFingerTemplateReadInfo;
    static constexpr YTemplateFlags flagSets[] = {
        0,
        ytfReusable | ytfAllowRefill,
        matcherFlags,
        ytfNoCopy | ytfFirstRecordOnly,
        ytfSkipRidgeCounts | ytfSkipQualities | ytfFirstRecordOnly,
    };
    // Version 3 holds every record; a finger record may be too large for version 2.
    static constexpr YTemplateFlags saveFlags = version3;
    static constexpr YTemplateFlags lazyFlags = ytfNoCopy | ytfReusable;
    static bool readsAsCheck(YTemplateFlags flags) { return flags == 0; }
    static constexpr auto check = YFingerTemplateCheck;
    static constexpr auto createFromMemory = YFingerTemplateCreateFromMemory;
    static constexpr auto getRecordCount = YFingerTemplateGetRecordCount;
    static constexpr auto getRecord = YFingerTemplateGetRecord;
    static constexpr auto getSize = YFingerTemplateGetSize;
    static constexpr auto saveToMemory = YFingerTemplateSaveToMemory;
    static constexpr auto readInfoDispose = YFingerTemplateReadInfoDispose;
    static void touchRecord(HYObject hRecord) { touchSubRecords(hRecord); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    const YResult checked = YFingerTemplateCheck(data, bufferSize);
    locateAndClassify(data, bufferSize);

    yfuzz::buildWithEveryFlagSet<FingerTemplateTraits>(data, bufferSize, checked);
    return 0;
}
