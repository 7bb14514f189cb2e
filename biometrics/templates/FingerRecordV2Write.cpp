// Writing version-2 finger records, and their sizes.
#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerRecordV2.h"

#include <bit>

namespace y::templates {

namespace {

// The header, the minutia format byte, sub-record 1's quality, count, minutia size,
// ridge-counts type and ridge-count size, the count and item-size bytes of the three
// singular-point lists and the block-orientation length.
constexpr YUInt64 fixedSize = 37;
// The quality, count and ridge-count size of each of sub-records 2-6.
constexpr YUInt64 extraSubRecordFixedSize = 4;
// These three sizes are written into the lists and also used for measuring, so they must equal the
// bytes that writeSingularPoints puts out per item.
constexpr YUInt32 coreSize = 4;
constexpr YUInt32 deltaSize = 7;
constexpr YUInt32 doubleCoreSize = 4;
// The 16-bit size field.
constexpr YUInt64 maxSizeV2 = 0xFFFF;

// Each bit set in the format adds one byte to the four-byte word, so a format with two bits set
// gives 6.
YUInt32 minutiaSizeOf(YInt32 format) { return 4 + static_cast<YUInt32>(std::popcount(static_cast<unsigned>(format))); }

// Computed in 64 bits, so that large counts show up as a large size rather than wrap below the
// limit. Two cores, one delta and one double core take 8 + 7 + 4 = 19 bytes.
YUInt64 singularPointsSize(YUInt64 cores, YUInt64 deltas, YUInt64 doubleCores)
{
    return coreSize * cores + deltaSize * deltas + doubleCoreSize * doubleCores;
}

// The reverse of the reader's pointOf. Both values must be at most 2047: a y of 2048 would set bit
// 21, the lowest bit of x.
YUInt32 pointWord(YUInt32 x, YUInt32 y) { return x << 21 | y << 10; }

// Writes strictly by the plan, into an output bounded by plan.size. The record must not change
// between measuring and writing, because the sizes in the plan are stored ahead of the data they
// describe.
class V2Writer {
public:
    V2Writer(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output)
        : record_(record), plan_(plan), out_(output, plan.size), minutiaSize_(minutiaSizeOf(plan.minutiaFormat))
    {
    }

    YResult write()
    {
        writeHeader();
        out_.u8(static_cast<YUInt32>(plan_.minutiaFormat));
        // A value that cannot be saved is found while writing, so after a failure the output may
        // hold the beginning of a record.
        Y_RETURN_IF_FAILED(writeSubRecord(yfsrSubRecord));
        Y_RETURN_IF_FAILED(writeSingularPoints());
        writeBlockOrientations();
        // The reader finds these sub-records by flag and order alone, so they must be written in
        // index order and agree with the flags in the header.
        for (int i = yfsrInvertedSubRecord; i < YFINGERR_SUB_RECORD_COUNT; ++i)
            if (subRecordPresent(record_, i)) Y_RETURN_IF_FAILED(writeSubRecord(i));
        return Y_OK;
    }

    YUInt64 length() const { return out_.length(); }

private:
    void writeHeader()
    {
        out_.magic(fingerRecordMagic);
        out_.u8(fingerRecordV2VersionWritten);
        // The cast loses nothing for a plan that was measured successfully, since measuring
        // refuses sizes above 65535.
        out_.u16(static_cast<YUInt32>(plan_.size));
        out_.u8(fingerRecordV2HeaderSize);
        out_.u16(record_.width);
        out_.u16(record_.height);
        out_.u16(record_.horzResolution);
        out_.u16(record_.vertResolution);
        out_.u8(static_cast<YUInt32>(record_.position));
        // Two values share the byte, four bits each: impression type 8 and pattern class 3 give
        // 0x83.
        out_.u8(static_cast<YUInt32>(record_.impressionType << 4 | record_.patternClass));
        out_.u8(record_.quality);
        out_.u8(record_.g);
        out_.u16(record_.cbeffProductType);
        out_.u8(static_cast<YUInt32>(record_.subRecordFlags));
    }

