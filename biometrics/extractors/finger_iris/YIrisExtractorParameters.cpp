// The iris extractor's parameter table, its defaults, the setters that keep each
// boundary range ordered, and the reset, before-set and before-copy hooks.
#include "biometrics/extractors/finger_iris/IrisExtractorInternal.h"
#include "core/YParametersInternal.h"

namespace {

// The table keeps the addresses of these four bounds, not their values. At namespace scope a
// constexpr object has static storage, so the addresses are constants and the lists below can be
// constexpr too.
constexpr YInt32 boundaryMin = 10;
constexpr YInt32 boundaryMax = 256;
constexpr YInt32 stripSideMin = 64;
constexpr YInt32 stripSideMax = 1024;

// Height's reset value lies below the range a set value must keep to.
constexpr YInt32 defaultWidth = 256;
// A reset writes 32 straight into the field, while a caller who sets Height must stay within 64 to
// 1024. Passing the reset value back through the table is therefore not the same as resetting.
constexpr YInt32 defaultHeight = 32;

// A From may not rise above its To, nor a To fall below its From.
YResult setInnerBoundaryFrom(IrisSegmentParameters* pSegment, const YInt32* pValue)
{
    // The bounds may be equal: with InnerBoundaryTo at 100, a From of 100 is stored and 101 is
    // refused. A refused value leaves the field as it was.
    if (*pValue > pSegment->InnerBoundaryTo) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    pSegment->InnerBoundaryFrom = *pValue;
    return Y_OK;
}

// Since each setter compares with the partner's current value, a move of the whole range depends
// on the order of calls. To go from 20..60 to 80..120, set To first, as a From of 80 would be
// refused against 60; to go back down, set From first.
YResult setInnerBoundaryTo(IrisSegmentParameters* pSegment, const YInt32* pValue)
{
    if (*pValue < pSegment->InnerBoundaryFrom) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    pSegment->InnerBoundaryTo = *pValue;
    return Y_OK;
}

// The outer pair is ordered only within itself. Neither outer setter looks at the inner range, so
// the two ranges may overlap.
YResult setOuterBoundaryFrom(IrisSegmentParameters* pSegment, const YInt32* pValue)
{
    if (*pValue > pSegment->OuterBoundaryTo) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    pSegment->OuterBoundaryFrom = *pValue;
    return Y_OK;
}

YResult setOuterBoundaryTo(IrisSegmentParameters* pSegment, const YInt32* pValue)
{
    if (*pValue < pSegment->OuterBoundaryFrom) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    pSegment->OuterBoundaryTo = *pValue;
    return Y_OK;
}

// A setter is attached only to the four boundary members, whose validity depends on another field.
// PibLeavePercent and the Circle values are listed without a range, so this table sets them no
// limits.
constexpr auto segmentMembers = y::parameterList<IrisSegmentParameters>(
    Y_PARAMETER(IrisSegmentParameters, Deinterlace, ypvtBoolean, YIRISEX_PARAMETER_DEINTERLACE, L"Deinterlace"),
    Y_PARAMETER(IrisSegmentParameters, InnerBoundaryFrom, ypvtInt32, YIRISEX_PARAMETER_INNER_BOUNDARY_FROM,
                L"InnerBoundaryFrom")
        .range(&boundaryMin, &boundaryMax)
        .setter<setInnerBoundaryFrom>(),
    Y_PARAMETER(IrisSegmentParameters, InnerBoundaryTo, ypvtInt32, YIRISEX_PARAMETER_INNER_BOUNDARY_TO,
                L"InnerBoundaryTo")
        .range(&boundaryMin, &boundaryMax)
        .setter<setInnerBoundaryTo>(),
    Y_PARAMETER(IrisSegmentParameters, OuterBoundaryFrom, ypvtInt32, YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM,
                L"OuterBoundaryFrom")
        .range(&boundaryMin, &boundaryMax)
        .setter<setOuterBoundaryFrom>(),
    Y_PARAMETER(IrisSegmentParameters, OuterBoundaryTo, ypvtInt32, YIRISEX_PARAMETER_OUTER_BOUNDARY_TO,
                L"OuterBoundaryTo")
        .range(&boundaryMin, &boundaryMax)
        .setter<setOuterBoundaryTo>(),
    Y_PARAMETER(IrisSegmentParameters, PreciseInnerBoundary, ypvtBoolean, YIRISEX_PARAMETER_PRECISE_INNER_BOUNDARY,
                L"PreciseInnerBoundary"),
    Y_PARAMETER(IrisSegmentParameters, PibLeavePercent, ypvtSingle, YIRISEX_PARAMETER_PIB_LEAVE_PERCENT,
                L"PibLeavePercent"),
    Y_PARAMETER(IrisSegmentParameters, UseSnakes, ypvtBoolean, YIRISEX_PARAMETER_USE_SNAKES, L"UseSnakes"),
    Y_PARAMETER(IrisSegmentParameters, UseEyelids, ypvtBoolean, YIRISEX_PARAMETER_USE_EYELIDS, L"UseEyelids"),
    Y_PARAMETER(IrisSegmentParameters, Circle0, ypvtInt32, YIRISEX_PARAMETER_CIRCLE0, L"Circle0"),
    Y_PARAMETER(IrisSegmentParameters, Circle1, ypvtInt32, YIRISEX_PARAMETER_CIRCLE1, L"Circle1"),
    Y_PARAMETER(IrisSegmentParameters, Circle2, ypvtInt32, YIRISEX_PARAMETER_CIRCLE2, L"Circle2"));

// The two sides are limited independently, so no setter ties one to the other.
constexpr auto stripMembers = y::parameterList<IrisStripParameters>(
    Y_PARAMETER(IrisStripParameters, Width, ypvtInt32, YIRISEX_PARAMETER_WIDTH, L"Width")
        .range(&stripSideMin, &stripSideMax),
    Y_PARAMETER(IrisStripParameters, Height, ypvtInt32, YIRISEX_PARAMETER_HEIGHT, L"Height")
        .range(&stripSideMin, &stripSideMax));

constexpr auto thresholdMembers = y::parameterList<IrisThresholdParameters>(
    Y_PARAMETER(IrisThresholdParameters, Threshold, ypvtByte, YIRISEX_PARAMETER_THRESHOLD, L"Threshold"));

// Each group pairs a struct nested in IrisExtractor with the member list for that struct. A new
// parameter needs its entry in the group's list and a default in IrisExtractorSetDefaults; a
// segment value must also be carried over in IrisSegmentSettingsOf.
constexpr auto rootMembers = y::parameterList<IrisExtractor>(
    Y_PARAMETER_GROUP(IrisExtractor, Segment, YIRISEX_PARAMETER_SEGMENT, L"Segment", segmentMembers),
    Y_PARAMETER_GROUP(IrisExtractor, Extract, YIRISEX_PARAMETER_EXTRACT, L"Extract", stripMembers),
    Y_PARAMETER_GROUP(IrisExtractor, ExtractThreshold, YIRISEX_PARAMETER_EXTRACT_THRESHOLD_GROUP, L"Extract",
                      thresholdMembers));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);

