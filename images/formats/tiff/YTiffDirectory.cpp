// Parsing one image file directory: its entries in ascending tag order, each value read
// in its form (single, array, ASCII, rational or any type) and checked as it comes.
// Every value array is checked against the stream's length before it is allocated.
#include "core/YCheck.h"
#include "images/formats/tiff/YTiffInternal.h"

#include <algorithm>
#include <cstring>

namespace y::images::tiff {
namespace {

// Only the types the code below tells apart by name; the sizes of the others come from fieldSize.
enum FieldType : YUInt16 {
    typeByte = 1,
    typeAscii = 2,
    typeShort = 3,
    typeLong = 4,
    typeRational = 5,
    typeDouble = 12,
};

// Bytes of one value of a field type; 0 outside 1 to 12.
YUInt32 fieldSize(YUInt32 type)
{
    // Indexed by the type itself: 3 gives 2 bytes and 12 gives 8. Type 0 meets the leading 0, and
    // 13 or more falls outside the table, so both count as unknown.
    static constexpr YUInt32 sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// The unit a big-endian value is swapped in: rationals as two 32-bit halves.
YUInt32 swapUnit(YUInt32 type) { return type == typeRational || type == 10 ? 4 : fieldSize(type); }

// The single result for malformed content, -13 to callers, whichever check found it.
YResult formatError() { return raise(Y_ERROR_FORMAT); }

// Twelve bytes in the file: tag 2, type 2, count 4 and the value field 4.
struct Entry {
    YUInt16 tag = 0;
    YUInt16 type = 0;
    YUInt32 count = 0;
    // The position is kept instead of the content, because only type and count tell whether the
    // field holds values or an offset.
    YInt64 valuePosition = 0; // the 4-byte value field
};

// Reads entries and their values through one shared binary reader. Reading a value may move that
// reader anywhere in the stream, so readDirectory sets the position again after each entry.
class DirectoryReader {
public:
    DirectoryReader(const DirectoryReading& reading, YInt64 streamLength)
        : reading_(reading), streamLength_(streamLength)
    {
    }

    // Expects the reader at the entry's first byte and leaves it at the value field, which is not
    // read here.
    YResult readEntry(Entry* pEntry)
    {
        HYBinaryReader r = reading_.reader;
        Y_RETURN_IF_FAILED(YBinaryReaderReadUInt16(r, &pEntry->tag));
        Y_RETURN_IF_FAILED(YBinaryReaderReadUInt16(r, &pEntry->type));
        Y_RETURN_IF_FAILED(YBinaryReaderReadUInt32(r, &pEntry->count));
        return YBinaryReaderGetPosition(r, &pEntry->valuePosition);
    }

    // The entry's values, from the value field or from start + the offset it holds.
    YResult readValue(const Entry& entry, TagValue* pValue)
    {
        *pValue = TagValue{};
        pValue->type = entry.type;
        pValue->count = static_cast<YInt32>(entry.count);
        const YUInt32 size = fieldSize(entry.type);
        // Without a known size nothing can be read. The entry still succeeds, with its type and
        // count but no values, so an unknown field type does not by itself fail the page.
        if (size == 0) return Y_OK;
        // The product needs 64 bits: 536870912 values of 8 bytes are 4294967296 bytes, which would
        // wrap to 0 in 32 bits and seem to fit the value field.
        const uint64_t total = uint64_t{entry.count} * size;
        YInt64 at = entry.valuePosition;
        // Up to 4 bytes sit in the field itself, so two SHORTs are inline while three, 6 bytes,
        // are stored elsewhere. Offsets count from the start of the TIFF data, not of the stream:
        // with start 100, offset 8 means position 108.
        if (total > 4) {
            YUInt32 offset = 0;
            Y_RETURN_IF_FAILED(YBinaryReaderSetPosition(reading_.reader, entry.valuePosition));
            Y_RETURN_IF_FAILED(YBinaryReaderReadUInt32(reading_.reader, &offset));
            at = reading_.start + offset;
        }
        // Must come before the resize, so that a huge count in a small file fails here instead of
        // allocating. With a stream of 200 bytes, 12 bytes at 190 would end at 202 and are
        // refused.
        if (at < 0 || static_cast<uint64_t>(at) + total > static_cast<uint64_t>(streamLength_)) return formatError();
        pValue->bytes.resize(total);
        pValue->hasValues = true;
        Y_RETURN_IF_FAILED(YBinaryReaderSetPosition(reading_.reader, at));
        Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reading_.reader, pValue->bytes.data(), static_cast<YUInt32>(total)));
        // The bytes were read raw, so the byte order is settled here, value by value: a SHORT
        // stored as 01 02 becomes 02 01.
        if (reading_.bigEndian) swapValues(swapUnit(entry.type), &pValue->bytes);
        // Changes pValue->count from bytes to strings; entry.count keeps the stored number.
        if (entry.type == typeAscii) terminateStrings(pValue);
        return Y_OK;
    }

