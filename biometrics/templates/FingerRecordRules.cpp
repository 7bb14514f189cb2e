// The rules that depend on a finger record's kind: limits, the coordinate rule and
// the sub-record flags that a CBEFF product type allows.
#include "biometrics/templates/FingerRecordInternal.h"

#include <cstdint>

namespace y::templates {

namespace {

constexpr FingerRecordLimits fingerLimits{YFINGERR_MAX_FINGER_MINUTIA_COUNT, YFINGERR_MAX_FINGER_CORE_COUNT,
                                          YFINGERR_MAX_FINGER_DELTA_COUNT, YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT,
                                          YFINGERR_MAX_FINGER_COORDINATE};
constexpr FingerRecordLimits palmLimits{YFINGERR_MAX_PALM_MINUTIA_COUNT, YFINGERR_MAX_PALM_CORE_COUNT,
                                        YFINGERR_MAX_PALM_DELTA_COUNT, YFINGERR_MAX_PALM_DOUBLE_CORE_COUNT,
                                        YFINGERR_MAX_PALM_COORDINATE};

// Coordinates count 500 units per resolution unit; a coordinate lies inside the image
// when its position in pixels, rounded half up, is below the image size.
constexpr int64_t coordinateUnits = 500;

bool insideImage(YInt32 coordinate, YUInt16 size, YUInt16 resolution)
{
    return (int64_t{coordinate} * resolution + coordinateUnits / 2) / coordinateUnits < size;
}

} // namespace

const FingerRecordLimits& limitsOf(const YFingerRecord& record)
{
    return isPalmRecord(record) ? palmLimits : fingerLimits;
}

YFingerMinutiaNeighbors emptyNeighborList()
{
    YFingerMinutiaNeighbors list{};
    for (YFingerMinutiaNeighbor& entry : list.entries) entry = {noNeighbor, unknownRidgeCount};
    return list;
}

bool pointInsideRecord(const YFingerRecord& record, YInt32 x, YInt32 y)
{
    const YInt32 limit = limitsOf(record).coordinate;
    if (x < 0 || y < 0 || x > limit || y > limit) return false;
    if (isPalmRecord(record) || record.unboundedCoordinates) return true;
    return insideImage(x, record.width, record.horzResolution) && insideImage(y, record.height, record.vertResolution);
}

YInt32 largestInsideCoordinate(YUInt16 size, YUInt16 resolution)
{
    auto coordinate = static_cast<YInt32>(int64_t{size} * coordinateUnits / resolution);
    while (coordinate > 0 && !insideImage(coordinate, size, resolution)) --coordinate;
    return coordinate;
}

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
