// What the fuzz targets over saved record-list templates (face, iris, finger) share:
// the build from arbitrary bytes with each set of flags, held against the check, and
// the round trip of what was accepted. A target describes its template in a traits
// structure based on RecordListReadRules (whose rules it may narrow):
//
//     struct Traits : yfuzz::RecordListReadRules {
//         using ReadInfo = YFaceTemplateReadInfo;
//         static constexpr auto check = YFaceTemplateCheck;            // and createFromMemory,
//         static void touchRecord(HYObject hRecord);                   // getRecordCount, getRecord,
//     };                                                               // getSize, saveToMemory,
//                                                                      // readInfoDispose
#pragma once

#include "biometrics/templates/YTemplateFlags.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <vector>

namespace yfuzz {

// How the face and iris templates read; the finger template narrows these.
struct RecordListReadRules {
    // The flag sets the matchers and the engine read with.
    static constexpr YTemplateFlags flagSets[] = {0, ytfReusable, ytfNoCopy | ytfFirstRecordOnly,
                                                  ytfReusable | ytfNoCopy | ytfFirstRecordOnly};
    // The flags every save is made with.
    static constexpr YTemplateFlags saveFlags = 0;
    // Records read with any of these flags are fully checked only when first used:
    // such a build may succeed where the check fails, and then need not save.
    static constexpr YTemplateFlags lazyFlags = 0;
    // Whether a build with these flags succeeds exactly when the check does.
    static bool readsAsCheck(YTemplateFlags flags) { return (flags & ytfFirstRecordOnly) == 0; }
};

template <typename Traits>
std::vector<YByte> saveTemplate(HYObject hTemplate)
{
    YSizeType size = 0;
    require(Traits::getSize(hTemplate, Traits::saveFlags, &size) >= 0);
    std::vector<YByte> bytes(size);
    YSizeType written = 0;
    require(Traits::saveToMemory(hTemplate, bytes.data(), size, Traits::saveFlags, &written) >= 0 &&
            written == size);
    return bytes;
}

template <typename Traits>
std::vector<YByte> readAndSaveTemplate(const std::vector<YByte>& bytes)
{
    HYObject hTemplate = nullptr;
    require(Traits::createFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, nullptr, &hTemplate) >=
            0);
    std::vector<YByte> saved = saveTemplate<Traits>(hTemplate);
    YObjectFree(hTemplate);
    return saved;
}

// Builds a template from the bytes with each flag set: whatever the check accepted
// builds, and with flags that read as the check only that; every record built is
// touched; a built template (unless lazily read from bytes the check refused) saves to
// a valid template that, once re-read, saves and reads back unchanged.
template <typename Traits>
void buildWithEveryFlagSet(const uint8_t* data, YSizeType size, YResult checked)
{
    for (YTemplateFlags flags : Traits::flagSets) {
        typename Traits::ReadInfo info{};
        HYObject hTemplate = nullptr;
        const YResult created = Traits::createFromMemory(data, size, flags, &info, &hTemplate);
        if (checked >= 0) require(created >= 0);
        if (Traits::readsAsCheck(flags)) require((created >= 0) == (checked >= 0));
        if (created < 0) {
            require(hTemplate == nullptr && info.records == nullptr);
            continue;
        }
        YInt32 count = 0;
        require(Traits::getRecordCount(hTemplate, &count) >= 0 && count == info.recordCount);
        for (YInt32 i = 0; i < count; ++i) {
            HYObject hRecord = nullptr;
            require(Traits::getRecord(hTemplate, i, &hRecord) >= 0);
            Traits::touchRecord(hRecord);
        }
        if (checked >= 0 || (flags & Traits::lazyFlags) == 0) {
            const std::vector<YByte> saved = saveTemplate<Traits>(hTemplate);
            require(Traits::check(saved.data(), static_cast<YSizeType>(saved.size())) >= 0);
            const std::vector<YByte> again = readAndSaveTemplate<Traits>(saved);
            require(readAndSaveTemplate<Traits>(again) == again);
        }
        Traits::readInfoDispose(&info);
        YObjectFree(hTemplate);
    }
}

} // namespace yfuzz
