// The fusion matcher's saved details come back from outside with the finger, face,
// iris and palm details nested in them. This target reads arbitrary bytes as details,
// from memory and from a stream, and checks that what is accepted has its sub-records
// of the right palm kind, reads the same both ways, and that saving, reading back and
// saving again gives the same bytes (older versions, nested ones too, are saved as
// the current ones).
#include "biometrics/matchers/YMatchingDetails.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using yfuzz::require;

std::vector<uint8_t> saved(const YMatchingDetails* pDetails)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    require(YMatchingDetailsSaveToMemory(pDetails, &buffer, &size) >= 0);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YMatchingDetails* details = nullptr;
    const YResult fromMemory = YMatchingDetailsCreateFromMemory(data, bufferSize, &details);
    require((fromMemory >= 0) == (details != nullptr));

    HYStream stream = nullptr;
    require(YMemoryStreamCreateFromBuffer(data, bufferSize, &stream) >= 0);
    YMatchingDetails* fromStream = nullptr;
    require((YMatchingDetailsReadFromStream(stream, &fromStream) >= 0) == (fromMemory >= 0));

    if (details != nullptr) {
        require(details->score >= 0);
        require(details->fingers == nullptr || details->fingers->isPalm == Y_FALSE);
        require(details->palms == nullptr || details->palms->isPalm == Y_TRUE);
        const std::vector<uint8_t> first = saved(details);
        require(saved(fromStream) == first);
        // A record of the current version keeps its version and score as read; the
        // nested records behind them may be of older versions, saved as their current ones.
        constexpr size_t headerSize = 5;
        if (data[0] == 3) require(first.size() >= headerSize && std::memcmp(first.data(), data, headerSize) == 0);
        YMatchingDetails* again = nullptr;
        require(YMatchingDetailsCreateFromMemory(first.data(), first.size(), &again) >= 0);
        require(saved(again) == first);
        YMatchingDetailsFree(again);
    }
    YMatchingDetailsFree(fromStream);
    YMatchingDetailsFree(details);
    YObjectFree(stream);
    return 0;
}
