// Reading version-3 finger and palm records. Sizes are uint32: every part is compared
// with what is left of the total size, never placed by adding offsets first, so that
// nothing can wrap.
#include "biometrics/templates/FingerRecordReading.h"
#include "biometrics/templates/FingerRecordV3.h"

namespace y::templates {

namespace {

using namespace v3;

// Stored in the angle byte when the present bit is clear. With the bit set, 255 is an ordinary
// angle.
constexpr YByte absentAngle = 255;

// Each count comes from a single header byte, so bytes() is at most 255 * (8 + 8 + 4) = 5100 and
// cannot wrap.
struct StoredCounts {
    YUInt32 cores;
    YUInt32 deltas;
    YUInt32 doubleCores;

    // Two cores, one delta and one double core take 16 + 8 + 4 = 28 bytes.
    YUInt32 bytes() const { return coreSize * cores + deltaSize * deltas + doubleCoreSize * doubleCores; }
};

// An angle of a singular point: present with any byte, absent only as 255.
bool readAngle(bool present, YByte stored, YInt32* pAngle)
{
    *pAngle = present ? stored : -1;
    // Stricter than version 2, which ignores the byte of an absent angle: here an absent angle
    // stored as 0 makes the caller refuse the point.
    return present || stored == absentAngle;
}

// The singular points lie at the end of the record but are counted in the header, so their room is
// set aside before the first sub-record is measured. offset_ then walks through the sub-records
// and ends where the points begin.
class V3Reader {
public:
    V3Reader(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags)
        : record_(record), buffer_(buffer), bufferSize_(bufferSize), flags_(flags)
    {
    }

