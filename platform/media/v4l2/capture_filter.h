// The capture filter of a V4L2 device ("Video Capture"): a source filter with one output
// pin, "Capture", of category PIN_CATEGORY_CAPTURE, that offers the device's stream
// formats (IAMStreamConfig on the pin), and the device's picture and camera properties
// (IAMVideoProcAmp, IAMCameraControl on the filter, each answered only when the device
// has a control of its group).
//
// Connecting sets the device to the connection's format. While the filter is active,
// its streaming thread waits for the device's frames with a short time-out, so that Stop
// never waits on the device, and delivers each one at once (a live source is not held
// to the clock), time-stamped from the driver's capture times relative to the run's
// first frame. A device that goes away ends the stream with an EC_ERRORABORT event
// carrying E_DEVICE_NOT_CONNECTED.
#pragma once

#include "platform/media/capture_interfaces.h"
#include "platform/media/v4l2/v4l2_io.h"

#include <string>

namespace media::v4l2 {

constexpr CLSID CLSID_V4l2CaptureFilter{0xd3f0b6a2, 0x41c7, 0x4e58, {0x9b, 0x1e, 0x7a, 0x26, 0xc0, 0x83, 0x5f, 0x14}};

// Opens the device at path (a node offering video capture) as a new filter.
// VFW_E_NOT_FOUND when it cannot be opened, VFW_E_CANNOT_CONNECT when it offers no video
// capture, E_OUTOFMEMORY. io must outlive the filter.
HRESULT createCaptureFilter(V4l2Io& io, const std::string& path, IBaseFilter** filter);

} // namespace media::v4l2
