/*
 * Builds the list of formats that a capture device offers, as a one-row multiplet owned by the
 * caller. The device's friendly name is read first, then the first pin with a stream configuration
 * is asked for its capabilities one at a time. Each is translated into a plain format, filtered by
 * size and appended to the row. When the device is open, its record is compared with each format
 * to mark the one in use.
 */
#include "modules/capture/DeviceCapabilities.h"

#include "modules/capture/FrameImageData.h"
#include "platform/media/media_type.h"
#include "platform/media/pin_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace capture {

using namespace media;

namespace {


// An HDV camcorder's transport stream is described by the picture it carries.
constexpr MultipletFormat hdvFormat{1440, 1080, 24.9f, 24, 0, 1};

std::optional<std::wstring> friendlyNameOf(IMoniker* moniker)
{
    ComPtr<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.put()))) return std::nullopt;
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(context.get(), nullptr, IID_IPropertyBag, reinterpret_cast<void**>(bag.put()))) ||
        !bag)
        return std::nullopt;
    VARIANT value;
    VariantInit(&value);
    // Asks the property bag for a string; the type is tested again after the read because the bag
    // fills in the variant.
    value.vt = VT_BSTR;
    std::optional<std::wstring> name;
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr)
        name = value.bstrVal;
    // Frees the string held by the variant, which is why the name was copied out first.
    VariantClear(&value);
    return name;
}

// Takes the pins in the filter's order and stops at the first that has the interface; the result
// is empty when none has.
ComPtr<IAMStreamConfig> firstStreamConfigOf(IBaseFilter* filter)
{
    for (const ComPtr<IPin>& pin : pinsOf(filter)) {
        ComPtr<IAMStreamConfig> config = pin.as<IAMStreamConfig>();
        if (config) return config;
    }
    return {};
}

float frameRateOf(REFERENCE_TIME timePerFrame)
{
    // Times are in units of 100 ns, so 400000 gives 25 frames per second. A time of 0 or less
    // gives 0, meaning the rate is not known.
    return timePerFrame > 0 ? static_cast<float>(10000000.0 / static_cast<double>(timePerFrame)) : 0.0f;
}

// The format a capability describes, nullopt for a type that is not listed.
std::optional<MultipletFormat> formatOf(const AM_MEDIA_TYPE& type)
{
    // The size and pointer are checked before the cast, since the block is read as a whole
    // VIDEOINFOHEADER. A negative height only marks top-down rows, so -480 is listed as 480.
    if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat != nullptr) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        const BITMAPINFOHEADER& header = info->bmiHeader;
        return MultipletFormat{header.biWidth,
                               static_cast<int32_t>(std::abs(static_cast<int64_t>(header.biHeight))),
                               frameRateOf(info->AvgTimePerFrame),
                               header.biBitCount,
                               header.biCompression,
                               header.biPlanes};
    }
    if (type.majortype == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE) return hdvFormat;
    return std::nullopt;
}

// Frames of this format can be described to the capturer.
bool listable(const MultipletFormat& format)
{
    return format.width > 0 && format.width <= maxPlaneWidth && format.height <= maxPlaneHeight;
}

bool isCurrent(const MultipletFormat& format, const DeviceRecord& record)
{
    // Rates that went through whole 100 ns units differ slightly: 333333 units give about
    // 30.00003, which still matches 30, while 29.97 does not.
    return std::fabs(record.frameRate - format.frameRate) < 0.01f && record.width == format.width &&
           record.bitCount == format.bitCount && record.compression == format.compression &&
           std::abs(static_cast<int64_t>(record.height)) == format.height;
}

std::unique_ptr<MultipletCapabilities> oneRowMultiplet(const std::wstring& name)
{
    std::unique_ptr<MultipletCapabilities> multiplet(new (std::nothrow) MultipletCapabilities(1, cameraMultipletName));
    if (multiplet) multiplet->Row(0)->name = name;
    return multiplet;
}

} // namespace

MultipletCapabilities* describeDevice(IMoniker* moniker, IBaseFilter* filter, const DeviceRecord* openRecord)
{
    if (moniker == nullptr || filter == nullptr) return nullptr;
    const std::optional<std::wstring> name = friendlyNameOf(moniker);
    if (!name) return nullptr;

    ComPtr<IAMStreamConfig> config = firstStreamConfigOf(filter);
    // A failed allocation passes through as NULL here, as release on an empty pointer gives NULL.
    if (!config) return oneRowMultiplet(*name).release();

    int32_t count = 0;
    int32_t capsSize = 0;
    if (FAILED(config->GetNumberOfCapabilities(&count, &capsSize)) || count <= 0) return nullptr;
    std::unique_ptr<MultipletCapabilities> multiplet = oneRowMultiplet(*name);
    if (!multiplet) return nullptr;
    MultipletRow& row = *multiplet->Row(0);
    // The buffer holds at least a whole VIDEO_STREAM_CONFIG_CAPS, even when the device reports a
    // smaller or negative size.
    std::vector<uint8_t> caps(std::max<size_t>(static_cast<size_t>(std::max(capsSize, 0)), sizeof(VIDEO_STREAM_CONFIG_CAPS)));

    for (int32_t index = 0; index < count; ++index) {
        AM_MEDIA_TYPE* handedOut = nullptr;
        const HRESULT result = config->GetStreamCaps(index, &handedOut, caps.data());
        const HandedOutMediaType type(handedOut);
        // An index past the end gives S_FALSE, which counts as success in COM, so only S_OK is
        // accepted. The type was wrapped before this test, so skipping it leaves its cleanup to
        // the wrapper.
        if (result != S_OK || !type) continue;
        const std::optional<MultipletFormat> format = formatOf(*type);
        if (!format || !listable(*format)) continue;
        if (openRecord != nullptr && openRecord->inUse && isCurrent(*format, *openRecord)) {
            // The position the format is about to take in the row, not the capability index: if
            // capability 0 was skipped and capability 1 is current, this is 0. A later match
            // replaces an earlier one.
            row.current = static_cast<int32_t>(row.formats.size());
            row.inUse = true;
        }
        row.formats.push_back(*format);
    }
    return multiplet.release();
}

} // namespace capture
