// Reading version-2 finger records. The fixed bytes of every part are counted in the
// minimum size that the total size must reach; each variable part is then compared
// with what is left of the total size before it is looked at, and the used count
// grows by it.
#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordReading.h"
#include "biometrics/templates/FingerRecordV2.h"

#include <bit>

namespace y::templates {

namespace {

// The minutia format byte; sub-record 1's minutia size, ridge-counts type and the
// ridge-count size's second byte; the count and item-size bytes of the three
// singular-point lists; the block-orientation length.
constexpr YUInt32 fixedBytesOutsideSubRecords = 11;
// The stored impression type is four bits wide and could reach 15; values from 10 up mean a palm
// record in version 3's layout, so they are refused here.
constexpr YInt32 maxImpressionType = 9;
// Given to the sub-records of 2.0 and 2.1 records, which have no quality byte of their own.
constexpr YByte noSubRecordQuality = 255;

// Bytes every sub-record has whatever it holds: its quality (2.2 on), minutia count
// and the ridge-count size.
YUInt32 subRecordFixedBytes(YByte minor) { return minor >= 2 ? 4 : 3; }

// What differs between the three singular-point lists, so that readPoints can serve them all. The
// item size is a minimum because a record states its own: longer items are accepted and their
// extra bytes passed over.
struct PointListShape {
    YUInt32 minItemSize;
    const YWChar* itemSizeTooSmall;
    const YWChar* noSpace;
};

// Four bytes hold one word with both coordinates, the angle's present bit and the angle.
constexpr PointListShape coreShape{4, L"YFingerRecord stored core size is less than expected",
                                   L"Invalid stored YFingerRecord size: no space for cores"};
// Seven bytes: the word with the coordinates and three present bits, then one byte for each of the
// three angles.
constexpr PointListShape deltaShape{7, L"YFingerRecord stored delta size is less than expected",
                                    L"Invalid stored YFingerRecord size: no space for deltas"};
constexpr PointListShape doubleCoreShape{4, L"YFingerRecord stored double core size is less than expected",
                                         L"Invalid stored YFingerRecord size: no space for double cores"};

struct PointWord {
    YInt32 x;
    YInt32 y;
};

// x sits in bits 21-31 and y in bits 10-20, so both range from 0 to 2047. For 0x0C832000 the shift
// by 21 gives x = 100, and the shift by 10 with the mask gives y = 200. The low ten bits mean
// different things for minutiae, cores and deltas, and the callers take them from the same word.
PointWord pointOf(YUInt32 word) { return {static_cast<YInt32>(word >> 21), static_cast<YInt32>((word >> 10) & 0x7FF)}; }

// An absent angle becomes -1, outside the byte range 0-255, and the stored byte is then ignored
// whatever it holds.
YInt32 angleIf(bool present, YByte angle) { return present ? angle : -1; }

// Reads a record in one forward pass with two counters. offset_ is the position of the next byte;
// used_ is the share of the total size already spoken for, including fixed bytes that are still
// ahead. Fixed bytes therefore move offset_ alone, while variable parts move both.
class V2Reader {
public:
    // The minor version is taken from byte 3 here and read() looks at byte 6 before it compares
    // any size, so the caller must pass at least seven bytes.
    V2Reader(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags, bool refill)
        : record_(record), buffer_(buffer), bufferSize_(bufferSize), flags_(flags), refill_(refill),
          minor_(minorVersionOf(buffer[3]))
    {
    }