    // BYTE, SHORT or LONG values widened to 32 bits; refuses other types (-13).
    YResult readArray(const Entry& entry, std::vector<YUInt32>* pValues)
    {
        // After this check the value size can only be 1, 2 or 4, which the branches below rely on.
        // A count of 0 succeeds with an empty vector, so callers that index the result check the
        // count or size themselves.
        if (entry.type != typeByte && entry.type != typeShort && entry.type != typeLong) return formatError();
        TagValue value;
        Y_RETURN_IF_FAILED(readValue(entry, &value));
        const YUInt32 size = fieldSize(entry.type);
        pValues->assign(entry.count, 0);
        for (size_t i = 0; i < entry.count; ++i) {
            const uint8_t* at = value.bytes.data() + i * size;
            if (size == 1) {
                (*pValues)[i] = *at;
            } else if (size == 2) {
                uint16_t v;
                // Copied instead of read through a cast pointer, since the buffer is an array of
                // bytes.
                std::memcpy(&v, at, 2);
                (*pValues)[i] = v;
            } else {
                std::memcpy(&(*pValues)[i], at, 4);
            }
        }
        return Y_OK;
    }

    // One BYTE, SHORT or LONG value (-13 for another type or count).
    template <typename T>
    YResult readSingle(const Entry& entry, T* pValue)
    {
        // Checked before reading, so that values[0] exists.
        if (entry.count != 1) return formatError();
        std::vector<YUInt32> values;
        Y_RETURN_IF_FAILED(readArray(entry, &values));
        *pValue = static_cast<T>(values[0]);
        return Y_OK;
    }

    // The value is 8 bytes and so always lies at an offset. Each half has already been swapped on
    // its own and can be copied directly.
    YResult readRational(const Entry& entry, Rational* pValue)
    {
        if (entry.type != typeRational || entry.count != 1) return formatError();
        TagValue value;
        Y_RETURN_IF_FAILED(readValue(entry, &value));
        std::memcpy(&pValue->numerator, value.bytes.data(), 4);
        std::memcpy(&pValue->denominator, value.bytes.data() + 4, 4);
        return Y_OK;
    }

    // Any count is accepted. Even a count of 0 yields one empty string, because the terminator is
    // added to the empty buffer.
    YResult readAscii(const Entry& entry, TagValue* pValue)
    {
        if (entry.type != typeAscii) return formatError();
        return readValue(entry, pValue);
    }

private:
    static void swapValues(YUInt32 unit, std::vector<uint8_t>* pBytes)
    {
        // Single bytes have no order, and a unit of 0 would keep the loop below from advancing.
        if (unit < 2) return;
        for (size_t at = 0; at + unit <= pBytes->size(); at += unit) {
            std::reverse(pBytes->begin() + static_cast<std::ptrdiff_t>(at),
                         pBytes->begin() + static_cast<std::ptrdiff_t>(at + unit));
        }
    }

    // A zero after the last character when it is not one; the count becomes the number
    // of zero-terminated strings.
    static void terminateStrings(TagValue* pValue)
    {
        std::vector<uint8_t>& bytes = pValue->bytes;
        // The buffer may grow one byte beyond the stored size: "ab", zero, "cd" is 5 bytes,
        // becomes 6 with the added zero, and counts as 2 strings.
        if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
        pValue->count = static_cast<YInt32>(std::count(bytes.begin(), bytes.end(), uint8_t{0}));
    }