YResult resetIrisExtractor(HYObject hExtractor)
{
    if (hExtractor != nullptr) IrisExtractorSetDefaults(irisExtractorOf(hExtractor)); // no static parameters
    return Y_OK;
}

// No parameter is locked by the extractor's state, so this hook refuses nothing and leaves the
// checking to the ranges and setters.
YResult allowEverySet(HYObject /*hExtractor*/, YInt32 /*part*/, YParameterId /*parameterId*/) { return Y_OK; }

// The engine copies the plain values after this hook. The ranges are copied here as
// pairs: through their setters the order of the From and To checks could refuse a valid
// pair.
YResult copyIrisExtractor(HYObject hDstExtractor, HYObject hSrcExtractor)
{
    // With a destination of 20..60 and a source of 80..120, the From setter would compare 80 with
    // the old To of 60 and refuse it. Direct assignment needs no check of its own as long as the
    // source pairs are ordered already.
    IrisSegmentParameters& dst = irisExtractorOf(hDstExtractor)->Segment;
    const IrisSegmentParameters& src = irisExtractorOf(hSrcExtractor)->Segment;
    dst.InnerBoundaryFrom = src.InnerBoundaryFrom;
    dst.InnerBoundaryTo = src.InnerBoundaryTo;
    dst.OuterBoundaryFrom = src.OuterBoundaryFrom;
    dst.OuterBoundaryTo = src.OuterBoundaryTo;
    return Y_OK;
}

} // namespace