    YResult read(YFingerRecordReadInfo* pReadInfo)
    {
        headerSize_ = buffer_[6];
        if (headerSize_ < fingerRecordV20HeaderSize) {
            return raise(Y_ERROR_FORMAT, L"YFingerRecord stored header size is less than minimal possible value");
        }
        // A buffer shorter than the stated size is reported as end of stream, which keeps cut-off
        // input apart from malformed input. The total size below is treated the same way.
        if (bufferSize_ < headerSize_) return raise(Y_ERROR_END_OF_STREAM);
        // The header comes before the total size is judged, because the minimum depends on the
        // sub-record flags in it.
        Y_RETURN_IF_FAILED(readHeader());
        const YUInt32 presentSubRecords = static_cast<YUInt32>(std::popcount(static_cast<unsigned>(storedFlags_)));
        // For a 2.2 record with a 22-byte header and two flags set this is 22 + 11 + 4 * 3 = 45
        // bytes.
        const YUInt32 minimum =
            headerSize_ + fixedBytesOutsideSubRecords + subRecordFixedBytes(minor_) * (1 + presentSubRecords);
        totalSize_ = loadU16(buffer_ + 4);
        if (totalSize_ < minimum) return raise(Y_ERROR_FORMAT, L"YFingerRecord stored size is less than expected");
        if (bufferSize_ < totalSize_) return raise(Y_ERROR_END_OF_STREAM);
        // Starting from the minimum reserves the fixed bytes of all later parts, so an early
        // variable part cannot take their room.
        used_ = minimum;
        offset_ = headerSize_;

        const bool firstOnly = (flags_ & ytfFirstSubRecordOnly) != 0;
        // The record must not announce sub-records that will not be read; storedFlags_ still has
        // the flags as stored.
        if (firstOnly) record_.subRecordFlags = 0;
        Y_RETURN_IF_FAILED(readMainSubRecord());
        // The singular points directly follow sub-record 1, so they can be read even when the
        // other sub-records are not wanted. If neither is wanted, reading ends here. In a full
        // read the lists are gone through even when the points are skipped, since the block
        // orientations are found behind them.
        if (!(firstOnly && (flags_ & ytfSkipSingularPoints) != 0)) {
            Y_RETURN_IF_FAILED(readPoints(coreShape, [this](const YByte* item) { return readCore(item); }));
            Y_RETURN_IF_FAILED(readPoints(deltaShape, [this](const YByte* item) { return readDelta(item); }));
            Y_RETURN_IF_FAILED(readPoints(doubleCoreShape, [this](const YByte* item) { return readDoubleCore(item); }));
            if (!firstOnly) {
                Y_RETURN_IF_FAILED(readBlockOrientations());
                Y_RETURN_IF_FAILED(readExtraSubRecords());
            }
        }
        if (pReadInfo != nullptr) *pReadInfo = {2, minor_, totalSize_, static_cast<YUInt16>(headerSize_)};
        return Y_OK;
    }

private:
    YResult readHeader()
    {
        const YByte* header = buffer_;
        // The initializers are positional and must keep the order of the fields in
        // StoredRecordFields. Byte 16 holds two values: 0x83 gives impression type 8 and pattern
        // class 3. The two zeros at the end stand for a 2.0 record, which has neither a product
        // type nor sub-record flags and so holds sub-record 1 alone.
        StoredRecordFields fields{loadU16(header + 7),
                                  loadU16(header + 9),
                                  loadU16(header + 11),
                                  loadU16(header + 13),
                                  header[15],
                                  header[16] >> 4,
                                  header[16] & 0x0F,
                                  header[17],
                                  header[18],
                                  0,
                                  0};
        // Version 2 holds finger records only.
        if (fields.impressionType > maxImpressionType) return raise(Y_ERROR_FORMAT);
        if (minor_ >= 1) {
            // Bytes 19-21 may be read only after this test, because so far the buffer is known to
            // hold just headerSize_ bytes.
            if (headerSize_ < fingerRecordV2HeaderSize)
                return raise(Y_ERROR_FORMAT, L"YFingerRecord stored header size is less than needed for V2.1");
            fields.cbeffProductType = loadU16(header + 19);
            fields.subRecordFlags = header[21];
        }
        Y_RETURN_IF_FAILED(takeStoredFields(record_, fields));
        // Kept apart from the record, whose own flags read() may clear.
        storedFlags_ = fields.subRecordFlags;
        return Y_OK;
    }

    // A variable part of bytes bytes at the offset: refused with message unless it
    // lies in what is left of the total size; the offset passes it.
    YResult take(YUInt32 bytes, const YWChar* message, const YByte** pPart)
    {
        // used_ starts at a minimum that does not exceed the total size and grows only after this
        // test, so the subtraction cannot wrap. With a total size of 100 and 45 used, a part of 55
        // bytes fits and one of 56 is refused. A part of zero bytes passes.
        if (bytes > totalSize_ - used_) return raise(Y_ERROR_FORMAT, message);
        *pPart = buffer_ + offset_;
        used_ += bytes;
        offset_ += bytes;
        return Y_OK;
    }