    // Sub-record 1 also stores the minutia size and the ridge-counts type.
    YResult writeSubRecord(int index)
    {
        const YFingerSubRecord& subRecord = record_.subRecords[index];
        const bool main = index == yfsrSubRecord;
        // The reader looks for this byte from minor version 2 on, so it goes together with the
        // version byte in the header.
        out_.u8(subRecord.quality);
        // The field is one byte, so the count must not exceed 255.
        out_.u8(static_cast<YUInt32>(subRecord.Minutiae.Count));
        if (main) out_.u8(minutiaSize_);
        const YFingerMinutia* minutiae = minutiaeOf(subRecord);
        for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) Y_RETURN_IF_FAILED(writeMinutia(minutiae[i]));
        if (main) out_.u8(static_cast<YUInt32>(plan_.ridgeCountsType));
        // The size goes before the ridge counts and comes from the plan; writeNeighborLists must
        // then put out exactly that many bytes, or the reader would lose its place.
        out_.u16(plan_.ridgeCountsSizes[index]);
        writeNeighborLists(out_, narrowNeighborCoding, plan_, subRecord, index);
        return Y_OK;
    }

    YResult writeMinutia(const YFingerMinutia& stored)
    {
        YFingerMinutia minutia{};
        // The values to save go into a separate copy and the record's own minutia stays as it is.
        Y_RETURN_IF_FAILED(savedMinutia(record_, plan_, stored, &minutia));
        // Version 2 has no type 3.
        const YUInt32 type = minutia.type == maxMinutiaType ? 0 : static_cast<YUInt32>(minutia.type);
        // Point (100, 200) with type 1 and angle 64 becomes 0x0C832140.
        out_.u32(pointWord(minutia.x, minutia.y) | type << 8 | minutia.angle);
        // The reader expects the optional bytes in the order quality, curvature, G. These three
        // tests must cover the bits that minutiaSizeOf counts, or the stored minutia size would be
        // wrong.
        if ((plan_.minutiaFormat & yfmfQuality) != 0) out_.u8(minutia.quality);
        if ((plan_.minutiaFormat & yfmfCurvature) != 0) out_.u8(minutia.curvature);
        if ((plan_.minutiaFormat & yfmfG) != 0) out_.u8(minutia.g);
        return Y_OK;
    }

    // Each list as a count byte, its item size and the items; empty lists when the
    // points are skipped.
    YResult writeSingularPoints()
    {
        const bool points = plan_.singularPoints;
        // The reader takes four bits of this count, so a list must not hold more than 15 points;
        // the same goes for the other two lists. Skipped points still leave the count and
        // item-size bytes in place, as fixedSize assumes.
        out_.u8(points ? static_cast<YUInt32>(record_.Cores.Count) : 0);
        out_.u8(coreSize);
        for (YInt32 i = 0; points && i < record_.Cores.Count; ++i) {
            const YFingerCore& core = pointsOf<YFingerCore>(record_.Cores)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, core));
            // An absent angle of -1 is cast to 255 in the low byte, which the reader ignores while
            // bit 8 is clear.
            out_.u32(pointWord(core.x, core.y) | presentBit(core.angle, 0x100) | static_cast<YByte>(core.angle));
        }
        out_.u8(points ? static_cast<YUInt32>(record_.Deltas.Count) : 0);
        out_.u8(deltaSize);
        for (YInt32 i = 0; points && i < record_.Deltas.Count; ++i) {
            const YFingerDelta& delta = pointsOf<YFingerDelta>(record_.Deltas)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, delta));
            out_.u32(pointWord(delta.x, delta.y) | presentBit(delta.angle1, 1) | presentBit(delta.angle2, 2) |
                     presentBit(delta.angle3, 4));
            out_.u8(static_cast<YByte>(delta.angle1));
            out_.u8(static_cast<YByte>(delta.angle2));
            out_.u8(static_cast<YByte>(delta.angle3));
        }
        out_.u8(points ? static_cast<YUInt32>(record_.DoubleCores.Count) : 0);
        out_.u8(doubleCoreSize);
        for (YInt32 i = 0; points && i < record_.DoubleCores.Count; ++i) {
            const YFingerDoubleCore& doubleCore = pointsOf<YFingerDoubleCore>(record_.DoubleCores)[i];
            Y_RETURN_IF_FAILED(checkSavedPoint(record_, doubleCore));
            out_.u32(pointWord(doubleCore.x, doubleCore.y));
        }
        return Y_OK;
    }

    void writeBlockOrientations()
    {
        out_.u16(static_cast<YUInt32>(plan_.gridLength));
        // A length of 0 stands for no grid, and no side bytes follow it.
        if (plan_.gridLength == 0) return;
        YByte* room = out_.take(plan_.gridLength);
        if (room != nullptr)
            encodeBlockOrientations(record_.boWidth, record_.boHeight, record_.blockOrientations, room);
    }

    const YFingerRecord& record_;
    const FingerSavePlan& plan_;
    ByteWriter out_;
    YUInt32 minutiaSize_;
};

} // namespace

