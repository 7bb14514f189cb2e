/*
 * Moves the features of a finger record in place between record units and processing coordinates.
 * Both public functions run the same pass and differ only in the conversion handed to it, so the
 * two directions visit the same lists. The pass does not check which frame a record is in, so a
 * move and its way back must alternate and be given the same plan and resolutions.
 */
#include "biometrics/extractors/finger_iris/FingerRecordCoordinates.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"

#include <algorithm>

namespace y::finger {

namespace {

// One direction of the move: a coordinate of one axis at a processing resolution with
// its offset, turned into the other frame.
using Conversion = YInt32 (*)(YInt32 value, YInt32 procResolution, YInt32 offset, YInt32 limit);

YInt32 ToProcessing(YInt32 value, YInt32 procResolution, YInt32 offset, YInt32 /*limit*/)
{
    // The result is stored as an unsigned 16-bit value, where a negative would wrap to a large
    // coordinate. The clamp loses the position: at resolution 250 with offset 60, record value 100
    // gives 50 - 60 = -10, hence 0, which converts back to 120.
    return std::max<YInt32>(0, RecordToProcessingCoordinate(value, procResolution, offset));
}

YInt32 ToRecordUnits(YInt32 value, YInt32 procResolution, YInt32 offset, YInt32 limit)
{
    return std::clamp<YInt32>(ProcessingToRecordCoordinate(value, procResolution, offset), 0, limit);
}

// The offsets and resolutions of one geometry, and the conversion to apply.
struct AxisMove {
    Conversion convert;
    YInt32 horzResolution;
    YInt32 vertResolution;
    YInt32 offX;
    YInt32 offY;
    YInt32 limit;

    template <typename Feature>
    void apply(YList& list) const
    {
        Feature* features = static_cast<Feature*>(list.Items);
        for (YInt32 i = 0; i < list.Count; ++i) {
            features[i].x = static_cast<YUInt16>(convert(features[i].x, horzResolution, offX, limit));
            features[i].y = static_cast<YUInt16>(convert(features[i].y, vertResolution, offY, limit));
        }
    }
};

bool IsLightSubRecord(int index) { return index == yfsrLightSubRecord || index == yfsrLightInvertedSubRecord; }

YResult MoveRecord(YFingerRecord& record, const CropPlan& plan, ProcessingResolutions resolutions,
                   Conversion convert)
{
    // The loops below rewrite the decoded minutiae, and a failure here returns before any position
    // has moved.
    Y_RETURN_IF_FAILED(templates::decodeAllSubRecords(record));
    const AxisMove normal{convert, resolutions.horz, resolutions.vert, plan.normal.offX, plan.normal.offY, plan.limit};
    // The light offsets count pixels of the half-resolution grid, so they fit only the halved
    // resolutions.
    const AxisMove light{convert, resolutions.horz / 2, resolutions.vert / 2,
                         plan.light.offX, plan.light.offY, plan.limit};
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i)
        (IsLightSubRecord(i) ? light : normal).apply<YFingerMinutia>(record.subRecords[i].Minutiae);
    normal.apply<YFingerCore>(record.Cores);
    normal.apply<YFingerDelta>(record.Deltas);
    normal.apply<YFingerDoubleCore>(record.DoubleCores);
    return Y_OK;
}

} // namespace

YResult MoveRecordToProcessing(YFingerRecord& record, const CropPlan& plan, ProcessingResolutions resolutions)
{
    return MoveRecord(record, plan, resolutions, ToProcessing);
}

YResult MoveRecordToRecordUnits(YFingerRecord& record, const CropPlan& plan, ProcessingResolutions resolutions)
{
    return MoveRecord(record, plan, resolutions, ToRecordUnits);
}

} // namespace y::finger
