// The edge energy the boundary refinement climbs, and the sample flags it keeps.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/IrisEdgeStrength.h"

#include <array>

namespace y::iris {

// One flag per (boundary, angle index), set when the sample is excluded; once set it
// stays set for the whole refinement.
struct SampleFlags {
    std::array<bool, boundaryAngles> inner{}, outer{};
};

// The sector above the centre (indices 32..96) is excluded for both boundaries, the one
// below it (160..224) for the outer boundary, where eyelids cover the iris.
SampleFlags InitialSampleFlags();

struct PassWeights {
    int margin;
    int harmonics;
    int exponent;
    double stretchWeight, outerRoughness, ringRoughness, innerRoughness, innerEdge, outerEdge;
};

struct EnergyInput {
    const FloatImage& strength;
    const GradientDirections& directions;
    const ByteImage& mask;
    PassWeights weights;
};

struct Energy {
    bool failed = true;
    double score = 0;
    int innerCount = 0, outerCount = 0;
};

// The score of a state; excluded samples set their flags. A state fails when inner a0
// <= 1, 1.125 inner a0 >= outer a0, lambda outside -0.75..3, no inner sample counts, or
// a value is not finite.
Energy EvaluateBoundaries(const float* boundaries, const EnergyInput& input, SampleFlags& flags);

} // namespace y::iris
