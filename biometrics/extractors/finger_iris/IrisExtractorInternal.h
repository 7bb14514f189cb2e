// The iris extractor's instance, its parameter table and the steps its public functions
// share. Internal to the iris extractor.
#pragma once

#include "biometrics/extractors/finger_iris/YIrisExtractor.h"
#include "biometrics/extractors/finger_iris/iris/IrisImages.h"
#include "biometrics/extractors/finger_iris/iris/IrisSegmentSettings.h"
#include "core/YObjectInternal.h"

struct IrisSegmentParameters {
    YBool Deinterlace;
    YInt32 InnerBoundaryFrom;
    YInt32 InnerBoundaryTo;
    YInt32 OuterBoundaryFrom;
    YInt32 OuterBoundaryTo;
    YBool PreciseInnerBoundary;
    YSingle PibLeavePercent;
    YBool UseSnakes;
    YBool UseEyelids;
    YInt32 Circle0;
    YInt32 Circle1;
    YInt32 Circle2;
};

struct IrisStripParameters {
    YInt32 Width;
    YInt32 Height;
};

struct IrisThresholdParameters {
    YByte Threshold;
};

struct IrisExtractor {
    YObject base;
    IrisSegmentParameters Segment;
    IrisStripParameters Extract;
    IrisThresholdParameters ExtractThreshold;
};

inline IrisExtractor* irisExtractorOf(HYObject hExtractor) { return y::instanceOf<IrisExtractor>(hExtractor); }

// The parameter table with its reset, before-set and before-copy hooks.
extern const YParameterBlock irisExtractorParameterBlock;

// Writes every default.
void IrisExtractorSetDefaults(IrisExtractor* pExtractor);

// The settings the circle search reads, from the Segment group.
y::iris::IrisSegmentSettings IrisSegmentSettingsOf(const IrisSegmentParameters& segment);

// The 8-bit pixels of a checked grayscale image, packed row by row.
y::iris::ByteImage IrisByteImageOf(HYImage hImage);

// The argument checks of hExtractor (NULL -11, another type -10) and of hImage
// (CheckExtractorImage).
YResult CheckIrisExtractorAndImage(HYIrisExtractor hExtractor, HYImage hImage);

// The checks of a mask image given beside hImage: as hImage's, naming hImageMask, and of
// hImage's size (-10).
YResult CheckIrisImageMask(HYImage hImageMask, HYImage hImage);

// The boundary search on a packed image with the given settings into the record and
// the details (YIrisExtractorSegment after its checks). Failures are recorded.
YResult IrisSegment(const y::iris::ByteImage& image, const y::iris::IrisSegmentSettings& settings,
                    YIrisRecord* pRecord, YIrisSegmentationDetails* pDetails);

// Whether a pupil and an iris of these (mean) radii make an iris: the iris radius at least
// 1.05 times the pupil's, the pupil's at least 0.6 times the smallest searched.
bool IrisRadiiPlausible(double innerRadius, double outerRadius, YInt32 innerBoundaryFrom);

// The unwrapping of a packed image with an optional packed mask (YIrisExtractorUnwrap
// after its checks). Failures are recorded.
YResult IrisUnwrap(const y::iris::ByteImage& image, const y::iris::ByteImage* pMaskImage, bool useSnakes,
                   const IrisStripParameters& strip, const YIrisRecord& record, YByte* pPixels, YByte* pMask);
