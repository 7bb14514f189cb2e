// The JPEG codec behind the public functions and the JPEG format object: one image read
// from or written to a stream.
#pragma once

#include "images/formats/jpeg/YJpeg.h"

namespace y::images::jpeg {

// Reads one JPEG image from the stream's current position into a new image, which goes
// to *pHImage; pInfo (may be NULL) gets its size. The markers up to the frame header are
// scanned first to tell the coding process: lossless (SOF3) streams are refused with
// -1 "Operation failed", as libjpeg refuses every process it does not decode.
YResult readImage(HYStream stream, YJpegInfo* pInfo, HYObject* pHImage);

// Whether the image can be written with the settings: *pResult is set to 1, or the
// check fails (colour space none or a side above 2^31 - 1: -6; quality outside 1 to
// 100: -10; lossless output, which has no encoder yet: -5).
YResult checkCanWrite(HYObject hImage, const YJpegWriteInfo* pWriteInfo, YBool* pResult);

// Writes the image to the stream with the settings; the caller has run checkCanWrite.
YResult writeImage(HYObject hImage, const YJpegWriteInfo* pWriteInfo, HYStream stream);

} // namespace y::images::jpeg
