// The size a finger record takes in the version-1 layout, and the largest such size.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerMinutiaDecoding.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "core/YCheck.h"

#include <algorithm>

using namespace y::templates;

namespace {

// Stored coordinates are 11-bit offsets from the origin.
constexpr YInt32 maxOffsetFromOrigin = 2047;
// Also the starting value of both minima, so the cap needs no separate step: if the smallest x is
// 3000, the origin stays at 2047 and reaches x up to 4094.
constexpr YInt32 maxOrigin = 2047;

// What a version-1 layout holds: the parts whose sizes vary.
struct V1Parts {
    YUInt64 minutiae = 0;
    bool curvatures = false;
    bool gValues = false;
    YUInt64 singularPoints = 0;
    YUInt64 gridBytes = 0; // the two dimension bytes and the codes; 0 without a grid
};

// Sums the parts in bytes. With 30 minutiae, curvatures, G values, 2 singular points and no grid,
// the result is the fixed size + 30 * 5 + 9 + 30, or 189 over the fixed size.
YUInt64 sizeOf(const V1Parts& parts)
{
    YUInt64 size = fingerRecordV1FixedSize + parts.minutiae * (parts.curvatures ? 5 : 4) + parts.gridBytes;
    // The extra byte comes only with at least one point: 3 points add 13 bytes, none add 0.
    if (parts.singularPoints > 0) size += 1 + 4 * parts.singularPoints;
    if (parts.gValues) size += parts.minutiae;
    return size;
}

// Point must be the list's real element type, because Items is untyped and the cast sets the
// stride. An empty list is never dereferenced.
template <typename Point, typename Visit>
void visitPoints(const YList& list, const Visit& visit)
{
    const auto* points = static_cast<const Point*>(list.Items);
    for (YInt32 i = 0; i < list.Count; ++i) visit(points[i].x, points[i].y);
}

// Calls visit(x, y) for every core, delta and double core.
template <typename Visit>
void forEachSingularPoint(const YFingerRecord& record, Visit visit)
{
    visitPoints<YFingerCore>(record.Cores, visit);
    visitPoints<YFingerDelta>(record.Deltas, visit);
    visitPoints<YFingerDoubleCore>(record.DoubleCores, visit);
}

// Stored coordinates are offsets from the origin: the smallest x and the smallest y
// over the minutiae of the main sub-record and every singular point (stored or not),
// each at most 2047.
struct Origin {
    YInt32 x = maxOrigin;
    YInt32 y = maxOrigin;