    YResult read(YFingerRecordReadInfo* pReadInfo)
    {
        headerSize_ = loadU16(buffer_ + 8);
        if (headerSize_ < fingerRecordV3HeaderSize) {
            return raise(Y_ERROR_FORMAT, L"YFingerRecord stored header size is less than minimal possible value");
        }
        // Makes sure that the header bytes are in the buffer before readHeader looks at them. Up
        // to here the caller's minimum buffer size covers the reads.
        if (bufferSize_ < headerSize_) return raise(Y_ERROR_END_OF_STREAM);
        // Must come before the size test, which needs the point counts.
        Y_RETURN_IF_FAILED(readHeader());
        totalSize_ = loadU32(buffer_ + 4);
        // The first comparison keeps the subtraction from wrapping. With a 32-byte header and 28
        // bytes of points, a total size below 60 is refused. Room for sub-record 1 is tested
        // later, in readSubRecord.
        if (totalSize_ < headerSize_ || totalSize_ - headerSize_ < counts_.bytes())
            return raise(Y_ERROR_FORMAT, L"YFingerRecord stored size is less than expected");
        // Bytes behind the total size are allowed and left alone; the size goes back through
        // pReadInfo.
        if (bufferSize_ < totalSize_) return raise(Y_ERROR_END_OF_STREAM);
        // Has to precede the sub-records, because they may be decoded as soon as they are read and
        // decoding depends on the format.
        takeStoredFormat(record_, 3, minorVersionOf(buffer_[3]), buffer_[26], buffer_[27], flags_);
        // The type is kept even when the ridge counts are skipped: the lists of the
        // sector types are then found again, without ridge counts, on first use.
        record_.ridgeCountsType = knownRidgeCountsType(buffer_[27]);

        Y_RETURN_IF_FAILED(readSubRecords());
        // Can only follow readSubRecords, which leaves offset_ at the first core.
        if ((flags_ & ytfSkipSingularPoints) == 0) Y_RETURN_IF_FAILED(readSingularPoints());
        if (pReadInfo != nullptr)
            *pReadInfo = {3, minorVersionOf(buffer_[3]), totalSize_, static_cast<YUInt16>(headerSize_)};
        return Y_OK;
    }

private:
    YResult readHeader()
    {
        const YByte* header = buffer_;
        // Positional, in the field order of StoredRecordFields, which differs from the byte order:
        // position (byte 11) goes before impression type (byte 10), and the flags (byte 23) come
        // last.
        const StoredRecordFields fields{loadU16(header + 12),
                                        loadU16(header + 14),
                                        loadU16(header + 16),
                                        loadU16(header + 18),
                                        header[11],
                                        header[10],
                                        header[20],
                                        header[21],
                                        header[22],
                                        loadU16(header + 24),
                                        header[23]};
        // The impression type must be in the record before isPalmRecord can tell which limits
        // apply.
        Y_RETURN_IF_FAILED(takeStoredFields(record_, fields));
        counts_ = {header[28], header[29], header[30]};
        // Finger records have their own limits on the points; for a palm record the one-byte
        // counts are the limit.
        if (!isPalmRecord(record_)) {
            if (counts_.cores > YFINGERR_MAX_FINGER_CORE_COUNT)
                return raise(Y_ERROR_FORMAT,
                             L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_CORE_COUNT cores");
            if (counts_.deltas > YFINGERR_MAX_FINGER_DELTA_COUNT)
                return raise(Y_ERROR_FORMAT,
                             L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_DELTA_COUNT deltas");
            if (counts_.doubleCores > YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT) {
                return raise(Y_ERROR_FORMAT,
                             L"Finger YFingerRecord has more than YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT double cores");
            }
        }
        // Byte 31 is reserved and must be 0. Further bytes of a longer header are not looked at.
        if (header[31] != 0) return raise(Y_ERROR_FORMAT);
        return Y_OK;
    }

    // Sub-record 1, then the present ones; with ytfFirstSubRecordOnly those are only
    // stepped over, and not even that when the singular points after them are skipped.
    YResult readSubRecords()
    {
        // Copied before the record's flags may be cleared, because the loop below still needs to
        // know what is stored.
        const YInt32 storedFlags = record_.subRecordFlags;
        const bool firstOnly = (flags_ & ytfFirstSubRecordOnly) != 0;
        if (firstOnly) record_.subRecordFlags = 0;
        offset_ = headerSize_;
        // Counting the points as used from the start stops a sub-record from reaching into them.
        // With a total size of 460, a 32-byte header and 28 bytes of points, 400 bytes are left
        // for sub-records.
        used_ = headerSize_ + counts_.bytes();
        Y_RETURN_IF_FAILED(readSubRecord(yfsrSubRecord, true));
        if (firstOnly && (flags_ & ytfSkipSingularPoints) != 0) return Y_OK;
        for (int i = yfsrInvertedSubRecord; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            // A sub-record that is not kept still goes through the same size checks, since its
            // stored size decides where the next part begins.
            if ((storedFlags & (1 << (i - 1))) != 0) Y_RETURN_IF_FAILED(readSubRecord(i, !firstOnly));
        }
        return Y_OK;
    }

    YResult readSubRecord(int index, bool keep)
    {
        // used_ never passes totalSize_, so the subtraction cannot wrap. The twelve header bytes
        // must be there before any of them is read.
        if (totalSize_ - used_ < subRecordHeaderSize) {
            return raise(Y_ERROR_FORMAT, L"Invalid stored YFingerRecord size: no space for YFingerSubRecord header");
        }
        const YByte* stored = buffer_ + offset_;
        const YUInt32 size = loadU32(stored);
        const YUInt32 headerSize = stored[4];
        // A longer sub-record header is accepted; the minutiae begin after the stored header size
        // and the extra bytes are passed over.
        if (headerSize < subRecordHeaderSize) {
            return raise(Y_ERROR_FORMAT, L"YFingerSubRecord stored header size is less than minimal possible value");
        }
        // Keeps size - headerSize from wrapping in the tests below.
        if (size < headerSize) return raise(Y_ERROR_FORMAT, L"YFingerSubRecord stored size is less than expected");
        if (size > totalSize_ - used_)
            return raise(Y_ERROR_FORMAT, L"Invalid stored YFingerRecord size: no space for YFingerSubRecord");
        const YUInt16 count = loadU16(stored + 6);
        const YUInt32 ridgeCountsSize = loadU32(stored + 8);
        if (!isPalmRecord(record_) && count > YFINGERR_MAX_FINGER_MINUTIA_COUNT) {
            return raise(Y_ERROR_FORMAT,
                         L"Finger YFingerSubRecord has more than YFINGERR_MAX_FINGER_MINUTIA_COUNT minutiae");
        }
        // At most 8 * 65535 = 524280 bytes, which fits 32 bits easily.
        const YUInt32 minutiaeSize = minutiaSize * count;
        // The parts are subtracted one after the other, so this test has to pass before the next
        // can subtract minutiaeSize. With a size of 400 and a 12-byte header, 388 bytes are left;
        // 40 minutiae take 320 of them and at most 68 remain for ridge counts.
        if (minutiaeSize > size - headerSize)
            return raise(Y_ERROR_FORMAT, L"Invalid stored YFingerSubRecord size: no space for minutiae");
        if (ridgeCountsSize > size - headerSize - minutiaeSize)
            return raise(Y_ERROR_FORMAT, L"Invalid stored YFingerSubRecord size: no space for ridge counts");
        if (keep) {
            const YByte* minutiae = stored + headerSize;
            // The ridge counts start directly after the minutiae. Byte 5 of the sub-record header
            // is the quality.
            Y_RETURN_IF_FAILED(keepStoredSubRecord(record_, record_.subRecords[index], stored[5], count, minutiae,
                                                   ridgeCountsSize, minutiae + minutiaeSize,
                                                   (flags_ & ytfNoCopy) == 0));
        }
        // Moves by the stored size and not by the sum of the parts, so any bytes left over at the
        // end of a sub-record are stepped over.
        offset_ += size;
        used_ += size;
        return Y_OK;
    }

    // The singular points follow the last sub-record; their room within the total
    // size was checked with the header.
    YResult readSingularPoints()
    {
        const YByte* stored = buffer_ + offset_;
        // One pointer runs through all three lists, so their order and the item sizes must match
        // the layout.
        for (YUInt32 i = 0; i < counts_.cores; ++i, stored += coreSize) Y_RETURN_IF_FAILED(readCore(stored));
        for (YUInt32 i = 0; i < counts_.deltas; ++i, stored += deltaSize) Y_RETURN_IF_FAILED(readDelta(stored));
        for (YUInt32 i = 0; i < counts_.doubleCores; ++i, stored += doubleCoreSize)
            Y_RETURN_IF_FAILED(readDoubleCore(stored));
        return Y_OK;
    }

    // Masks off the flag bits before judging the coordinates. Stray flag bits therefore go unseen
    // here and are left for the callers to test.
    bool accepted(YUInt32 xWord, YUInt32 yWord) const
    {
        return storedPointAccepted(record_, static_cast<YInt32>(xWord & coordinateMask),
                                   static_cast<YInt32>(yWord & coordinateMask));
    }

    YResult readCore(const YByte* stored)
    {
        const YUInt32 xWord = loadU16(stored), yWord = loadU16(stored + 2);
        // The angle of 0 is a placeholder that readAngle overwrites.
        YFingerCore core{static_cast<YUInt16>(xWord & coordinateMask), static_cast<YUInt16>(yWord & coordinateMask), 0};
        // An x word of 0x8064 means x = 100 with an angle present; byte 4 then holds the angle.
        const bool angleRead = readAngle((xWord & bit15) != 0, stored[4], &core.angle);
        // A core has one flag, bit 15 of x. Bit 14 of x, the top two bits of y and the three bytes
        // behind the angle must be 0.
        if ((xWord & bit14) != 0 || (yWord & ~coordinateMask) != 0 || !angleRead || stored[5] != 0 || stored[6] != 0 ||
            stored[7] != 0 || !accepted(xWord, yWord)) {
            return raise(Y_ERROR_FORMAT);
        }
        return Y_LIST_ADD(record_.Cores, YFingerCore, &core);
    }

    YResult readDelta(const YByte* stored)
    {
        const YUInt32 xWord = loadU16(stored), yWord = loadU16(stored + 2);
        YFingerDelta delta{static_cast<YUInt16>(xWord & coordinateMask), static_cast<YUInt16>(yWord & coordinateMask),
                           0, 0, 0};
        // The three present bits are spread over both words: bits 15 and 14 of x for the first and
        // second angles, bit 15 of y for the third. An x word of 0x8064 with a y word of 200 has
        // the first angle only, so bytes 5 and 6 must be 255.
        const bool angle1Read = readAngle((xWord & bit15) != 0, stored[4], &delta.angle1);
        const bool angle2Read = readAngle((xWord & bit14) != 0, stored[5], &delta.angle2);
        const bool angle3Read = readAngle((yWord & bit15) != 0, stored[6], &delta.angle3);
        // Bit 14 of y is the one bit of the two words with no meaning for a delta, and it must be
        // 0.
        if ((yWord & bit14) != 0 || !angle1Read || !angle2Read || !angle3Read || stored[7] != 0 ||
            !accepted(xWord, yWord))
            return raise(Y_ERROR_FORMAT);
        return Y_LIST_ADD(record_.Deltas, YFingerDelta, &delta);
    }

    YResult readDoubleCore(const YByte* stored)
    {
        const YUInt32 xWord = loadU16(stored), yWord = loadU16(stored + 2);
        // A double core has no angles, so the top two bits of both words must be 0.
        if ((xWord & ~coordinateMask) != 0 || (yWord & ~coordinateMask) != 0 || !accepted(xWord, yWord))
            return raise(Y_ERROR_FORMAT);
        // No mask is needed here, because the test above has shown the high bits to be clear.
        const YFingerDoubleCore doubleCore{static_cast<YUInt16>(xWord), static_cast<YUInt16>(yWord)};
        return Y_LIST_ADD(record_.DoubleCores, YFingerDoubleCore, &doubleCore);
    }

    YFingerRecord& record_;
    const YByte* buffer_;
    YUInt32 bufferSize_;
    YTemplateFlags flags_;
    YUInt32 headerSize_ = 0;
    YUInt32 totalSize_ = 0;
    // Filled by readHeader, then used for the minimum size, for the room set aside and for the
    // loops over the points.
    StoredCounts counts_{};
    YUInt32 offset_ = 0; // where the next sub-record begins
    YUInt32 used_ = 0;   // the header, the singular points and the sub-records so far
};

} // namespace

YResult readFingerRecordV3(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           YFingerRecordReadInfo* pReadInfo)
{
    V3Reader reader(record, buffer, bufferSize, flags);
    return reader.read(pReadInfo);
}

YResult decodeSubRecordV3(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    const YFingerRecordReadContext& context = record.readContext;
    // Finger records use the padded form of the narrow coding, unlike version 2, which uses the
    // unpadded one. The choice depends on the impression type, so the record's header fields must
    // still be those it was read with.
    const NeighborCoding& coding = isPalmRecord(record) ? wideNeighborCoding : paddedNarrowNeighborCoding;
    return decodeStoredSubRecord(record, subRecord, coding, [&](YFingerMinutia* minutiae) {
        const YByte* stored = subRecord.storedMinutiae;
        bool refused = false;
        // Version 3 minutiae have a fixed size, so the step is the constant and not a size from
        // the read context.
        for (YInt32 i = 0; i < subRecord.storedMinutiaCount; ++i, stored += minutiaSize) {
            const YUInt32 xWord = loadU16(stored), yWord = loadU16(stored + 2);
            YFingerMinutia& minutia = minutiae[i];
            minutia.x = static_cast<YUInt16>(xWord & coordinateMask);
            // The top two bits of the x word are the type: 0x4064 gives type 1 and x = 100. All
            // four values are accepted here, while version 2 refuses the highest.
            minutia.type = static_cast<YInt32>(xWord >> 14);
            minutia.y = static_cast<YUInt16>(yWord & coordinateMask);
            minutia.angle = stored[4];
            minutia.quality = stored[5];
            minutia.curvature = stored[6];
            minutia.g = stored[7];
            // The y word is tested as stored, since the mask above has already removed its top
            // bits from minutia.y. All eight bytes are stored whatever the format says, so a value
            // that the format lacks must hold its absent constant.
            refused |= (yWord & ~coordinateMask) != 0 || !storedPointAccepted(record, minutia.x, minutia.y) ||
                       minutia.quality > YFINGERR_MAX_MINUTIA_QUALITY ||
                       (!context.storedHasQuality && minutia.quality != YFINGERR_NO_MINUTIA_QUALITY) ||
                       (!context.storedHasCurvature && minutia.curvature != YFINGERR_NO_MINUTIA_CURVATURE) ||
                       (!context.storedHasG && minutia.g != YFINGERR_NO_MINUTIA_G);
        }
        // The error is raised once, after the loop, however many minutiae were refused.
        return refused ? raise(Y_ERROR_FORMAT) : Y_OK;
    });
}

} // namespace y::templates
