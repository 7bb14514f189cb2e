// Test and benchmark helpers: small hand-made cascades that keep the trained tables'
// layout and invariants, classifiers that free themselves, integral images of
// generated grayscale images, and random features of every kind.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "biometrics/extractors/face/detection/FeatureShapes.h"
#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "biometrics/extractors/face/imaging/gray_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace ytest {

// The stage totals of a hand-made cascade sum to at least this, so that its Normalizer
// is not 0.
inline constexpr YUInt32 smallestNormalizedTotal = 102350;

// A cascade held in vectors, stage by stage; the per-stage tables hold exactly
// stageCount entries unless padded.
struct HandCascade {
    YInt16 angle = 0;
    YUInt32 windowSize = 24;
    std::vector<YUInt32> featureCounts;
    std::vector<YUInt32> thresholds;
    std::vector<YUInt32> totalErrors;
    std::vector<CalcFeature> calc;
    std::vector<HiddenFeature> hidden;

    // A stage of the features given; its TotalErrors entry is the sum of the larger
    // votes, raised so that the cascade's total reaches smallestNormalizedTotal.
    void addStage(YUInt32 threshold, const std::vector<std::pair<CalcFeature, HiddenFeature>>& features)
    {
        YUInt32 largest = 0;
        for (const auto& [c, h] : features) {
            calc.push_back(c);
            hidden.push_back(h);
            largest += std::max(h.VoteInside, h.VoteOutside);
        }
        featureCounts.push_back(YUInt32(features.size()));
        thresholds.push_back(threshold);
        const YUInt32 sofar = std::accumulate(totalErrors.begin(), totalErrors.end(), 0u);
        totalErrors.push_back(std::max(largest, sofar >= smallestNormalizedTotal ? 0u : smallestNormalizedTotal - sofar));
    }

    YUInt32 stageCount() const { return YUInt32(featureCounts.size()); }
    YUInt32 featureCount() const { return YUInt32(calc.size()); }
};

// A feature's geometry and its vote record: VoteInside for values in low..low + range.
inline std::pair<CalcFeature, HiddenFeature> feature(YByte kind, YByte x, YByte y, std::vector<YByte> g, YInt32 low,
                                                     YUInt32 range, YUInt32 voteInside, YUInt32 voteOutside)
{
    CalcFeature c{};
    c.Kind = kind;
    c.X = x;
    c.Y = y;
    for (size_t i = 0; i < g.size(); ++i) c.G[i] = g[i];
    const auto* shape = y::face::featureShapeOf(kind);
    const YUInt16 corners = shape != nullptr ? shape->cornerCount : 8;
    return {c, HiddenFeature{kind, corners, low, range, voteInside, voteOutside}};
}

struct ClassifierFree {
    void operator()(CascadeClassifier* classifier) const { CascadeClassifierFree(classifier); }
};
using Classifier = std::unique_ptr<CascadeClassifier, ClassifierFree>;

// A classifier created for createdWidth x createdHeight and bound to the cascade.
inline Classifier classifierOf(const HandCascade& cascade, YUInt32 createdWidth = 640, YUInt32 createdHeight = 480,
                               CascadeClassifierScanner scanner = nullptr)
{
    CascadeClassifier* raw = nullptr;
    EXPECT_EQ(CascadeClassifierCreate(createdWidth, createdHeight, &raw), 0);
    Classifier classifier(raw);
    EXPECT_EQ(CascadeClassifierInit(raw, cascade.angle, cascade.windowSize, cascade.windowSize,
                                    cascade.featureCount(), cascade.stageCount(), cascade.featureCounts.data(),
                                    cascade.thresholds.data(), cascade.totalErrors.data(), cascade.calc.data(),
                                    cascade.hidden.data(), scanner, 0, 0),
              0);
    return classifier;
}

// The classifier refers to the cascade's tables, which must outlive it.
Classifier classifierOf(const HandCascade&& cascade, YUInt32 createdWidth = 640, YUInt32 createdHeight = 480,
                        CascadeClassifierScanner scanner = nullptr) = delete;

struct IntegralFree {
    void operator()(YUInt32* cells) const { IntegralImageFree(cells); }
};

// A padded integral image with its sizes and margins.
struct Integral {
    std::unique_ptr<YUInt32, IntegralFree> cells;
    YUInt32 width = 0;
    YUInt32 height = 0;
    YUInt32 marginX = 0;
    YUInt32 marginY = 0;

    const YUInt32* at(YInt64 x, YInt64 y) const { return cells.get() + y * width + x; }
};

inline Integral integralOf(const Image& image, YUInt32 marginX, YUInt32 marginY)
{
    YUInt32* cells = nullptr;
    EXPECT_EQ(IntegralImageCreate(image.get(), YInt32(marginX), YInt32(marginY), &cells), 0);
    const YImage& fields = fieldsOf(image);
    return Integral{std::unique_ptr<YUInt32, IntegralFree>(cells), fields.width + 2 * marginX + 1,
                    fields.height + 2 * marginY + 1, marginX, marginY};
}

// Binds the integral image with the scale range given.
inline YResult bind(CascadeClassifier* classifier, const Integral& integral, YSingle minScale, YSingle step,
                    YSingle maxScale)
{
    return CascadeClassifierSetImage(classifier, integral.width, integral.height, integral.marginX,
                                     integral.marginY, integral.cells.get(), minScale, step, maxScale);
}

// A YList of FaceCandidate (capacity 16, doubling) that frees itself.
struct CandidateList {
    YList list{};
    CandidateList() { EXPECT_EQ(Y_LIST_INIT(list, FaceCandidate, 16), 0); }
    ~CandidateList() { YListFree(&list); }
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;

    std::vector<FaceCandidate> items() const
    {
        const FaceCandidate* first = Y_LIST_ITEMS(list, FaceCandidate);
        return std::vector<FaceCandidate>(first, first + list.Count);
    }
};

// A random feature of the kind whose rectangles all lie inside a windowSize square and
// whose regions are not empty; offsets and gaps may be 0.
inline CalcFeature randomFeature(YByte kind, std::mt19937& random, YUInt32 windowSize = 24)
{
    const auto* shape = y::face::featureShapeOf(kind);
    for (;;) {
        CalcFeature c{};
        c.Kind = kind;
        y::face::GValues g{};
        for (int i = 0; i < 6; ++i) g[i] = c.G[i] = YByte(std::uniform_int_distribution<int>(0, 8)(random));
        const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
        if (areas.a < 1 || areas.b < 1) continue;
        y::face::FeatureRect rects[4];
        const int count = y::face::summedRectsOf(*shape, g, rects);
        YInt64 right = 0, bottom = 0;
        for (int i = 0; i < count; ++i) {
            right = std::max(right, rects[i].left + rects[i].width);
            bottom = std::max(bottom, rects[i].top + rects[i].height);
        }
        if (right > windowSize || bottom > windowSize) continue;
        c.X = YByte(std::uniform_int_distribution<YInt64>(0, windowSize - right)(random));
        c.Y = YByte(std::uniform_int_distribution<YInt64>(0, windowSize - bottom)(random));
        return c;
    }
}

} // namespace ytest
