// Setting a capture device's stream format for a grabber's request and reading back
// what the device then delivers into the device's record.
#pragma once

#include "modules/capture/DeviceList.h"

namespace capture {

// With formatIndex -1, the best capability of the record's width and height: one at
// the highest bit count met so far with a lower compression code than the ones chosen
// before it (uncompressed RGB before any FOURCC); its time per frame becomes the record's rate when
// that is above 0. Otherwise the capability at formatIndex. Then the record takes the
// device's current format (width, absolute height, bit count, compression, rate). A
// device without a stream configuration leaves the record as asked.
void setDeviceFormat(media::ICaptureGraphBuilder2* builder, media::IBaseFilter* device, int formatIndex,
                     DeviceRecord& record);

} // namespace capture
