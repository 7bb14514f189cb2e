// The core of the finger extractor's extraction and update: from the checked image to a
// filled record. Internal to the finger extractor.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "images/YImage.h"

namespace y::finger {

// Crops and resamples the image, runs the normal pass (and, for the Large template
// size, the light pass), puts every feature in record units, optionally hands the
// processed image back in hImage, and settles the qualities, the sub-record mask and
// the ridge-counts type.
//
// Extract mode (updateMode false): hRecord is a new empty record of the image's size,
// resolutions, position and impression type; *pExtractionStatus receives 1 (record
// made), 90 (fewer minutiae than MinMinutiaCount) or 100 (record quality below
// QualityThreshold).
//
// Update mode: hRecord is a record of the normal extractor (CBEFF product type 256, else
// -10); its minutiae and singular points stay exactly where they are, what is derived
// from the image around them (G, ridge counts) is computed again, and no status is
// written (pExtractionStatus may be NULL).
//
// The image is taken as checked. hExtractor NULL -11, of another type -10; hRecord
// likewise; in extract mode pExtractionStatus NULL -11. On failure the record may be
// partly filled.
YResult ExtractOrUpdateRecord(HYImage hImage, HYFingerExtractor hExtractor, HYFingerRecord hRecord, bool updateMode,
                              YExtractionStatus* pExtractionStatus);

} // namespace y::finger
