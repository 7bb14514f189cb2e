// The JPEG codec behind the public functions and the JPEG format object: one image read
// from or written to a stream.
#pragma once

#include "images/formats/jpeg/YJpeg.h"
#include "images/pixels/YPixelFormatInternal.h"

namespace y::images::jpeg {

// The pixel format of components that name no colour space: colour space none, no
// alpha, one unsigned 8-bit (2^3 bits) channel per component.
constexpr YPixelFormat unnamedComponentsFormat(YUInt32 componentCount)
{
    return colourSpaceNone | alphaNone << 8 | componentCount << 12 | channelUnsigned << 16 | 3u << 20;
}
static_assert(unnamedComponentsFormat(1) == ypfGrayscale - colourSpaceGray);

// Reads one JPEG image from the stream's current position into a new image, which goes
// to *pHImage; pInfo (may be NULL) gets its size. The markers up to the frame header are
// scanned first to tell the coding process: lossless (SOF3) streams go to the lossless
// decoder of our own (YJpegLossless.h), all others to libjpeg.
YResult readImage(HYStream stream, YJpegInfo* pInfo, HYObject* pHImage);

// Whether the image can be written with the settings: *pResult is set to 1, or the
// check fails (colour space none or a side above 2^31 - 1: -6; quality outside 1 to
// 100: -10, lossless saves included).
YResult checkCanWrite(HYObject hImage, const YJpegWriteInfo* pWriteInfo, YBool* pResult);

// Writes the image to the stream with the settings, lossy through libjpeg or lossless;
// the caller has run checkCanWrite.
YResult writeImage(HYObject hImage, const YJpegWriteInfo* pWriteInfo, HYStream stream);

} // namespace y::images::jpeg
