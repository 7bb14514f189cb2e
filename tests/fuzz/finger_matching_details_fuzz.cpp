// Saved finger and palm matching details come back from outside inside the finger
// template matcher's and the fusion matcher's details. This target reads arbitrary
// bytes as details, from memory and from a stream, and checks that what is accepted
// is in range, saves, and reads back the same; a version-3 record saves back to
// exactly the bytes it was read from.
#include "biometrics/matchers/YFingerMatchingDetails.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

void requireInRange(const YFingerMatchingDetails& details)
{
    const YInt32 maxPairs = details.isPalm ? YFINGERMD_MAX_PALM_PAIRS : YFINGERMD_MAX_FINGER_PAIRS;
    require(details.score >= 0 && (details.isPalm == 0 || details.isPalm == 1));
    for (const auto& slot : details.subRecords) {
        require(slot.pairCount >= -1 && slot.pairCount <= maxPairs && slot.pairCount <= slot.pairCapacity);
        for (YInt32 i = 0; i < slot.pairCount; ++i)
            require(slot.pairs[i].probeIndex < maxPairs && slot.pairs[i].galleryIndex < maxPairs);
        require(slot.score >= -1 && slot.consistentPairCount >= -1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YFingerMatchingDetails* details = nullptr;
    const YResult fromMemory = YFingerMatchingDetailsCreateFromMemory(data, bufferSize, &details);
    require((fromMemory >= 0) == (details != nullptr));

    HYStream stream = nullptr;
    require(YMemoryStreamCreateFromBuffer(data, bufferSize, &stream) >= 0);
    YFingerMatchingDetails* fromStream = nullptr;
    require((YFingerMatchingDetailsReadFromStream(stream, &fromStream) >= 0) == (fromMemory >= 0));

    if (details != nullptr) {
        requireInRange(*details);
        void* saved = nullptr;
        YSizeType written = 0;
        require(YFingerMatchingDetailsSaveToMemory(details, &saved, &written) >= 0);
        YInt64 position = 0;
        require(YStreamGetPosition(stream, &position) >= 0);
        if (data[0] == 3) require(written == position && std::memcmp(saved, data, written) == 0);
        YFingerMatchingDetails* again = nullptr;
        require(YFingerMatchingDetailsCreateFromMemory(saved, written, &again) >= 0);
        require(again->score == details->score && again->isPalm == details->isPalm);
        for (int k = 0; k < YFINGERMD_SUB_RECORD_COUNT; ++k)
            require(again->subRecords[k].pairCount == details->subRecords[k].pairCount);
        YFingerMatchingDetailsFree(again);
        YMemFree(saved);
    }
    YFingerMatchingDetailsFree(fromStream);
    YFingerMatchingDetailsFree(details);
    YObjectFree(stream);
    return 0;
}