    // The fixed bytes are in the minimum size, which the total size reached.
    YByte fixedByte() { return buffer_[offset_++]; }
    YUInt16 fixedU16()
    {
        const YUInt16 value = loadU16(buffer_ + offset_);
        offset_ += 2;
        return value;
    }

    // With ytfNoCopy the stored minutiae and ridge counts are kept undecoded, for
    // decodeSubRecordV2 to work on later.
    bool decodeAtOnce() const { return (flags_ & ytfNoCopy) == 0; }

    // A sub-record's quality, count, minutiae, ridge-count size and ridge counts, as
    // sub-records 2-6 store them; sub-record 1 also has its minutia size and
    // ridge-counts type, which readMainSubRecord takes between them.
    template <typename BetweenCountAndMinutiae, typename BeforeRidgeCounts>
    YResult readSubRecord(YFingerSubRecord& subRecord, BetweenCountAndMinutiae betweenCountAndMinutiae,
                          BeforeRidgeCounts beforeRidgeCounts)
    {
        const YByte quality = minor_ >= 2 ? fixedByte() : noSubRecordQuality;
        const YByte count = fixedByte();
        // For sub-record 1 this callback reads the minutia size, which the next step multiplies
        // by; the later sub-records reuse that size from the read context.
        Y_RETURN_IF_FAILED(betweenCountAndMinutiae());
        const YByte* minutiae = nullptr;
        Y_RETURN_IF_FAILED(take(YUInt32{count} * record_.readContext.storedMinutiaSize,
                                L"Invalid stored YFingerRecord size: no space for minutiae", &minutiae));
        // In sub-record 1 the ridge-counts type lies between the minutiae and the ridge-count
        // size. It has to be taken before keepStoredSubRecord, which may decode at once and then
        // needs the format settled.
        beforeRidgeCounts();
        const YUInt16 ridgeCountsSize = fixedU16();
        const YByte* ridgeCounts = nullptr;
        Y_RETURN_IF_FAILED(
            take(ridgeCountsSize, L"Invalid stored YFingerRecord size: no space for ridge counts", &ridgeCounts));
        return keepStoredSubRecord(record_, subRecord, quality, count, minutiae, ridgeCountsSize, ridgeCounts,
                                   decodeAtOnce());
    }

    YResult readMainSubRecord()
    {
        // The format byte stands before the quality and is held in a local, since both callbacks
        // below need it.
        const YByte storedFormat = fixedByte();
        return readSubRecord(
            record_.subRecords[yfsrSubRecord],
            [&] {
                const YByte minutiaSize = fixedByte();
                // A larger size than the format calls for is accepted: decoding steps by the
                // stored size and so passes over the extra bytes.
                if (minutiaSize < expectedMinutiaSize(storedFormat))
                    return raise(Y_ERROR_FORMAT, L"YFingerRecord stored minutia size is less than expected");
                record_.readContext.storedMinutiaSize = minutiaSize;
                return Y_OK;
            },
            [&] {
                const YByte storedRidgeCountsType = fixedByte();
                takeStoredFormat(record_, 2, minor_, storedFormat, storedRidgeCountsType, flags_);
                // When ridge counts are skipped the type becomes none as well, whereas the
                // version-3 reader keeps the stored type.
                record_.ridgeCountsType =
                    (flags_ & ytfSkipRidgeCounts) != 0 ? yfrctNone : knownRidgeCountsType(storedRidgeCountsType);
            });
    }

    YResult readExtraSubRecords()
    {
        for (int i = yfsrInvertedSubRecord; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            // Bit i - 1 stands for index i, so flags 0b101 select indexes 1 and 3. The present
            // sub-records are stored in index order with no index of their own, which makes this
            // order part of the format.
            if ((storedFlags_ & (1 << (i - 1))) == 0) continue;
            // These sub-records store neither a minutia size nor a ridge-counts type, hence the
            // empty callbacks. They rely on readMainSubRecord having run first.
            Y_RETURN_IF_FAILED(readSubRecord(
                record_.subRecords[i], [] { return Y_OK; }, [] {}));
        }
        return Y_OK;
    }

