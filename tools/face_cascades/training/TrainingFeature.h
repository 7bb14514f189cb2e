// A feature as the trainer evaluates it: its geometry (a CalcFeature of one of the
// fourteen kinds) read, as the detector reads it at scale 1, from an integral image of
// any row stride; and the random candidates each boosting round chooses from.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"
#include "tools/face_cascades/training/TrainingRandom.h"
#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstdint>

namespace facecascades {

class CompiledFeature {
public:
    CompiledFeature() = default;
    // The feature's cell offsets for integral images whose rows are stride cells apart.
    CompiledFeature(const CalcFeature& calc, int stride);

    // v = trunc(S(A) / AreaA) - trunc(S(B) / AreaB), from the window whose top-left cell
    // is origin; always within -255 to 255.
    int value(const int32_t* origin) const
    {
        int32_t h = rectSum(origin, 0);
        int32_t j = rectSum(origin, 4);
        if (cornerCount_ > 8) j += rectSum(origin, 8);
        if (adjacent_) return (h - j) / areaA_ - j / areaB_;
        if (cornerCount_ > 12) h += rectSum(origin, 12);
        return h / areaA_ - j / areaB_;
    }

    int value(const WindowIntegral& integral) const { return value(integral.data()); }

    // Asks for the cells value reads, ahead of reading them.
    void prefetch(const int32_t* origin) const
    {
        for (int i = 0; i < cornerCount_; ++i) __builtin_prefetch(origin + cells_[i]);
    }

private:
    int32_t rectSum(const int32_t* origin, int first) const
    {
        return origin[cells_[first]] + origin[cells_[first + 3]] - origin[cells_[first + 2]] - origin[cells_[first + 1]];
    }

    int32_t cells_[16] = {};
    int32_t areaA_ = 1, areaB_ = 1;
    int cornerCount_ = 8;
    bool adjacent_ = true;
};

// Whether a feature's kind is one of the fourteen, every rectangle lies inside the
// 24 x 24 window and both areas are at least 1.
bool fitsWindow(const CalcFeature& calc);

// A random feature: a kind drawn evenly from the fourteen, sizes and gaps drawn so that
// the feature fits the window, the origin drawn among the places where it fits.
CalcFeature randomFeature(TrainingRandom& random);

} // namespace facecascades
