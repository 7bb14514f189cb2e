/*
 * Chooses a stream format for a capture device, sets it, and records what the device reports
 * afterwards. The record is both request and answer: its size and rate guide the choice, and its
 * fields are then overwritten from the device's current format. Capabilities are fetched one at a
 * time into a shared buffer, and either the one at a given index or the best match for the size is
 * set. Nothing is returned, so a caller learns the outcome by reading the record.
 */
#include "modules/capture/DeviceFormat.h"

#include "platform/media/media_type.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace capture {

using namespace media;

namespace {


constexpr double unitsPerSecond = 10000000.0;

// The result points into the type's own format block, so it is valid only while that type lives.
const VIDEOINFOHEADER* videoInfoOf(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_VideoInfo || type.cbFormat < sizeof(VIDEOINFOHEADER) || type.pbFormat == nullptr)
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

int64_t absoluteOf(int32_t value)
{
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    return std::abs(static_cast<int64_t>(value));
}

// The result is empty for a failed call and for an index past the end, which gives S_FALSE. The
// buffer must have room for the capability structure that the device writes.
HandedOutMediaType capabilityAt(IAMStreamConfig& config, int32_t index, std::vector<uint8_t>& caps)
{
    AM_MEDIA_TYPE* type = nullptr;
    if (config.GetStreamCaps(index, &type, caps.data()) != S_OK) {
        DeleteMediaType(type);
        return nullptr;
    }
    return HandedOutMediaType(type);
}

// The capability of the record's size to ask for. Each candidate whose bit count is at
// least the highest met so far raises that mark, and becomes the choice when its
// compression code is also below the lowest chosen so far: so RGB (code 0) at the top
// bit count is preferred to any FOURCC.
HandedOutMediaType bestCapability(IAMStreamConfig& config, int32_t count, std::vector<uint8_t>& caps,
                             const DeviceRecord& record)
{
    HandedOutMediaType best;
    int32_t highestBitCount = 0;
    // Codes must be strictly below this to be chosen at all. Given 16 bits with code 500, then 24
    // bits with code 0, then 16 bits with code 0, the first is taken, the second replaces it and
    // the third is skipped for its lower bit count.
    uint32_t lowestCompression = 2147483647u;
    for (int32_t index = 0; index < count; ++index) {
        HandedOutMediaType type = capabilityAt(config, index, caps);
        const VIDEOINFOHEADER* info = type ? videoInfoOf(*type) : nullptr;
        if (info == nullptr || info->bmiHeader.biWidth != record.width ||
            absoluteOf(info->bmiHeader.biHeight) != absoluteOf(record.height))
            continue;
        const int32_t bitCount = info->bmiHeader.biBitCount;
        if (bitCount < highestBitCount) continue;
        highestBitCount = bitCount;
        if (info->bmiHeader.biCompression >= lowestCompression) continue;
        lowestCompression = info->bmiHeader.biCompression;
        // Moved out of the loop variable, which would otherwise free the type at the end of the
        // pass.
        best = std::move(type);
    }
    return best;
}

void readCurrentFormat(IAMStreamConfig& config, DeviceRecord& record)
{
    AM_MEDIA_TYPE* handedOut = nullptr;
    const HRESULT result = config.GetFormat(&handedOut);
    const HandedOutMediaType type(handedOut);
    // On each early return the record keeps the values that were asked for.
    if (FAILED(result) || !type) return;
    const VIDEOINFOHEADER* info = videoInfoOf(*type);
    if (info == nullptr) return;
    record.width = info->bmiHeader.biWidth;
    record.height = static_cast<int32_t>(absoluteOf(info->bmiHeader.biHeight));
    record.bitCount = info->bmiHeader.biBitCount;
    record.compression = info->bmiHeader.biCompression;
    record.frameRate = info->AvgTimePerFrame > 0
                           ? static_cast<float>(unitsPerSecond / static_cast<double>(info->AvgTimePerFrame))
                           : 0.0f;
}

} // namespace

void setDeviceFormat(ICaptureGraphBuilder2* builder, IBaseFilter* device, int formatIndex, DeviceRecord& record)
{
    if (builder == nullptr || device == nullptr) return;
    ComPtr<IAMStreamConfig> config;
    if (FAILED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device, IID_IAMStreamConfig,
                                      reinterpret_cast<void**>(config.put()))) ||
        !config)
        return;
    int32_t count = 0;
    int32_t capsSize = 0;
    if (SUCCEEDED(config->GetNumberOfCapabilities(&count, &capsSize))) {
        std::vector<uint8_t> caps(
            std::max<size_t>(static_cast<size_t>(std::max(capsSize, 0)), sizeof(VIDEO_STREAM_CONFIG_CAPS)));
        HandedOutMediaType chosen;
        if (formatIndex >= 0) {
            // A capability picked by index is set as the device gave it, without applying the
            // record's rate.
            chosen = capabilityAt(*config, formatIndex, caps);
        } else {
            chosen = bestCapability(*config, count, caps, record);
            const VIDEOINFOHEADER* info = chosen ? videoInfoOf(*chosen) : nullptr;
            // A rate of 30 becomes 333333 units per frame, the fraction being cut off. With a rate
            // of 0 the capability keeps its own time per frame.
            if (info != nullptr && record.frameRate > 0)
                reinterpret_cast<VIDEOINFOHEADER*>(chosen->pbFormat)->AvgTimePerFrame =
                    static_cast<REFERENCE_TIME>(unitsPerSecond / record.frameRate);
        }
        if (chosen) config->SetFormat(chosen.get());
    }
    // Read even when nothing was chosen or the device refused the format, so the record shows what
    // is in force rather than what was requested.
    readCurrentFormat(*config, record);
}

} // namespace capture
