// The rules that depend on a finger record's kind: limits, the coordinate rule and
// the sub-record flags that a CBEFF product type allows.
#include "biometrics/templates/FingerRecordInternal.h"

#include <cstdint>

namespace y::templates {

namespace {

// The members are filled by position, so their order here must stay that of FingerRecordLimits:
// minutiae, cores, deltas, double cores, coordinate.
constexpr FingerRecordLimits fingerLimits{YFINGERR_MAX_FINGER_MINUTIA_COUNT, YFINGERR_MAX_FINGER_CORE_COUNT,
                                          YFINGERR_MAX_FINGER_DELTA_COUNT, YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT,
                                          YFINGERR_MAX_FINGER_COORDINATE};
constexpr FingerRecordLimits palmLimits{YFINGERR_MAX_PALM_MINUTIA_COUNT, YFINGERR_MAX_PALM_CORE_COUNT,
                                        YFINGERR_MAX_PALM_DELTA_COUNT, YFINGERR_MAX_PALM_DOUBLE_CORE_COUNT,
                                        YFINGERR_MAX_PALM_COORDINATE};

// Coordinates count 500 units per resolution unit; a coordinate lies inside the image
// when its position in pixels, rounded half up, is below the image size.
constexpr int64_t coordinateUnits = 500;

// With size 100 and resolution 250, coordinate 198 gives (49500 + 250) / 500 = 99 and lies inside,
// while 199 gives (49750 + 250) / 500 = 100 and lies outside. At resolution 500 a coordinate
// equals its pixel.
bool insideImage(YInt32 coordinate, YUInt16 size, YUInt16 resolution)
{
    // The product is taken in 64 bits because a large coordinate times a 16-bit resolution can
    // overflow 32.
    return (int64_t{coordinate} * resolution + coordinateUnits / 2) / coordinateUnits < size;
}

constexpr YInt32 maxFingerPosition = 10;
// Positions 11-19 belong to neither kind and are refused for both.
constexpr YInt32 minPalmPosition = 20;
constexpr YInt32 maxPalmPosition = 36;
constexpr YInt32 maxImpressionType = 15;
constexpr YInt32 maxFingerPatternClass = 12;
constexpr YInt32 unclassifiablePatternClass = 15;

// Singular-point angles: -1 for none, else 0-255.
bool angleValid(YInt32 angle) { return angle >= -1 && angle <= 255; }

} // namespace

const FingerRecordLimits& limitsOfKind(bool palm) { return palm ? palmLimits : fingerLimits; }

// Value initialization leaves count at 0; the loop then marks every entry, used or not, as having
// no neighbor and an unknown ridge count.
YFingerMinutiaNeighbors emptyNeighborList()
{
    YFingerMinutiaNeighbors list{};
    for (YFingerMinutiaNeighbor& entry : list.entries) entry = {noNeighbor, unknownRidgeCount};
    return list;
}

// The kind's coordinate limit holds for every record. The image test follows only for finger
// records without unboundedCoordinates, so a palm point may lie beyond the stored width and
// height.
bool pointInsideRecord(const YFingerRecord& record, YInt32 x, YInt32 y)
{
    const YInt32 limit = limitsOf(record).coordinate;
    if (x < 0 || y < 0 || x > limit || y > limit) return false;
    if (isPalmRecord(record) || record.unboundedCoordinates) return true;
    return insideImage(x, record.width, record.horzResolution) && insideImage(y, record.height, record.vertResolution);
}

// The inverse of insideImage, found by starting at or just above the answer and stepping down.
// Size 100 at resolution 250 starts at 200, rejects 200 and 199, and returns 198. The resolution
// must not be 0, since it is the divisor; a size of 0 returns 0 although no coordinate is inside.
YInt32 largestInsideCoordinate(YUInt16 size, YUInt16 resolution)
{
    auto coordinate = static_cast<YInt32>(int64_t{size} * coordinateUnits / resolution);
    while (coordinate > 0 && !insideImage(coordinate, size, resolution)) --coordinate;
    return coordinate;
}

// Masking with the known bits first drops unknown ones. The flags can only remove fields: they do
// not add one that the given format lacks.
YInt32 formatWithoutSkippedFields(YInt32 minutiaFormat, YTemplateFlags flags)
{
    YInt32 format = minutiaFormat & allMinutiaFormatBits;
    if ((flags & ytfSkipQualities) != 0) format &= ~yfmfQuality;
    if ((flags & ytfSkipCurvatures) != 0) format &= ~yfmfCurvature;
    if ((flags & ytfSkipGs) != 0) format &= ~yfmfG;
    return format;
}

bool positionFitsKind(bool palm, YInt32 position)
{
    if (palm) return position >= minPalmPosition && position <= maxPalmPosition;
    return position >= 0 && position <= maxFingerPosition;
}

// Comparing the test with palm refuses both mismatches: a palm type in a finger record and a
// finger type in a palm record.
bool impressionTypeFitsKind(bool palm, YInt32 impressionType)
{
    if (impressionType < 0 || impressionType > maxImpressionType) return false;
    return (impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE) == palm;
}

// A finger record takes 0-12 and 15, so 13 and 14 are refused; a palm record has no pattern class
// and must hold 0.
bool patternClassFitsKind(bool palm, YInt32 patternClass)
{
    if (palm) return patternClass == 0;
    return (patternClass >= 0 && patternClass <= maxFingerPatternClass) || patternClass == unclassifiablePatternClass;
}

// Lists the named types instead of testing a range, so nothing is assumed about their values being
// contiguous.
bool isRidgeCountsType(YInt32 value)
{
    switch (value) {
    case yfrctNone:
    case yfrctFourNeighbors:
    case yfrctEightNeighbors:
    case yfrctFourNeighborsWithIndexes:
    case yfrctEightNeighborsWithIndexes:
    case yfrctVariableNeighborsWithIndexes:
        return true;
    default:
        return false;
    }
}

// Angle, curvature and G are not checked here; only position, type and quality can fail a minutia.
bool minutiaValid(const YFingerRecord& record, const YFingerMinutia& minutia)
{
    return pointInsideRecord(record, minutia.x, minutia.y) && minutia.type >= 0 && minutia.type <= maxMinutiaType &&
           minutia.quality <= YFINGERR_MAX_MINUTIA_QUALITY;
}

bool singularPointValid(const YFingerRecord& record, const YFingerCore& core)
{
    return pointInsideRecord(record, core.x, core.y) && angleValid(core.angle);
}

// Each angle is judged by itself, so a delta may have some angles present and others -1.
bool singularPointValid(const YFingerRecord& record, const YFingerDelta& delta)
{
    return pointInsideRecord(record, delta.x, delta.y) && angleValid(delta.angle1) && angleValid(delta.angle2) &&
           angleValid(delta.angle3);
}

bool singularPointValid(const YFingerRecord& record, const YFingerDoubleCore& doubleCore)
{
    return pointInsideRecord(record, doubleCore.x, doubleCore.y);
}

// Only the high byte of the product type decides: 0x0201 gives case 2, which allows flags 0 or 1.
// In case 1 the allowed values are whole sets of low bits (none, one, three or five), so a value
// such as 3 is refused.
bool subRecordFlagsAllowed(YUInt16 cbeffProductType, YInt32 subRecordFlags)
{
    switch (cbeffProductType >> 8) {
    case 1:
        return subRecordFlags == 0 || subRecordFlags == 1 || subRecordFlags == 7 || subRecordFlags == 31;
    case 2:
        return subRecordFlags == 0 || subRecordFlags == 1;
    default:
        return subRecordFlags == 0;
    }
}

} // namespace y::templates
