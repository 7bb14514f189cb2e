// What the version-2 and version-3 writers share: the plan of a save, measured before
// a byte is written, and the bounded writer they write through.
#pragma once

#include "biometrics/templates/FingerNeighborCoding.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

#include <algorithm>

namespace y::templates {

// A save of a record: the save flags applied, and the size of every part whose size
// varies.
struct FingerSavePlan {
    YInt32 minutiaFormat;                                // the record's, less the fields the flags drop
    YInt32 ridgeCountsType;                              // 0 with ytfSkipRidgeCounts
    bool singularPoints;                                 // false with ytfSkipSingularPoints
    bool blockOrientations;                              // false with ytfSkipBlockOrientations
    YUInt32 ridgeCountsSizes[YFINGERR_SUB_RECORD_COUNT]; // the coded lists of each kept sub-record
    YUInt64 gridLength; // version 2: the coded grid with its dimension bytes; 0 without one
    YUInt64 size;       // the whole record
};

// The save flags applied to the record; -10 when singular points are written and a
// list holds more than the kind's limit.
YResult beginSavePlan(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan);

// A kept sub-record's lists in the plan: -10 unless it holds at most the kind's
// minutiae and one list per minutia, each with 0-16 entries whose indexes lie in the
// sub-record. Records the coded size of the lists.
YResult planSubRecord(const YFingerRecord& record, int index, const NeighborCoding& coding, FingerSavePlan* pPlan);

// Runs visit(index, subRecord) on sub-record 1 and every present sub-record, in order,
// stopping at the first failure.
template <typename Visit>
YResult forEachKeptSubRecord(const YFingerRecord& record, Visit visit)
{
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        if (subRecordPresent(record, i)) Y_RETURN_IF_FAILED(visit(i, record.subRecords[i]));
    }
    return Y_OK;
}

// The minutia as the plan saves it: fields the plan's format leaves out take their
// absent values. -10 when the minutia fails the record's checks.
YResult savedMinutia(const YFingerRecord& record, const FingerSavePlan& plan, const YFingerMinutia& minutia,
                     YFingerMinutia* pSaved);

// -10 when a singular point fails the record's checks.
template <typename Point>
YResult checkSavedPoint(const YFingerRecord& record, const Point& point)
{
    return singularPointValid(record, point) ? Y_OK : raise(Y_ERROR_ARGUMENT);
}

// bit when the angle is present (not -1), else 0.
inline YUInt32 presentBit(YInt32 angle, YUInt32 bit) { return angle >= 0 ? bit : 0; }

template <typename Point>
const Point* pointsOf(const YList& list)
{
    return static_cast<const Point*>(list.Items);
}

// A cursor over the caller's buffer that never writes past its capacity: bytes
// beyond it are counted, not written, so that a length that differs from the plan
// shows at the end.
class ByteWriter {
public:
    ByteWriter(YByte* output, YUInt64 capacity) : output_(output), capacity_(capacity) {}

    void u8(YUInt32 value)
    {
        if (length_ < capacity_) output_[length_] = static_cast<YByte>(value);
        ++length_;
    }
    void u16(YUInt32 value)
    {
        u8(value);
        u8(value >> 8);
    }
    void u32(YUInt32 value)
    {
        u16(value);
        u16(value >> 16);
    }
    void magic(const char* magic)
    {
        for (YSizeType i = 0; i < magicSize; ++i) u8(static_cast<YByte>(magic[i]));
    }
    // Room for bytes bytes written by the caller; NULL (the bytes still counted) when
    // they do not fit.
    YByte* take(YUInt64 bytes)
    {
        YByte* room = bytes <= capacity_ - std::min(length_, capacity_) ? output_ + length_ : nullptr;
        length_ += bytes;
        return room;
    }
    YUInt64 length() const { return length_; }

private:
    YByte* output_;
    YUInt64 capacity_;
    YUInt64 length_ = 0;
};

// Writes a kept sub-record's coded lists, which the plan has measured.
void writeNeighborLists(ByteWriter& out, const NeighborCoding& coding, const FingerSavePlan& plan,
                        const YFingerSubRecord& subRecord, int index);

} // namespace y::templates
