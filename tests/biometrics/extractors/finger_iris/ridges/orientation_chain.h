// The start of the normal extraction path on a generated print, with its default
// parameters: 3 x 3 mean, contrast normalisation, block orientations and their singular
// points, pixel orientations, singular-point placement and the bad marks.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"
#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPointList.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPoints.h"
#include "finger_record.h"
#include "row_images.h"
#include "support/synthetic_prints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ytest {

// The normal path's defaults.
constexpr int normalizationSmoothingWindow = 4;
constexpr int normalizationWindow = 128;
constexpr int orientsWindow = 12;
constexpr int orientsMinModule = 70;
constexpr int badAreaWindow = 16;
constexpr int badAreaMinCoherence = 60;
constexpr int badAreaSPDistance = 16;
constexpr int spCurvatureWindow = 2;
constexpr int spDirectionRadius = 40;

// How far a point lies inside the print's foreground, in pixels: the generator's own
// measure, along the ellipse's shorter radius.
inline double DepthInside(const SyntheticPrint& print, double x, double y)
{
    const double rho = std::sqrt(print.foreground.normalisedRadiusSquared(x, y));
    return (1 - rho) * std::min(print.foreground.radiusX, print.foreground.radiusY);
}

struct OrientationChain {
    TestRows image;        // the grey image after its 3 x 3 mean, which the ridge smoothing takes
    TestRows orientations; // bit 7 on bad pixels
    TestFingerRecord record;
};

inline OrientationChain RunOrientationChain(const Impression& impression)
{
    using namespace y::ridges;
    const int w = impression.width, h = impression.height;
    OrientationChain out{TestRows(w, h, impression.pixels), TestRows(w, h), TestFingerRecord(w, h)};
    struct ListFree {
        void operator()(YList* list) const { FreeSingularPointList(list); }
    };
    YList* created = nullptr;
    EXPECT_EQ(CreateSingularPointList(&created), 0);
    const std::unique_ptr<YList, ListFree> list(created);

    EXPECT_EQ(BoxMean3x3(w, h, out.image.rows()), 0);
    TestRows normalized = out.image;
    EXPECT_EQ(BoxMean(w, h, normalized.rows(), normalizationSmoothingWindow), 0);
    EXPECT_EQ(NormalizeContrast(w, h, out.image.rows(), normalized.rows(), normalizationWindow), 0);
    EXPECT_EQ(BoxMean3x3(w, h, normalized.rows()), 0);

    YInt32 bw = 0, bh = 0;
    GetBlockGridSize(w, h, normalBlockSize, &bw, &bh);
    TestRows blocks(bw, bh), blockCoherences(bw, bh);
    EXPECT_EQ(ComputeBlockOrientations(normalBlockSize, w, h, normalized.rows(), bw, bh, blocks.rows(),
                                       blockCoherences.rows(), orientsMinModule, false),
              0);
    MarkBadBlocks(bw, bh, blocks.rows(), blockCoherences.rows(), badAreaMinCoherence);
    EXPECT_EQ(FindBlockSingularPoints(bw, bh, blocks.rows(), list.get()), 0);

    EXPECT_EQ(ComputePixelOrientations(w, h, normalized.rows(), out.orientations.rows(), orientsWindow,
                                       orientsMinModule, false),
              0);
    const TestRows& coherences = normalized; // the pixel orientations replaced the grey levels
    EXPECT_EQ(LocateSingularPoints(normalBlockSize, w, h, out.orientations.rows(), list.get(), out.record.record,
                                   spCurvatureWindow, spDirectionRadius, w - 1, h - 1),
              0);
    YByte quality = 0;
    EXPECT_EQ(MarkBadArea(w, h, out.orientations.rows(), coherences.rows(), *out.record.record, badAreaWindow,
                          badAreaMinCoherence, badAreaSPDistance, &quality),
              0);
    return out;
}

} // namespace ytest