// The block stores a pointer to parameterRoot, which has static storage and so outlives its users.
const YParameterBlock irisExtractorParameterBlock =
    y::parameterBlock(&parameterRoot, resetIrisExtractor, allowEverySet, copyIrisExtractor);

// Writes the fields directly, past ranges and setters, so the order of each From and To rests on
// the defaults themselves. The segment values come from a default-constructed IrisSegmentSettings,
// which keeps a fresh extractor in step with the settings the search uses by default.
void IrisExtractorSetDefaults(IrisExtractor* pExtractor)
{
    const y::iris::IrisSegmentSettings defaults;
    IrisSegmentParameters& segment = pExtractor->Segment;
    segment.Deinterlace = defaults.deinterlace ? Y_TRUE : Y_FALSE;
    segment.InnerBoundaryFrom = defaults.innerBoundaryFrom;
    segment.InnerBoundaryTo = defaults.innerBoundaryTo;
    segment.OuterBoundaryFrom = defaults.outerBoundaryFrom;
    segment.OuterBoundaryTo = defaults.outerBoundaryTo;
    segment.PreciseInnerBoundary = defaults.preciseInnerBoundary ? Y_TRUE : Y_FALSE;
    segment.PibLeavePercent = defaults.pibLeavePercent;
    segment.UseSnakes = defaults.useSnakes ? Y_TRUE : Y_FALSE;
    segment.UseEyelids = defaults.useEyelids ? Y_TRUE : Y_FALSE;
    segment.Circle0 = defaults.circle0;
    segment.Circle1 = defaults.circle1;
    segment.Circle2 = defaults.circle2;
    // The strip size and the threshold are not part of the segment settings, so their defaults are
    // given here.
    pExtractor->Extract.Width = defaultWidth;
    pExtractor->Extract.Height = defaultHeight;
    pExtractor->ExtractThreshold.Threshold = 0;
}

// The reverse of the segment part of IrisExtractorSetDefaults. A flag counts as set for anything
// other than Y_FALSE. The result is a copy, so the search works on values that later changes to
// the extractor do not reach.
y::iris::IrisSegmentSettings IrisSegmentSettingsOf(const IrisSegmentParameters& segment)
{
    y::iris::IrisSegmentSettings settings;
    settings.deinterlace = segment.Deinterlace != Y_FALSE;
    settings.innerBoundaryFrom = segment.InnerBoundaryFrom;
    settings.innerBoundaryTo = segment.InnerBoundaryTo;
    settings.outerBoundaryFrom = segment.OuterBoundaryFrom;
    settings.outerBoundaryTo = segment.OuterBoundaryTo;
    settings.preciseInnerBoundary = segment.PreciseInnerBoundary != Y_FALSE;
    settings.pibLeavePercent = segment.PibLeavePercent;
    settings.useSnakes = segment.UseSnakes != Y_FALSE;
    settings.useEyelids = segment.UseEyelids != Y_FALSE;
    settings.circle0 = segment.Circle0;
    settings.circle1 = segment.Circle1;
    settings.circle2 = segment.Circle2;
    return settings;
}
