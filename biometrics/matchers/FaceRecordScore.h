// The face record similarity of a best bit agreement: the fraction of agreeing bits,
// normalised between ScoreLow and ScoreHigh, corrected by the numbers of blocks
// compared and cut at the threshold.
#pragma once

#include "biometrics/matchers/FaceMatcherInternal.h"

namespace y::matchers {

// Blocks of more bytes than this would count more bits than an int32 holds.
constexpr YInt32 maxComparedBlockSize = Y_INT_MAX / 8;

// A score from 0 to 1, never NaN, for bestAgreement agreeing bits out of 8 x blockSize
// (1 to maxComparedBlockSize bytes), with probeBlocks and galleryBlocks blocks
// compared.
YDouble faceRecordScore(const FaceMatcherNormalization& normalization, YDouble matchingThreshold,
                        YInt32 bestAgreement, YInt32 probeBlocks, YInt32 galleryBlocks, YInt32 blockSize);

} // namespace y::matchers
