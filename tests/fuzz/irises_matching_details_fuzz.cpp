// Saved iris template matching details come back from outside inside the fusion
// matcher's details. This target reads arbitrary bytes as details, from memory and
// from a stream, and checks that what is accepted is in range, reads the same both
// ways and saves back to exactly the bytes it was read from.
#include "biometrics/matchers/YirissMatchingDetails.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

void requireInRange(const YirissMatchingDetails& details)
{
    require(details.score >= 0 && details.itemCount >= 0 && details.itemCount <= 255);
    for (YInt32 i = 0; i < details.itemCount; ++i) {
        const YirissMatchingDetailsItem& item = details.items[i];
        require(item.score >= 0 && item.galleryRecordIndex >= -1 && item.galleryRecordIndex <= 255);
        require(item.details == nullptr || item.details->score >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YirissMatchingDetails* details = nullptr;
    const YResult fromMemory = YirissMatchingDetailsCreateFromMemory(data, bufferSize, &details);
    require((fromMemory >= 0) == (details != nullptr));

    HYStream stream = nullptr;
    require(YMemoryStreamCreateFromBuffer(data, bufferSize, &stream) >= 0);
    YirissMatchingDetails* fromStream = nullptr;
    require((YirissMatchingDetailsReadFromStream(stream, &fromStream) >= 0) == (fromMemory >= 0));

    if (details != nullptr) {
        requireInRange(*details);
        void* saved = nullptr;
        YSizeType savedSize = 0;
        require(YirissMatchingDetailsSaveToMemory(details, &saved, &savedSize) >= 0);
        // Every field is kept as read: the saved form is the bytes the reader took.
        require(savedSize <= bufferSize && std::memcmp(saved, data, savedSize) == 0);
        YInt64 position = 0;
        require(YStreamGetPosition(stream, &position) >= 0 && position == static_cast<YInt64>(savedSize));
        void* savedFromStream = nullptr;
        YSizeType streamSavedSize = 0;
        require(YirissMatchingDetailsSaveToMemory(fromStream, &savedFromStream, &streamSavedSize) >= 0);
        require(streamSavedSize == savedSize && std::memcmp(savedFromStream, saved, savedSize) == 0);
        YMemFree(savedFromStream);
        YMemFree(saved);
    }
    YirissMatchingDetailsFree(fromStream);
    YirissMatchingDetailsFree(details);
    YObjectFree(stream);
    return 0;
}
