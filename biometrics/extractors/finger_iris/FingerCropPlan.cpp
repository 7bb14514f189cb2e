/*
 * Chooses the rectangle of a finger or palm image to process and derives its geometry at full and
 * half processing resolution. PlanFingerCrop settles the rectangle step by step and computes the
 * geometries last, so both describe the same final crop. Points from CollectRecordPoints make the
 * crop of an update reach the record's existing features.
 */
#include "biometrics/extractors/finger_iris/FingerCropPlan.h"

#include <cmath>

namespace y::finger {

namespace {

CropRectangle CropToPrint(const FingerExtractor& extractor, YInt32 width, YInt32 height, YInt32 stride,
                          const YByte* pixels)
{
    CropRectangle crop = FindCropRectangle(width, height, stride, pixels, extractor.CropMaxVariance);
    if (crop.cw <= 0 || crop.ch <= 0)
        return crop; // nothing to fit: a uniform image
    // The row offset is formed in 64 bits, as y0 times stride can exceed 32. The fit sees the
    // crop's corner as its origin, so its dx and dy are added back to x0 and y0 below.
    const YByte* corner = pixels + static_cast<std::int64_t>(crop.y0) * stride + crop.x0;
    const CropFit fit =
        FitCropToMaxSize(crop.cw, crop.ch, stride, corner, extractor.MaxCroppedWidth, extractor.MaxCroppedHeight);
    return {crop.x0 + fit.dx, crop.y0 + fit.dy, fit.width, fit.height};
}

// Feature must be the type the list really holds: Items is untyped, and another type would step
// through it wrongly.
template <typename Feature>
void AddPositions(const YList& list, std::vector<RecordPoint>* pPoints)
{
    const Feature* features = static_cast<const Feature*>(list.Items);
    for (YInt32 i = 0; i < list.Count; ++i)
        pPoints->push_back({features[i].x, features[i].y});
}

} // namespace

std::vector<RecordPoint> CollectRecordPoints(const YFingerRecord& record)
{
    std::vector<RecordPoint> points;
    for (const YFingerSubRecord& subRecord : record.subRecords)
        AddPositions<YFingerMinutia>(subRecord.Minutiae, &points);
    AddPositions<YFingerCore>(record.Cores, &points);
    AddPositions<YFingerDelta>(record.Deltas, &points);
    AddPositions<YFingerDoubleCore>(record.DoubleCores, &points);
    return points;
}

// 499.5 gives 500 and 499.4 gives 499.
YInt32 RoundedResolution(YSingle resolution) { return static_cast<YInt32>(std::floor(resolution + 0.5)); }

CropPlan PlanFingerCrop(const FingerExtractor& extractor, YInt32 width, YInt32 height, YInt32 stride,
                        const YByte* pixels, YInt32 hr, YInt32 vr, const std::vector<RecordPoint>* recordPoints)
{
    const YInt32 procH = extractor.ProcHorzResolution;
    const YInt32 procV = extractor.ProcVertResolution;
    CropPlan plan{};
    plan.limit = extractor.isPalm ? palmCoordinateLimit : fingerCoordinateLimit;
    if (extractor.Crop) {
        plan.crop = CropToPrint(extractor, width, height, stride, pixels);
        // Follows the fit to the maximum size, so that points the fit cut off are brought back in.
        if (recordPoints != nullptr)
            ExtendCropToPoints(&plan.crop, *recordPoints, hr, vr, width, height);
        if (extractor.HelpStretch)
            AlignCropForStretch(&plan.crop, width, height, hr, vr, procH, procV);
    } else {
        plan.crop = {0, 0, width, height};
    }
    // Comes after the steps that can move or enlarge the crop, and before the geometries that
    // depend on it.
    CutCropToCoordinateLimit(&plan.crop, hr, vr, procH, procV, plan.limit);
    plan.normal = ToProcessingGeometry(plan.crop, hr, vr, procH, procV);
    // Integer halving: 501 becomes 250, and 1 becomes 0.
    plan.light = ToProcessingGeometry(plan.crop, hr, vr, procH / 2, procV / 2);
    return plan;
}

} // namespace y::finger
