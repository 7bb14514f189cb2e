/*
 * Moves a saved record's header values and minutia data into a record, with the minutiae decoded
 * at once or left for first use. The header values come first, because the coordinate limits and
 * format switches kept in readContext steer the later decoding. A sub-record at first only points
 * into the saved data; decoding sizes and empties its lists, takes in the minutiae, then drops
 * unwanted fields, reads the ridge counts and clears those pointers.
 */
#include "biometrics/templates/FingerRecordReading.h"

#include "biometrics/templates/FingerMinutiaDecoding.h"
#include "biometrics/templates/FingerNeighbors.h"

#include <bit>

namespace y::templates {

namespace {

// Runs on minutiae already decoded: a skipped field still takes up its stored byte, so it is read
// and then overwritten with its "no value" constant.
void dropSkippedFields(const YFingerRecordReadContext& context, YFingerMinutia* minutiae, YInt32 count)
{
    if (!context.skipQualities && !context.skipCurvatures && !context.skipGs) return;
    for (YInt32 i = 0; i < count; ++i) {
        if (context.skipQualities) minutiae[i].quality = YFINGERR_NO_MINUTIA_QUALITY;
        if (context.skipCurvatures) minutiae[i].curvature = YFINGERR_NO_MINUTIA_CURVATURE;
        if (context.skipGs) minutiae[i].g = YFINGERR_NO_MINUTIA_G;
    }
}

// The lists follow the stored type. Those of types 1 and 2 hold ridge counts only
// until the search finds their neighbours; a reusable record leaves that, and the
// packing of indexed entries, to the first use.
void takeStoredNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 type)
{
    subRecord.neighborsType = type;
    subRecord.neighborsComplete = Y_TRUE;
    // Without lists there is nothing to search or pack, so even a reusable record is complete
    // here.
    if (type == yfrctNone) return;
    if (record.reusable) {
        subRecord.neighborsComplete = Y_FALSE;
    } else if (type == yfrctFourNeighbors || type == yfrctEightNeighbors) {
        // The search needs the decoded minutiae in place and keeps the ridge counts just read for
        // the entries that find a neighbour.
        searchNeighbors(record, subRecord, type);
    }
}

} // namespace

YResult takeStoredFields(YFingerRecord& record, const StoredRecordFields& fields)
{
    // The impression type alone decides the kind, and the other values must then fit it:
    // impression type 10 makes a palm, so position 5 is refused.
    const bool palm = fields.impressionType >= YFINGERR_MIN_PALM_IMPRESSION_TYPE;
    // All checks come before the first assignment, so a refused header changes nothing in the
    // record.
    if (fields.width == 0 || fields.height == 0 || fields.horzResolution == 0 || fields.vertResolution == 0 ||
        !impressionTypeFitsKind(palm, fields.impressionType) || !positionFitsKind(palm, fields.position) ||
        !patternClassFitsKind(palm, fields.patternClass) ||
        !subRecordFlagsAllowed(fields.cbeffProductType, fields.subRecordFlags)) {
        return raise(Y_ERROR_FORMAT);
    }
    record.width = fields.width;
    record.height = fields.height;
    record.horzResolution = fields.horzResolution;
    record.vertResolution = fields.vertResolution;
    record.position = fields.position;
    record.impressionType = fields.impressionType;
    record.patternClass = fields.patternClass;
    record.quality = fields.quality;
    record.g = fields.g;
    record.cbeffProductType = fields.cbeffProductType;
    record.subRecordFlags = fields.subRecordFlags;
    // With width 300 and resolution 1000 the limit is 149: (149 * 1000 + 250) / 500 gives 298,
    // while 150 gives 300, which is no longer below the width.
    record.readContext.maxX = largestInsideCoordinate(fields.width, fields.horzResolution);
    record.readContext.maxY = largestInsideCoordinate(fields.height, fields.vertResolution);
    return Y_OK;
}

YByte expectedMinutiaSize(YByte storedFormat)
{
    // Four bytes are fixed and each optional field adds one, so a minutia takes 4 to 7 bytes; bits
    // outside the mask add nothing.
    return static_cast<YByte>(4 + std::popcount(static_cast<unsigned>(storedFormat & allMinutiaFormatBits)));
}

