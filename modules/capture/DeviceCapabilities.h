// The description of a capture device's formats ("Camera Multiplet"): one row with the
// device's friendly name and the formats its capture pin offers, marking the current
// one when the device is open.
#pragma once

#include "modules/capture/MultipletCapabilities.h"
#include "modules/capture/DeviceList.h"

namespace capture {

inline constexpr const wchar_t* cameraMultipletName = L"Camera Multiplet";

// A new multiplet, or NULL when the friendly name cannot be read or the stream
// capabilities cannot be counted (or there are none). A device without a
// stream-configuration pin gives a row without formats. openRecord is the device's
// record while a grabber has it open, else NULL. Formats too large for a frame
// description (FramePlaneFormat's 16-bit fields) and formats without a width are left
// out.
MultipletCapabilities* describeDevice(media::IMoniker* moniker, media::IBaseFilter* filter,
                                      const DeviceRecord* openRecord);

} // namespace capture