    template <typename ReadItem>
    YResult readPoints(const PointListShape& shape, ReadItem readItem)
    {
        // The count is the low four bits, so a list has at most 15 items; the high four bits are
        // ignored.
        const YUInt32 count = fixedByte() & 0x0F;
        const YUInt32 itemSize = fixedByte();
        // The item size is tested even when the count is 0, so an empty list must state a valid
        // one too.
        if (itemSize < shape.minItemSize) return raise(Y_ERROR_FORMAT, shape.itemSizeTooSmall);
        const YByte* items = nullptr;
        Y_RETURN_IF_FAILED(take(count * itemSize, shape.noSpace, &items));
        // Left only after take has moved the offset past the items, or the next list would be read
        // from the wrong place.
        if ((flags_ & ytfSkipSingularPoints) != 0) return Y_OK;
        // Steps by the stored item size, not by the minimum, so that longer items stay aligned.
        for (YUInt32 i = 0; i < count; ++i) Y_RETURN_IF_FAILED(readItem(items + i * itemSize));
        return Y_OK;
    }

    YResult acceptedPoint(YUInt32 word, PointWord* pPoint) const
    {
        *pPoint = pointOf(word);
        // The point is judged with the record at hand, so the header fields must already be in it.
        return storedPointAccepted(record_, pPoint->x, pPoint->y) ? Y_OK : raise(Y_ERROR_FORMAT);
    }

    YResult readCore(const YByte* item)
    {
        const YUInt32 word = loadU32(item);
        PointWord point{};
        Y_RETURN_IF_FAILED(acceptedPoint(word, &point));
        // Bit 8 says whether the low byte is an angle: 0x0C832140 is the point (100, 200) with
        // angle 64, and without bit 8 the angle would be -1.
        const YFingerCore core{static_cast<YUInt16>(point.x), static_cast<YUInt16>(point.y),
                               angleIf((word & 0x100) != 0, static_cast<YByte>(word))};
        return Y_LIST_ADD(record_.Cores, YFingerCore, &core);
    }

    YResult readDelta(const YByte* item)
    {
        const YUInt32 word = loadU32(item);
        PointWord point{};
        Y_RETURN_IF_FAILED(acceptedPoint(word, &point));
        // Bits 0, 1 and 2 of the word belong to the angle bytes 4, 5 and 6. Low bits of 5, for
        // example, keep the first and third angles and make the second -1.
        const YFingerDelta delta{static_cast<YUInt16>(point.x), static_cast<YUInt16>(point.y),
                                 angleIf((word & 1) != 0, item[4]), angleIf((word & 2) != 0, item[5]),
                                 angleIf((word & 4) != 0, item[6])};
        return Y_LIST_ADD(record_.Deltas, YFingerDelta, &delta);
    }

    YResult readDoubleCore(const YByte* item)
    {
        PointWord point{};
        Y_RETURN_IF_FAILED(acceptedPoint(loadU32(item), &point));
        const YFingerDoubleCore doubleCore{static_cast<YUInt16>(point.x), static_cast<YUInt16>(point.y)};
        return Y_LIST_ADD(record_.DoubleCores, YFingerDoubleCore, &doubleCore);
    }

    // The length L, then boWidth - 1, boHeight - 1 and the codes, which must take
    // exactly the rest of L.
    YResult readBlockOrientations()
    {
        const YUInt32 length = fixedU16();
        // A length of 1 has no room for both side bytes, and length - 2 below would wrap.
        if (length == 1) return raise(Y_ERROR_FORMAT);
        const YByte* block = nullptr;
        Y_RETURN_IF_FAILED(take(length, L"Invalid stored YFingerRecord size: no space for BO", &block));
        if (length == 0) return Y_OK;
        // The side bytes are tested even when the orientations are skipped. They hold the sides
        // less one, so 15 and 19 mean a grid of 16 by 20 blocks.
        if (block[0] >= maxBlockGridSide || block[1] >= maxBlockGridSide) return raise(Y_ERROR_FORMAT);
        if ((flags_ & ytfSkipBlockOrientations) != 0) return Y_OK;
        const YInt32 width = block[0] + 1, height = block[1] + 1;
        // The grid must be reserved before decoding, which writes straight into
        // record_.blockOrientations.
        Y_RETURN_IF_FAILED(reserveGridForRead(record_, width, height, refill_));
        YSizeType consumed = 0;
        // Codes that run past L do not fit the stored length: a format fault.
        if (decodeBlockOrientations(block + 2, length - 2, width, height, record_.blockOrientations, &consumed) < 0 ||
            consumed != length - 2) {
            return raise(Y_ERROR_FORMAT);
        }
        // The sides are set after the codes have been decoded, so a refused block does not leave
        // them describing a grid that was not filled.
        record_.boWidth = width;
        record_.boHeight = height;
        return Y_OK;
    }

