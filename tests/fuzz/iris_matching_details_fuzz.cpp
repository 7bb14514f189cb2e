// Saved iris matching details come back from outside inside the iris template
// matcher's and the fusion matcher's details. This target reads arbitrary bytes as
// details, from memory and from a stream, and checks that what is accepted is in
// range and saves back to exactly the bytes it was read from.
#include "biometrics/matchers/YIrisMatchingDetails.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

// A version byte and the int32 score.
constexpr YSizeType savedSize = 5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;

    YIrisMatchingDetails* details = nullptr;
    const YResult fromMemory = YIrisMatchingDetailsCreateFromMemory(data, bufferSize, &details);
    require((fromMemory >= 0) == (details != nullptr));

    // The stream form reads the same and leaves the position after the record.
    HYStream stream = nullptr;
    require(YMemoryStreamCreateFromBuffer(data, bufferSize, &stream) >= 0);
    YIrisMatchingDetails* fromStream = nullptr;
    require((YIrisMatchingDetailsReadFromStream(stream, &fromStream) >= 0) == (fromMemory >= 0));

    if (details != nullptr) {
        require(details->score >= 0 && fromStream->score == details->score);
        void* saved = nullptr;
        YSizeType written = 0;
        require(YIrisMatchingDetailsSaveToMemory(details, &saved, &written) >= 0);
        require(written == savedSize && written <= bufferSize);
        require(std::memcmp(saved, data, written) == 0);
        YInt64 position = 0;
        require(YStreamGetPosition(stream, &position) >= 0 && position == savedSize);
        YMemFree(saved);
    }
    YIrisMatchingDetailsFree(fromStream);
    YIrisMatchingDetailsFree(details);
    YObjectFree(stream);
    return 0;
}
