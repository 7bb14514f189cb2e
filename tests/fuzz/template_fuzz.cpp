// Saved template containers reach the fusion matcher as bytes, which it takes apart in
// place for every gallery template. This target feeds arbitrary bytes to the
// container's readers: the locate (with and without part out-arguments), the check and
// the build with a read info that is then disposed; it checks that located parts lie
// inside the buffer, that the build agrees with the check and fills a read info for
// exactly the parts it built, and that an accepted container saves and reads back
// unchanged.
#include "biometrics/templates/YTemplate.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <vector>

namespace {

using yfuzz::require;
using Bytes = std::vector<YByte>;

constexpr YTemplateFlags version3 = 0x30000000; // holds every finger record
constexpr YTemplateFlags flagSets[] = {0, ytfNoCopy | ytfFirstRecordOnly, ytfReusable};

void locate(const YByte* data, YSizeType size)
{
    YByte major = 0xFF, minor = 0xFF, headerSize = 0xFF;
    YUInt32 storedSize = 0;
    const YResult header =
        YTemplateGetPartsMem(data, size, &major, &minor, &storedSize, &headerSize, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
    const void* parts[4] = {};
    YSizeType sizes[4] = {};
    const YResult located = YTemplateGetPartsMem(data, size, nullptr, nullptr, nullptr, nullptr, &parts[0], &sizes[0],
                                                 &parts[1], &sizes[1], &parts[2], &sizes[2], &parts[3], &sizes[3]);
    if (located < 0) return;
    require(header >= 0);
    require(major == 0 ? storedSize == 0 : storedSize <= size && headerSize >= 10);
    for (int i = 0; i < 4; ++i) {
        if (parts[i] == nullptr) {
            require(sizes[i] == 0);
            continue;
        }
        const auto* part = static_cast<const YByte*>(parts[i]);
        require(part >= data && sizes[i] <= size - static_cast<YSizeType>(part - data));
    }
}

Bytes save(HYTemplate hTemplate)
{
    YSizeType size = 0;
    require(YTemplateGetSize(hTemplate, version3, &size) >= 0);
    Bytes bytes(size);
    YSizeType written = 0;
    require(YTemplateSaveToMemory(hTemplate, bytes.data(), size, version3, &written) >= 0 && written == size);
    return bytes;
}

Bytes readAndSave(const Bytes& bytes)
{
    HYTemplate hTemplate = nullptr;
    require(YTemplateCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, nullptr, &hTemplate) >=
            0);
    Bytes saved = save(hTemplate);
    YObjectFree(hTemplate);
    return saved;
}

// The read info holds a part's read info exactly when the container holds the part.
void requireReadInfoMatches(HYTemplate hTemplate, const YTemplateReadInfo& info)
{
    HYObject parts[4] = {};
    require(YTemplateGetFingers(hTemplate, &parts[0]) >= 0 && YTemplateGetFaces(hTemplate, &parts[1]) >= 0 &&
            YTemplateGetIrises(hTemplate, &parts[2]) >= 0 && YTemplateGetPalms(hTemplate, &parts[3]) >= 0);
    const void* infos[4] = {info.fingers, info.faces, info.irises, info.palms};
    for (int i = 0; i < 4; ++i) require((parts[i] != nullptr) == (infos[i] != nullptr));
}

void build(const YByte* data, YSizeType size, YResult checked)
{
    for (YTemplateFlags flags : flagSets) {
        YTemplateReadInfo info{};
        HYTemplate hTemplate = nullptr;
        const YResult created = YTemplateCreateFromMemory(data, size, flags, &info, &hTemplate);
        if (checked >= 0) require(created >= 0);
        if (flags == 0) require((created >= 0) == (checked >= 0));
        if (created < 0) {
            require(hTemplate == nullptr && info.fingers == nullptr && info.faces == nullptr &&
                    info.irises == nullptr && info.palms == nullptr);
            continue;
        }
        requireReadInfoMatches(hTemplate, info);
        // Records read lazily from bytes the check refused may fail when saved.
        if (checked >= 0) {
            const Bytes saved = save(hTemplate);
            require(YTemplateCheck(saved.data(), static_cast<YSizeType>(saved.size())) >= 0);
            const Bytes again = readAndSave(saved);
            require(readAndSave(again) == again);
        }
        require(YTemplateReadInfoDispose(&info) >= 0);
        require(info.fingers == nullptr && info.faces == nullptr && info.irises == nullptr && info.palms == nullptr);
        YObjectFree(hTemplate);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    const YResult checked = YTemplateCheck(data, bufferSize);
    locate(data, bufferSize);
    build(data, bufferSize, checked);
    return 0;
}
