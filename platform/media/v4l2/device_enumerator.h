// The system device enumerator (CLSID_SystemDeviceEnum) over V4L2: the video input
// device category lists the capture devices present, in node order, each as a moniker
// that binds to the device's capture filter (capture_filter.h) or to a property bag
// holding its "FriendlyName" (the card name) and "DevicePath".
#pragma once

#include "platform/media/capture_interfaces.h"
#include "platform/media/v4l2/v4l2_io.h"

#include <string>

namespace media::v4l2 {

// Registers CLSID_SystemDeviceEnum once per process; later calls do nothing.
void registerV4l2MediaClasses();

// The calls the enumerator and the filters it binds make: the real devices, unless a
// test put a fake in their place (NULL puts the real ones back). The seam must outlive
// every moniker and filter made while it is set.
void setCaptureDeviceIo(V4l2Io* io);
V4l2Io& captureDeviceIo();

HRESULT createSystemDeviceEnumerator(IUnknown** object);

// A card name as the driver gives it (UTF-8, as a rule) in wide characters; bytes that
// are not UTF-8 become U+FFFD.
std::wstring wideCardName(const std::string& name);

} // namespace media::v4l2
