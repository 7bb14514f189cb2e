// Test and benchmark helper: the Eyes block with the extractor's defaults.
#pragma once

#include "biometrics/extractors/face/eyes/EyesBlock.h"

namespace ytest {

inline EyesBlock defaultEyesBlock()
{
    EyesBlock eyes{};
    eyes.UseRadialSymmetry = Y_TRUE;
    eyes.ObserveX = 63;
    eyes.ObserveY = 42;
    eyes.MinRadius = 10;
    eyes.MaxRadius = 12;
    eyes.RsvThreshold = 200000;
    eyes.RsaThreshold = 0.15707964f;
    eyes.RscThreshold = 0.13f;
    eyes.UseFrontalFaceClassifier = Y_FALSE;
    eyes.FrontalFaceClassifier = nullptr;
    return eyes;
}

} // namespace ytest