    void include(YInt32 px, YInt32 py)
    {
        x = std::min(x, px);
        y = std::min(y, py);
    }
    // No lower bound is tested: the origin is a minimum over the same points, so neither
    // difference is negative. With x = 100, 2147 is reached and 2148 is not.
    bool reaches(YInt32 px, YInt32 py) const { return px - x <= maxOffsetFromOrigin && py - y <= maxOffsetFromOrigin; }
};

Origin originOf(const YFingerRecord& record)
{
    Origin origin;
    const YFingerSubRecord& subRecord = record.subRecords[yfsrSubRecord];
    visitPoints<YFingerMinutia>(subRecord.Minutiae, [&](YInt32 x, YInt32 y) { origin.include(x, y); });
    forEachSingularPoint(record, [&](YInt32 x, YInt32 y) { origin.include(x, y); });
    return origin;
}

// The record as version 1 would store it.
YResult v1PartsOf(const YFingerRecord& record, YTemplateFlags flags, V1Parts* pParts)
{
    const YInt32 format = formatWithoutSkippedFields(record.minutiaFormat, flags);
    // Taken before the flags are looked at, so a skipped core at x = 0 still puts a minutia at x =
    // 2100 out of reach.
    const Origin origin = originOf(record);
    const YFingerSubRecord& subRecord = record.subRecords[yfsrSubRecord];
    bool anyCurvature = false, anyG = false;
    for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) {
        const YFingerMinutia& minutia = minutiaeOf(subRecord)[i];
        // A minutia out of reach is not counted, and its curvature and G have no say in whether
        // those fields are stored.
        if (!origin.reaches(minutia.x, minutia.y)) continue;
        ++pParts->minutiae;
        anyCurvature = anyCurvature || minutia.curvature != YFINGERR_NO_MINUTIA_CURVATURE;
        anyG = anyG || minutia.g != YFINGERR_NO_MINUTIA_G;
    }
    // The field is stored for all counted minutiae or for none: one known curvature among 10
    // minutiae makes them take 50 bytes instead of 40.
    pParts->curvatures = (format & yfmfCurvature) != 0 && anyCurvature;
    pParts->gValues = (format & yfmfG) != 0 && anyG;
    if ((flags & ytfSkipSingularPoints) == 0) {
        forEachSingularPoint(record, [&](YInt32 x, YInt32 y) {
            if (origin.reaches(x, y)) ++pParts->singularPoints;
        });
    }
    if ((flags & ytfSkipBlockOrientations) == 0) Y_RETURN_IF_FAILED(codedGridLength(record, &pParts->gridBytes));
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFingerRecordGetSizeV1(HYFingerRecord hRecord, YTemplateFlags flags, YSizeType* pSize)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    if (pSize == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    YFingerRecord& record = *fingerRecordOf(hRecord);
    YFingerSubRecord& subRecord = record.subRecords[yfsrSubRecord];
    // Asking for the size can therefore change the record: minutiae still lying in the source
    // bytes must be in the list before they are counted.
    if (!subRecord.decoded) Y_RETURN_IF_FAILED(decodeStoredMinutiae(record, subRecord));
    // Must start zeroed, since v1PartsOf increments the counts in place.
    V1Parts parts;
    Y_RETURN_IF_FAILED(v1PartsOf(record, flags, &parts));
    *pSize = static_cast<YSizeType>(sizeOf(parts));
    return Y_OK;
}

// Works from counts alone and assumes the largest case: every minutia and point within reach, and
// each field of the format present. The quality bit is accepted but adds nothing to the size.
YResult YFingerRecordGetMaxSizeV1(YInt32 minutiaFormat, YInt32 minutiaCount, YInt32 coreCount, YInt32 deltaCount,
                                  YInt32 doubleCoreCount, YInt32 boWidth, YInt32 boHeight, YSizeType* pSize)
{
    YErrorClear();
    if (minutiaFormat < 0 || minutiaFormat > allMinutiaFormatBits) return y::raise(Y_ERROR_ARGUMENT);
    const auto outside = [](YInt32 value, YInt32 limit) { return value < 0 || value > limit; };
    if (outside(minutiaCount, YFINGERR_MAX_FINGER_MINUTIA_COUNT) || outside(coreCount, YFINGERR_MAX_FINGER_CORE_COUNT) ||
        outside(deltaCount, YFINGERR_MAX_FINGER_DELTA_COUNT) ||
        outside(doubleCoreCount, YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT) || outside(boWidth, maxBlockGridSide) ||
        outside(boHeight, maxBlockGridSide)) {
        return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    // Tested after the ranges, so a bad count is reported even when pSize is null.
    if (pSize == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    V1Parts parts;
    parts.minutiae = static_cast<YUInt64>(minutiaCount);
    parts.curvatures = (minutiaFormat & yfmfCurvature) != 0;
    parts.gValues = (minutiaFormat & yfmfG) != 0;
    parts.singularPoints = static_cast<YUInt64>(coreCount) + static_cast<YUInt64>(deltaCount) +
                           static_cast<YUInt64>(doubleCoreCount);
    // A grid with one zero side counts as no grid and adds 0, not 2. A 10 by 12 grid adds 122: one
    // byte per block and the two dimensions.
    if (boWidth > 0 && boHeight > 0) parts.gridBytes = static_cast<YUInt64>(boWidth) * static_cast<YUInt64>(boHeight) + 2;
    *pSize = static_cast<YSizeType>(sizeOf(parts));
    return Y_OK;
}

} // extern "C"