    YFingerRecord& record_;
    const YByte* buffer_;
    YUInt32 bufferSize_;
    YTemplateFlags flags_;
    bool refill_;
    YByte minor_;
    YUInt32 headerSize_ = 0;
    YUInt32 totalSize_ = 0;
    YInt32 storedFlags_ = 0;
    YUInt32 offset_ = 0;
    YUInt32 used_ = 0; // the minimum size and the variable parts so far
};

} // namespace

// A failure part-way leaves in the record whatever was taken before it; nothing is undone here.
YResult readFingerRecordV2(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           bool refill, YFingerRecordReadInfo* pReadInfo)
{
    V2Reader reader(record, buffer, bufferSize, flags, refill);
    return reader.read(pReadInfo);
}

YResult decodeSubRecordV2(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    const YFingerRecordReadContext& context = record.readContext;
    // Versions 2.0-2.2 store End and Bifurcation exchanged in the sub-records of the
    // inverted image.
    const int index = subRecordIndexOf(record, subRecord);
    // From minor version 3 on the types are taken as stored.
    const bool exchanged =
        context.minorVersion <= 2 &&
        (index == yfsrInvertedSubRecord || index == yfsrExtraInvertedSubRecord || index == yfsrLightInvertedSubRecord);
    return decodeStoredSubRecord(record, subRecord, narrowNeighborCoding, [&](YFingerMinutia* minutiae) {
        const YByte* stored = subRecord.storedMinutiae;
        // One bad minutia refuses the sub-record, but the loop still runs to its end and the error
        // is raised once afterwards.
        bool refused = false;
        for (YInt32 i = 0; i < subRecord.storedMinutiaCount; ++i, stored += context.storedMinutiaSize) {
            const YUInt32 word = loadU32(stored);
            const PointWord point = pointOf(word);
            YFingerMinutia& minutia = minutiae[i];
            minutia.x = static_cast<YUInt16>(point.x);
            minutia.y = static_cast<YUInt16>(point.y);
            minutia.angle = static_cast<YByte>(word);
            // Type and angle share the low ten bits: 0x0C832140 has type 1 and angle 64.
            minutia.type = static_cast<YInt32>((word >> 8) & 3);
            // The optional bytes are packed without gaps, so their places depend on the format.
            // With curvature and G but no quality, curvature is byte 4 and G is byte 5.
            const YByte* optional = stored + 4;
            minutia.quality = context.storedHasQuality ? *optional++ : YByte{YFINGERR_NO_MINUTIA_QUALITY};
            minutia.curvature = context.storedHasCurvature ? *optional++ : YByte{YFINGERR_NO_MINUTIA_CURVATURE};
            minutia.g = context.storedHasG ? *optional : YByte{YFINGERR_NO_MINUTIA_G};
            refused |= minutia.type == maxMinutiaType || !storedPointAccepted(record, minutia.x, minutia.y) ||
                       minutia.quality > YFINGERR_MAX_MINUTIA_QUALITY;
            // Subtracting from the sum of the two values turns either one into the other. The test
            // on the type above comes first and sees it as stored.
            if (exchanged && (minutia.type == yfmtEnd || minutia.type == yfmtBifurcation))
                minutia.type = yfmtEnd + yfmtBifurcation - minutia.type;
        }
        return refused ? raise(Y_ERROR_FORMAT) : Y_OK;
    });
}

} // namespace y::templates
