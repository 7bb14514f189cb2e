// Writing version-3 finger and palm records, and their sizes.
#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerRecordV3.h"

namespace y::templates {

namespace {

using namespace v3;

const NeighborCoding& codingOf(bool palm) { return palm ? wideNeighborCoding : paddedNarrowNeighborCoding; }

YUInt64 subRecordSize(YUInt64 minutiaCount, YUInt64 ridgeCountsSize)
{
    return subRecordHeaderSize + YUInt64{minutiaSize} * minutiaCount + ridgeCountsSize;
}

YUInt64 singularPointsSize(YUInt64 cores, YUInt64 deltas, YUInt64 doubleCores)
{
    return YUInt64{coreSize} * cores + YUInt64{deltaSize} * deltas + YUInt64{doubleCoreSize} * doubleCores;
}

// An angle byte: 255 when absent.
YByte angleByte(YInt32 angle) { return static_cast<YByte>(angle); }

class V3Writer {
public:
    V3Writer(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output)
        : record_(record), plan_(plan), out_(output, plan.size)
    {
    }

    YResult write()
    {
        writeHeader();
        Y_RETURN_IF_FAILED(forEachKeptSubRecord(record_, [this](int index, const YFingerSubRecord& subRecord) {
            return writeSubRecord(index, subRecord);
        }));
        if (plan_.singularPoints) Y_RETURN_IF_FAILED(writeSingularPoints());
        return Y_OK;
    }

    YUInt64 length() const { return out_.length(); }

private:
    void writeHeader()
    {
        const bool points = plan_.singularPoints;
        out_.magic(fingerRecordMagic);
        out_.u8(fingerRecordV3VersionWritten);
        out_.u32(static_cast<YUInt32>(plan_.size));
        out_.u16(fingerRecordV3HeaderSize);
        out_.u8(static_cast<YUInt32>(record_.impressionType));
        out_.u8(static_cast<YUInt32>(record_.position));
        out_.u16(record_.width);
        out_.u16(record_.height);
        out_.u16(record_.horzResolution);
        out_.u16(record_.vertResolution);
        out_.u8(static_cast<YUInt32>(record_.patternClass));
        out_.u8(record_.quality);
        out_.u8(record_.g);
        out_.u8(static_cast<YUInt32>(record_.subRecordFlags));
        out_.u16(record_.cbeffProductType);
        out_.u8(static_cast<YUInt32>(plan_.minutiaFormat));
        out_.u8(static_cast<YUInt32>(plan_.ridgeCountsType));
        out_.u8(points ? static_cast<YUInt32>(record_.Cores.Count) : 0);
        out_.u8(points ? static_cast<YUInt32>(record_.Deltas.Count) : 0);
        out_.u8(points ? static_cast<YUInt32>(record_.DoubleCores.Count) : 0);
        out_.u8(0);
    }

    YResult writeSubRecord(int index, const YFingerSubRecord& subRecord)
    {
        const YInt32 count = subRecord.Minutiae.Count;
        const YUInt32 ridgeCountsSize = plan_.ridgeCountsSizes[index];
        out_.u32(static_cast<YUInt32>(subRecordSize(static_cast<YUInt64>(count), ridgeCountsSize)));
        out_.u8(subRecordHeaderSize);
        out_.u8(subRecord.quality);
        out_.u16(static_cast<YUInt32>(count));
        out_.u32(ridgeCountsSize);
        const YFingerMinutia* minutiae = minutiaeOf(subRecord);
        for (YInt32 i = 0; i < count; ++i) {
            YFingerMinutia minutia{};
            Y_RETURN_IF_FAILED(savedMinutia(record_, plan_, minutiae[i], &minutia));
            out_.u16(minutia.x | static_cast<YUInt32>(minutia.type) << 14);
            out_.u16(minutia.y);
            out_.u8(minutia.angle);
            out_.u8(minutia.quality);
            out_.u8(minutia.curvature);
            out_.u8(minutia.g);
        }
        writeNeighborLists(out_, codingOf(isPalmRecord(record_)), plan_, subRecord, index);
        return Y_OK;
    }

    YResult writeSingularPoints()
    {
        for (YInt32 i = 0; i < record_.Cores.Count; ++i) {
            const YFingerCore& core = pointsOf<YFingerCore>(record_.Cores)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, core));
            out_.u16(core.x | presentBit(core.angle, bit15));
            out_.u16(core.y);
            out_.u8(angleByte(core.angle));
            out_.u8(0);
            out_.u16(0);
        }
        for (YInt32 i = 0; i < record_.Deltas.Count; ++i) {
            const YFingerDelta& delta = pointsOf<YFingerDelta>(record_.Deltas)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, delta));
            out_.u16(delta.x | presentBit(delta.angle1, bit15) | presentBit(delta.angle2, bit14));
            out_.u16(delta.y | presentBit(delta.angle3, bit15));
            out_.u8(angleByte(delta.angle1));
            out_.u8(angleByte(delta.angle2));
            out_.u8(angleByte(delta.angle3));
            out_.u8(0);
        }
        for (YInt32 i = 0; i < record_.DoubleCores.Count; ++i) {
            const YFingerDoubleCore& doubleCore = pointsOf<YFingerDoubleCore>(record_.DoubleCores)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, doubleCore));
            out_.u16(doubleCore.x);
            out_.u16(doubleCore.y);
        }
        return Y_OK;
    }

    const YFingerRecord& record_;
    const FingerSavePlan& plan_;
    ByteWriter out_;
};

} // namespace

YResult measureFingerRecordV3(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan)
{
    Y_RETURN_IF_FAILED(beginSavePlan(record, flags, pPlan));
    YUInt64 size = fingerRecordV3HeaderSize;
    const NeighborCoding& coding = codingOf(isPalmRecord(record));
    Y_RETURN_IF_FAILED(forEachKeptSubRecord(record, [&](int index, const YFingerSubRecord& subRecord) {
        Y_RETURN_IF_FAILED(planSubRecord(record, index, coding, pPlan));
        size += subRecordSize(static_cast<YUInt64>(subRecord.Minutiae.Count), pPlan->ridgeCountsSizes[index]);
        return Y_OK;
    }));
    if (pPlan->singularPoints) {
        size += singularPointsSize(static_cast<YUInt64>(record.Cores.Count), static_cast<YUInt64>(record.Deltas.Count),
                                   static_cast<YUInt64>(record.DoubleCores.Count));
    }
    pPlan->size = size;
    return Y_OK;
}

YResult writeFingerRecordV3(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output, YUInt64* pWritten)
{
    V3Writer writer(record, plan, output);
    Y_RETURN_IF_FAILED(writer.write());
    *pWritten = writer.length();
    return Y_OK;
}

YUInt64 maxFingerRecordSizeV3(bool palm, YInt32 minutiaCount, YInt32 ridgeCountsType, YInt32 coreCount,
                              YInt32 deltaCount, YInt32 doubleCoreCount)
{
    const YUInt64 ridgeCounts = maxCodedNeighborListsSize(codingOf(palm), ridgeCountsType, minutiaCount);
    return fingerRecordV3HeaderSize +
           YFINGERR_SUB_RECORD_COUNT * subRecordSize(static_cast<YUInt64>(minutiaCount), ridgeCounts) +
           singularPointsSize(static_cast<YUInt64>(coreCount), static_cast<YUInt64>(deltaCount),
                              static_cast<YUInt64>(doubleCoreCount));
}

} // namespace y::templates
