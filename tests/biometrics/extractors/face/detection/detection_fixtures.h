// Test helpers: classifiers bound to hand-made cascades that free themselves, integral
// images of generated grayscale images, and candidate lists.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "biometrics/extractors/face/detection/hand_cascades.h"
#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "biometrics/extractors/face/imaging/gray_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ytest {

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

// A cascade kept together with its classifier, bound to the integral image of an
// image with equal margins on all sides at one scale range.
struct BoundCascade {
    const HandCascade cascade;
    const Classifier classifier;
    const Integral integral;

    BoundCascade(HandCascade handCascade, const Image& image, YUInt32 margin, YSingle minScale, YSingle step,
                 YSingle maxScale)
        : cascade(std::move(handCascade)), classifier(classifierOf(cascade)), integral(integralOf(image, margin, margin))
    {
        EXPECT_EQ(bind(classifier.get(), integral, minScale, step, maxScale), 0);
    }
    BoundCascade(const BoundCascade&) = delete;
    BoundCascade& operator=(const BoundCascade&) = delete;

    // The generic scanner over scale 0.
    YResult scan(const ScanRegion* region, YList* detected, FaceCandidate* best) const
    {
        return CascadeClassifierScan(classifier.get(), 0, region, detected, best);
    }
};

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

} // namespace ytest