    DirectoryReading reading_;
    YInt64 streamLength_;
};

// Values that must not be 0 (-13).
YResult checkNonZero(const std::vector<YUInt32>& values)
{
    // An empty list passes.
    return std::find(values.begin(), values.end(), 0u) == values.end() ? Y_OK : formatError();
}

YResult checkNonZero(YUInt32 value) { return value != 0 ? Y_OK : formatError(); }

// "YYYY:MM:DD HH:MM:SS" with its terminator, one string.
YResult checkDateTime(const TagValue& value)
{
    // A d stands for any digit and every other character for itself. Only the form is checked, not
    // whether month or hour is in range.
    static constexpr char pattern[] = "dddd:dd:dd dd:dd:dd";
    // 19 characters and the zero. A value stored without its zero passes too, since readAscii has
    // added it by now.
    if (value.bytes.size() != 20 || value.count != 1) return formatError();
    for (size_t i = 0; i < 19; ++i) {
        const char c = static_cast<char>(value.bytes[i]);
        const bool fits = pattern[i] == 'd' ? c >= '0' && c <= '9' : c == pattern[i];
        if (!fits) return formatError();
    }
    return Y_OK;
}

// Tags whose values only the info record holds; skipped when it is not asked for.
bool isInfoOnlyTag(YUInt16 tag)
{
    // These tags also count as understood, so when they are skipped they do not turn up among the
    // other tags, and a malformed value in one cannot fail a load without an info record.
    switch (tag) {
    case 263: case 264: case 265: case 269: case 270: case 271: case 272:
    case 285: case 286: case 287: case 297: case 305: case 306: case 315: case 316: case 33432:
        return true;
    default:
        return false;
    }
}

// Must list the same tags as the cases of readTag. A tag named only here would be dropped
// silently, and a case present only there would never be reached.
bool isUnderstoodTag(YUInt16 tag)
{
    switch (tag) {
    case 254: case 255: case 256: case 257: case 258: case 259: case 262: case 266: case 273: case 274:
    case 277: case 278: case 279: case 282: case 283: case 284: case 296: case 317: case 320: case 322:
    case 323: case 324: case 325: case 338: case 339: case 340: case 341:
        return true;
    default:
        return isInfoOnlyTag(tag);
    }
}

YResult readOffsets(DirectoryReader& r, const Entry& e, bool refused, bool* pHas, Directory& d)
{
    // Set when the offsets of the other layout have been read: a page has strips or tiles, not
    // both.
    if (refused) return formatError();
    Y_RETURN_IF_FAILED(r.readArray(e, &d.offsets));
    Y_RETURN_IF_FAILED(checkNonZero(d.offsets));
    // Keeps one byte count per offset even if the counts tag never comes; 0 then stands for
    // absent.
    d.byteCounts.assign(d.offsets.size(), 0);
    *pHas = true;
    return Y_OK;
}

YResult readByteCounts(DirectoryReader& r, const Entry& e, bool offsetsGiven, Directory& d)
{
    // The offsets must already be known. Ascending tag order ensures this for a sound file, as 273
    // precedes 279 and 324 precedes 325.
    if (!offsetsGiven || e.count != d.offsets.size()) return formatError();
    Y_RETURN_IF_FAILED(r.readArray(e, &d.byteCounts));
    Y_RETURN_IF_FAILED(checkNonZero(d.byteCounts));
    d.hasByteCounts = true;
    return Y_OK;
}

YResult readTileSize(DirectoryReader& r, const Entry& e, YUInt32* pSize)
{
    Y_RETURN_IF_FAILED(r.readSingle(e, pSize));
    // TIFF requires tile sides in multiples of 16: 256 passes, 100 leaves 4 and is refused.
    return *pSize != 0 && *pSize % 16 == 0 ? Y_OK : formatError();
}

YResult readBitsPerSample(DirectoryReader& r, const Entry& e, Directory& d)
{
    std::vector<YUInt32> bits;
    Y_RETURN_IF_FAILED(r.readArray(e, &bits));
    if (bits.empty()) return formatError();
    Y_RETURN_IF_FAILED(checkNonZero(bits));
    // This tag fixes the number of samples, which tags 277, 338 and 339 are checked against later.
    // Until those say otherwise, each sample is an unsigned colour sample.
    d.samples.assign(bits.size(), YTiffSample{0, 1, -1});
    for (size_t i = 0; i < bits.size(); ++i) d.samples[i].bitsPerSample = static_cast<YInt32>(bits[i]);
    return Y_OK;
}

YResult readExtraSamples(DirectoryReader& r, const Entry& e, Directory& d)
{
    std::vector<YUInt32> types;
    Y_RETURN_IF_FAILED(r.readArray(e, &types));
    // Has to precede the subtraction, which would wrap around for more extra samples than samples.
    if (types.size() > d.samples.size()) return formatError();
    // Extra samples are the last ones of a pixel: with 4 samples and 1 extra, first is 3 and
    // samples 0 to 2 stay colour.
    const size_t first = d.samples.size() - types.size();
    for (size_t i = 0; i < types.size(); ++i) d.samples[first + i].extraSampleType = static_cast<YInt32>(types[i]);
    d.extraSampleCount = static_cast<YInt32>(types.size());
    return Y_OK;
}

YResult readSampleFormats(DirectoryReader& r, const Entry& e, Directory& d)
{
    std::vector<YUInt32> formats;
    Y_RETURN_IF_FAILED(r.readArray(e, &formats));
    // One format for each sample is required; a single value is not spread over all of them.
    if (formats.size() != d.samples.size()) return formatError();
    for (size_t i = 0; i < formats.size(); ++i) d.samples[i].sampleFormat = static_cast<YInt32>(formats[i]);
    return Y_OK;
}

YResult readPageNumber(DirectoryReader& r, const Entry& e, Directory& d)
{
    std::vector<YUInt32> values;
    // Guarantees both elements read below, the page's number and the total.
    if (e.count != 2) return formatError();
    Y_RETURN_IF_FAILED(r.readArray(e, &values));
    d.pageNumber = static_cast<YInt32>(values[0]);
    d.pageCount = static_cast<YInt32>(values[1]);
    return Y_OK;
}

YResult readSubfileType(DirectoryReader& r, const Entry& e, Directory& d)
{
    YInt32 value = 0;
    Y_RETURN_IF_FAILED(r.readSingle(e, &value));
    // The older tag 255 counts from 1 where subfileType counts from 0, so 3 is stored as 2. Tag
    // 254 wins when present, and its lower number means it has been seen by now. Values outside 1
    // to 3 are ignored without an error.
    if (!d.hasNewSubfileType && value >= 1 && value <= 3) d.subfileType = value - 1;
    return Y_OK;
}

// One understood tag met for the first time.
YResult readTag(DirectoryReader& r, const Entry& e, Directory& d)
{
    // Cases may use what lower tags have stored, because readDirectory enforces ascending order.
    switch (e.tag) {
    case 254: d.hasNewSubfileType = true; return r.readSingle(e, &d.subfileType);
    case 255: return readSubfileType(r, e, d);
    case 256: Y_RETURN_IF_FAILED(r.readSingle(e, &d.width)); return checkNonZero(d.width);
    case 257: Y_RETURN_IF_FAILED(r.readSingle(e, &d.height)); return checkNonZero(d.height);
    case 258: return readBitsPerSample(r, e, d);
    case 259: return r.readSingle(e, &d.compression);
    case 262: return r.readSingle(e, &d.photometric);
    case 263: return r.readSingle(e, &d.threshholding);
    case 264: return r.readSingle(e, &d.cellWidth);
    case 265: return r.readSingle(e, &d.cellLength);
    case 266: return r.readSingle(e, &d.fillOrder);
    case 269: return r.readAscii(e, &d.documentName);
    case 270: return r.readAscii(e, &d.imageDescription);
    case 271: return r.readAscii(e, &d.make);
    case 272: return r.readAscii(e, &d.model);
    case 273: return readOffsets(r, e, d.hasTileOffsets, &d.hasStripOffsets, d);
    case 274: return r.readSingle(e, &d.orientation);
    // The count is not stored, only compared with the samples set up from tag 258, or with the
    // directory's initial ones if that tag is absent.
    case 277: {
        YUInt32 count = 0;
        Y_RETURN_IF_FAILED(r.readSingle(e, &count));
        return count == d.samples.size() ? Y_OK : formatError();
    }
    case 278: Y_RETURN_IF_FAILED(r.readSingle(e, &d.rowsPerStrip)); return checkNonZero(d.rowsPerStrip);
    case 279: return readByteCounts(r, e, d.hasStripOffsets, d);
    case 282: return r.readRational(e, &d.xResolution);
    case 283: return r.readRational(e, &d.yResolution);
    case 284: return r.readSingle(e, &d.planarConfiguration);
    case 285: return r.readAscii(e, &d.pageName);
    case 286: return r.readRational(e, &d.xPosition);
    case 287: return r.readRational(e, &d.yPosition);
    case 296: return r.readSingle(e, &d.resolutionUnit);
    case 297: return readPageNumber(r, e, d);
    case 305: return r.readAscii(e, &d.software);
    case 306: Y_RETURN_IF_FAILED(r.readAscii(e, &d.dateTime)); return checkDateTime(d.dateTime);
    case 315: return r.readAscii(e, &d.artist);
    case 316: return r.readAscii(e, &d.hostComputer);
    case 317: return r.readSingle(e, &d.predictor);
    // Kept in its stored type instead of being widened, since the size of the map's values matters
    // to palette pages.
    case 320: return r.readValue(e, &d.colorMap);
    case 322: return readTileSize(r, e, &d.tileWidth);
    case 323: return readTileSize(r, e, &d.tileLength);
    case 324:
        Y_RETURN_IF_FAILED(readOffsets(r, e, d.hasStripOffsets, &d.hasTileOffsets, d));
        // Set only once the tile offsets have been accepted.
        d.layout = Layout::tiles;
        return Y_OK;
    case 325: return readByteCounts(r, e, d.hasTileOffsets, d);
    case 338: return readExtraSamples(r, e, d);
    case 339: return readSampleFormats(r, e, d);
    case 340: return r.readValue(e, &d.minSampleValue);
    case 341: return r.readValue(e, &d.maxSampleValue);
    case 33432: return r.readAscii(e, &d.rightsNotice);
    default: return Y_OK;
    }
}

YResult streamLengthOf(HYBinaryReader reader, YInt64* pLength)
{
    HYStream stream = nullptr;
    Y_RETURN_IF_FAILED(YBinaryReaderGetStream(reader, &stream));
    return YStreamGetLength(stream, pLength);
}

} // namespace