YResult measureFingerRecordV2(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan)
{
    // Runs first because the minutia format used below comes from the plan.
    Y_RETURN_IF_FAILED(beginSavePlan(record, flags, pPlan));
    const YUInt64 minutiaSize = minutiaSizeOf(pPlan->minutiaFormat);
    YUInt64 size = fixedSize;
    Y_RETURN_IF_FAILED(forEachKeptSubRecord(record, [&](int index, const YFingerSubRecord& subRecord) {
        // This fills ridgeCountsSizes[index], which is added two steps further on.
        Y_RETURN_IF_FAILED(planSubRecord(record, index, narrowNeighborCoding, pPlan));
        if (index != yfsrSubRecord) size += extraSubRecordFixedSize;
        // With six-byte minutiae and no ridge counts, 40 minutiae in sub-record 1 give 37 + 240 =
        // 277 bytes; an extra sub-record with 30 adds 4 + 180, making 461.
        size += minutiaSize * static_cast<YUInt64>(subRecord.Minutiae.Count) + pPlan->ridgeCountsSizes[index];
        return Y_OK;
    }));
    if (pPlan->singularPoints) {
        size += singularPointsSize(static_cast<YUInt64>(record.Cores.Count), static_cast<YUInt64>(record.Deltas.Count),
                                   static_cast<YUInt64>(record.DoubleCores.Count));
    }
    if (pPlan->blockOrientations) Y_RETURN_IF_FAILED(codedGridLength(record, &pPlan->gridLength));
    size += pPlan->gridLength;
    // Stored before the limit is tested, so the plan shows the size even when the result is an
    // overflow.
    pPlan->size = size;
    // A larger record would be framed wrongly by a truncated size.
    if (size > maxSizeV2) return raise(Y_ERROR_OVERFLOW);
    return Y_OK;
}

YResult writeFingerRecordV2(const YFingerRecord& record, const FingerSavePlan& plan, YByte* output, YUInt64* pWritten)
{
    V2Writer writer(record, plan, output);
    Y_RETURN_IF_FAILED(writer.write());
    *pWritten = writer.length();
    return Y_OK;
}

// An upper bound for sizing a buffer, not a measurement. It may come out above 65535, a size that
// measureFingerRecordV2 refuses. The counts must not be negative, since the casts would turn them
// into huge values.
YUInt64 maxFingerRecordSizeV2(YInt32 minutiaFormat, YInt32 minutiaCount, YInt32 ridgeCountsType, YInt32 coreCount,
                              YInt32 deltaCount, YInt32 doubleCoreCount, YInt32 boWidth, YInt32 boHeight)
{
    const auto count = static_cast<YUInt64>(minutiaCount);
    const YUInt64 subRecord = minutiaSizeOf(minutiaFormat) * count +
                              maxCodedNeighborListsSize(narrowNeighborCoding, ridgeCountsType, minutiaCount);
    // Allows one byte per block and the two side bytes: 16 by 20 blocks give 322. If either side
    // is not positive there is no grid.
    const YUInt64 grid =
        boWidth > 0 && boHeight > 0 ? static_cast<YUInt64>(boWidth) * static_cast<YUInt64>(boHeight) + 2 : 0;
    // Sub-record 1's fixed bytes are already in fixedSize, hence one less than the number of
    // sub-records.
    return fixedSize + (YFINGERR_SUB_RECORD_COUNT - 1) * extraSubRecordFixedSize +
           YFINGERR_SUB_RECORD_COUNT * subRecord +
           singularPointsSize(static_cast<YUInt64>(coreCount), static_cast<YUInt64>(deltaCount),
                              static_cast<YUInt64>(doubleCoreCount)) +
           grid;
}

} // namespace y::templates