void takeStoredFormat(YFingerRecord& record, YByte major, YByte minor, YByte storedFormat, YInt32 storedRidgeCountsType,
                      YTemplateFlags flags)
{
    YFingerRecordReadContext& context = record.readContext;
    context.majorVersion = major;
    context.minorVersion = minor;
    // The size follows the stored format, whatever the flags skip. With all three fields stored
    // and ytfSkipGs set, each minutia still spans 7 bytes, while minutiaFormat below loses the g
    // bit.
    context.expectedMinutiaSize = expectedMinutiaSize(storedFormat);
    context.storedHasQuality = (storedFormat & yfmfQuality) != 0 ? Y_TRUE : Y_FALSE;
    context.storedHasCurvature = (storedFormat & yfmfCurvature) != 0 ? Y_TRUE : Y_FALSE;
    context.storedHasG = (storedFormat & yfmfG) != 0 ? Y_TRUE : Y_FALSE;
    context.skipQualities = (flags & ytfSkipQualities) != 0 ? Y_TRUE : Y_FALSE;
    context.skipCurvatures = (flags & ytfSkipCurvatures) != 0 ? Y_TRUE : Y_FALSE;
    context.skipGs = (flags & ytfSkipGs) != 0 ? Y_TRUE : Y_FALSE;
    context.skipRidgeCounts = (flags & ytfSkipRidgeCounts) != 0 ? Y_TRUE : Y_FALSE;
    context.storedRidgeCountsType = storedRidgeCountsType;
    record.minutiaFormat = formatWithoutSkippedFields(storedFormat, flags);
}

YResult keepStoredSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord, YByte quality, YUInt16 count,
                            const YByte* minutiae, YUInt32 ridgeCountsSize, const YByte* ridgeCounts, bool decodeNow)
{
    subRecord.quality = quality;
    subRecord.storedQualityByte = quality;
    subRecord.storedMinutiaCount = count;
    // Only the pointers are kept, not the bytes, so the saved data must stay in place until the
    // sub-record is decoded.
    subRecord.storedMinutiae = minutiae;
    subRecord.storedRidgeCountsSize = ridgeCountsSize;
    subRecord.storedRidgeCounts = ridgeCounts;
    subRecord.decoded = Y_FALSE;
    return decodeNow ? decodeStoredMinutiae(record, subRecord) : Y_OK;
}

bool storedPointAccepted(const YFingerRecord& record, YInt32 x, YInt32 y)
{
    // unboundedCoordinates lifts only the image limits; a finger record still has to meet the
    // fixed coordinate maximum below.
    if (!record.unboundedCoordinates && (x > record.readContext.maxX || y > record.readContext.maxY)) return false;
    return isPalmRecord(record) || (x <= YFINGERR_MAX_FINGER_COORDINATE && y <= YFINGERR_MAX_FINGER_COORDINATE);
}

YResult prepareDecoding(YFingerSubRecord& subRecord)
{
    const YInt32 count = subRecord.storedMinutiaCount;
    // Both lists get their room before either count changes, so a failed allocation leaves the
    // counts equal and as they were.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(subRecord.Minutiae, YFingerMinutia, count));
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, count));
    const YFingerMinutiaNeighbors empty = emptyNeighborList();
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < count; ++i) lists[i] = empty;
    subRecord.Minutiae.Count = count;
    subRecord.MinutiaeNeighbors.Count = count;
    return Y_OK;
}

YResult finishDecoding(YFingerRecord& record, YFingerSubRecord& subRecord, const NeighborCoding& coding)
{
    const YFingerRecordReadContext& context = record.readContext;
    const YInt32 count = subRecord.Minutiae.Count;
    dropSkippedFields(context, minutiaeOf(subRecord), count);
    // Skipped ridge counts leave the lists empty; an unknown stored type is read as
    // type 0 and its data passed over.
    const YInt32 storedType = context.storedRidgeCountsType;
    const bool decoded = !context.skipRidgeCounts && isRidgeCountsType(storedType);
    if (decoded) {
        // A failure here returns with decoded still false and the stored pointers intact, so the
        // sub-record does not pass for a decoded one.
        Y_RETURN_IF_FAILED(decodeNeighborLists(coding, storedType, subRecord.storedRidgeCounts,
                                               subRecord.storedRidgeCountsSize, count, neighborListsOf(subRecord)));
    }
    takeStoredNeighbors(record, subRecord, decoded ? storedType : yfrctNone);
    subRecord.decoded = Y_TRUE;
    subRecord.storedMinutiaCount = 0;
    subRecord.storedMinutiae = nullptr;
    subRecord.storedRidgeCountsSize = 0;
    subRecord.storedRidgeCounts = nullptr;
    return Y_OK;
}

void abandonDecoding(YFingerSubRecord& subRecord)
{
    // Both counts drop together to keep one list per minutia; storage and stored pointers stay.
    subRecord.Minutiae.Count = 0;
    subRecord.MinutiaeNeighbors.Count = 0;
}

} // namespace y::templates
