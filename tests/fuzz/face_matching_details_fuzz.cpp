// Saved face matching details come back from outside inside the fusion matcher's
// details. This target reads arbitrary bytes as details, from memory and from a
// stream, and checks that what is accepted is in range and saves back to exactly the
// bytes it was read from.
#include "biometrics/matchers/YfacesMatchingDetails.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

void checkRanges(const YfacesMatchingDetails& details)
{
    require(details.score >= 0.0 && details.score <= 1.0);
    require(details.probeRecordIndex >= -1 && details.probeRecordIndex <= 255);
    require(details.itemCount >= 0 && details.itemCount <= 255);
    for (YInt32 i = 0; i < details.itemCount; ++i) {
        require(details.items[i].score >= 0.0 && details.items[i].score <= 1.0);
        require(details.items[i].galleryRecordIndex >= -1 && details.items[i].galleryRecordIndex <= 255);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YfacesMatchingDetails* details = nullptr;
    const YResult fromMemory = YfacesMatchingDetailsCreateFromMemory(data, bufferSize, &details);
    require((fromMemory >= 0) == (details != nullptr));

    // The stream form reads the same and leaves the position after the record.
    HYStream stream = nullptr;
    require(YMemoryStreamCreateFromBuffer(data, bufferSize, &stream) >= 0);
    YfacesMatchingDetails* fromStream = nullptr;
    require((YfacesMatchingDetailsReadFromStream(stream, &fromStream) >= 0) == (fromMemory >= 0));

    if (details != nullptr) {
        checkRanges(*details);
        void* saved = nullptr;
        YSizeType savedSize = 0;
        require(YfacesMatchingDetailsSaveToMemory(details, &saved, &savedSize) >= 0);
        require(savedSize == 12 + 10 * static_cast<YSizeType>(details->itemCount) && savedSize <= bufferSize);
        require(std::memcmp(saved, data, savedSize) == 0);
        YInt64 position = 0;
        require(YStreamGetPosition(stream, &position) >= 0 && position == savedSize);
        require(fromStream->itemCount == details->itemCount);
        YMemFree(saved);
    }
    YfacesMatchingDetailsFree(fromStream);
    YfacesMatchingDetailsFree(details);
    YObjectFree(stream);
    return 0;
}
