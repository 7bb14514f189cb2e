// The coarse and fine Gabor filter banks of the extraction geometry, shared by every
// face extractor: they are only read once built, and together hold several MB of
// kernels and kernel means, which the engine's many extractors need not copy. The first
// extractor to acquire them builds them, the last to release them frees them; both
// steps are safe from any thread. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/features/FaceFeatureGrid.h"

struct FaceFeatureBanks {
    const GaborFilterBank* Coarse; // the 9 x 9 grid of FaceFeatureGridCreate (4, 15)
    const GaborFilterBank* Fine;   // the 29 x 29 grid of FaceFeatureGridCreate (14, 5)
};

// Takes a reference on the shared banks, building them when no extractor holds them.
// On failure (a failed build: its code, with the error recorded) nothing is held and
// *pBanks is left empty.
YResult FaceFeatureBanksAcquire(FaceFeatureBanks* pBanks);

// Gives back a reference taken by FaceFeatureBanksAcquire and empties *pBanks; an empty
// *pBanks is left alone.
void FaceFeatureBanksRelease(FaceFeatureBanks* pBanks);
