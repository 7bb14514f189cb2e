// The boundary search of the iris extractor: the circles, their refinement into curves
// with UseSnakes, the detail points along each boundary and the plausibility of the pair.
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "biometrics/extractors/finger_iris/iris/FindIrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/FindIrisCircles.h"
#include "biometrics/extractors/finger_iris/iris/IrisBoundaries.h"
#include "biometrics/templates/IrisRecordInternal.h"
#include "core/YCheck.h"

#include <cmath>
#include <new>
#include <numbers>

namespace {

using namespace y::iris;

// An iris radius below this many pupil radii, or a pupil radius below this share of the
// smallest searched, is not an iris.
constexpr double minimumRadiusRatio = 1.05;
constexpr double minimumPupilShare = 0.6;

double DetailAngle(int k) { return k * std::numbers::pi / 16; }

YIrisDetailPoint RoundedPoint(double x, double y) { return {YInt32(std::lround(x)), YInt32(std::lround(y))}; }

// The points of a circle box and its radius.
double CirclePoints(const YIrisCircle& circle, YIrisDetailPoint* points)
{
    const double r = circle.width / 2.0, cx = circle.left + r, cy = circle.top + r;
    for (int k = 0; k < YIRISEX_DETAIL_POINT_COUNT; ++k)
        points[k] = RoundedPoint(cx + r * std::cos(DetailAngle(k)), cy - r * std::sin(DetailAngle(k)));
    return r;
}

// The points of a refined curve and its mean radius over them.
double CurvePoints(const float* boundaries, bool outer, YIrisDetailPoint* points)
{
    const float* series = boundaries + (outer ? outerSeries : innerSeries);
    double sum = 0;
    for (int k = 0; k < YIRISEX_DETAIL_POINT_COUNT; ++k) {
        double x = 0, y = 0;
        BoundaryPoint(boundaries, outer, DetailAngle(k), &x, &y);
        points[k] = RoundedPoint(x, y);
        sum += SeriesAt(series, DetailAngle(k));
    }
    return sum / YIRISEX_DETAIL_POINT_COUNT;
}

YResult RaiseStepFailure(YResult result) { return y::raise(result); }

} // namespace

bool IrisRadiiPlausible(double innerRadius, double outerRadius, YInt32 innerBoundaryFrom)
{
    // A pupil radius of 0 gives no ratio that could fall short.
    const bool ringTooNarrow = innerRadius != 0 && outerRadius / innerRadius < minimumRadiusRatio;
    return !ringTooNarrow && !(innerRadius < minimumPupilShare * innerBoundaryFrom);
}

YResult IrisSegment(const ByteImage& image, const IrisSegmentSettings& settings, YIrisRecord* pRecord,
                    YIrisSegmentationDetails* pDetails)
{
    *pDetails = YIrisSegmentationDetails{};
    pRecord->HasBoundaries = Y_FALSE;
    YResult result = FindIrisCircles(image, pRecord, settings);
    if (result < 0) return RaiseStepFailure(result);
    if (!pRecord->InnerCircle.found || !pRecord->OuterCircle.found) return Y_OK;
    pDetails->innerFound = Y_TRUE;
    pDetails->outerFound = Y_TRUE;

    double innerRadius = 0, outerRadius = 0;
    if (settings.useSnakes) {
        result = FindIrisBoundaries(image, pRecord);
        if (result < 0) return RaiseStepFailure(result);
        if (pRecord->HasBoundaries) {
            innerRadius = CurvePoints(pRecord->Boundaries, false, pDetails->inner);
            outerRadius = CurvePoints(pRecord->Boundaries, true, pDetails->outer);
        } else {
            pDetails->innerFound = pDetails->outerFound = Y_FALSE;
            pRecord->InnerCircle.found = pRecord->OuterCircle.found = Y_FALSE;
        }
    } else {
        innerRadius = CirclePoints(pRecord->InnerCircle, pDetails->inner);
        outerRadius = CirclePoints(pRecord->OuterCircle, pDetails->outer);
    }

    if (!IrisRadiiPlausible(innerRadius, outerRadius, settings.innerBoundaryFrom))
        pDetails->innerFound = pDetails->outerFound = Y_FALSE;
    return Y_OK;
}

extern "C" {

YResult YIrisExtractorSegment(HYIrisExtractor hExtractor, HYImage hImage, HYImage /*hImageMask*/,
                              HYIrisRecord hRecord, YIrisSegmentationDetails* pDetails)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(CheckIrisExtractorAndImage(hExtractor, hImage));
    Y_CHECK_HANDLE(hRecord, YIrisRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pDetails);
    const IrisExtractor& extractor = *irisExtractorOf(hExtractor);
    try {
        return IrisSegment(IrisByteImageOf(hImage), IrisSegmentSettingsOf(extractor.Segment),
                           y::templates::irisRecordOf(hRecord), pDetails);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}

} // extern "C"