// The reader must stand at the directory's entry count. On failure *pDirectory may be partly
// filled; on success *pNextOffset holds the offset as stored, where TIFF uses 0 for the last
// directory.
YResult readDirectory(const DirectoryReading& reading, Directory* pDirectory, YUInt32* pNextOffset)
{
    YInt64 streamLength = 0;
    Y_RETURN_IF_FAILED(streamLengthOf(reading.reader, &streamLength));
    DirectoryReader reader(reading, streamLength);
    Directory& d = *pDirectory;
    YUInt16 entryCount = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadUInt16(reading.reader, &entryCount));
    if (reading.keepOthers) d.otherTags.reserve(entryCount);
    // Below every possible tag, so that a first tag of 0 is neither out of order nor a repeat.
    YInt32 previousTag = -1;
    for (YUInt32 i = 0; i < entryCount; ++i) {
        Entry entry;
        Y_RETURN_IF_FAILED(reader.readEntry(&entry));
        if (entry.tag < previousTag) return formatError();
        // The first occurrence stands. With tags 256, 256, 257 the second 256 never reaches
        // readTag and is at most kept among the other tags.
        const bool repeated = entry.tag == previousTag;
        previousTag = entry.tag;
        const bool understood = !repeated && isUnderstoodTag(entry.tag);
        // An info-only tag that is not wanted matches neither branch and is passed over.
        if (understood && (reading.wantInfo || !isInfoOnlyTag(entry.tag))) {
            Y_RETURN_IF_FAILED(readTag(reader, entry, d));
        } else if (!understood && reading.keepOthers) {
            OtherTag other{entry.tag, {}};
            Y_RETURN_IF_FAILED(reader.readValue(entry, &other.value));
            d.otherTags.push_back(std::move(other));
        }
        // Values may have been read from elsewhere or not at all, so the next entry is found from
        // this one: an entry at 10 has its value field at 18 and its successor at 22.
        Y_RETURN_IF_FAILED(YBinaryReaderSetPosition(reading.reader, entry.valuePosition + 4));
    }
    // The offset of the next directory directly follows the last entry, where the loop has left
    // the reader.
    return YBinaryReaderReadUInt32(reading.reader, pNextOffset);
}

} // namespace y::images::tiff
