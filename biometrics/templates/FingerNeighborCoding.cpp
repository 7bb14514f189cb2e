/*
 * Converts neighbour lists between entries in memory and their stored bytes. The public functions
 * turn the coding's wide flag into a template argument, so FieldWriter and FieldReader settle the
 * field widths at compile time and each list layout is written once for both. The size functions,
 * the encoder and the decoders share the same width helpers and padding rule, which keeps the
 * computed size, the bytes written and the size a decoder accepts equal. The output must be sized
 * with codedNeighborListsSize before encoding, which checks no bounds; the decoders check sizes
 * before they read and indexes after each list.
 */
#include "biometrics/templates/FingerNeighborCoding.h"

#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

namespace y::templates {

namespace {

constexpr YInt32 narrowNoIndex = 0xFF;
constexpr YInt32 wideNoIndex = 0xFFFF;
constexpr YInt32 unknownNibble = 15;
constexpr YInt32 maxNibbleRidgeCount = 14;

// Field widths: an index takes 1 or 2 bytes, a pair of ridge counts 1 or 2, a group
// (two indexes and their ridge counts) 3 or 6, the head of a free list 1 or 2.
YUInt32 indexBytes(const NeighborCoding& coding) { return coding.wide ? 2 : 1; }
YUInt32 pairBytes(const NeighborCoding& coding) { return coding.wide ? 2 : 1; }
YUInt32 groupBytes(const NeighborCoding& coding) { return 2 * indexBytes(coding) + pairBytes(coding); }
YUInt32 listHeadBytes(const NeighborCoding& coding) { return coding.wide ? 2 : 1; }

// Rounds up to a multiple of the padding, which must not be 0: 18 bytes padded to 4 give 18 + 4 -
// 2 = 20. The size type is a parameter so that a 64-bit size is not cut to 32 bits.
template <typename Size>
Size padded(const NeighborCoding& coding, Size size)
{
    const Size rest = size % coding.padding;
    return rest == 0 ? size : size + coding.padding - rest;
}

// Groups of two entries a list of n entries takes.
YUInt32 groupsFor(YInt32 n) { return static_cast<YUInt32>(n + 1) / 2; }

// The bit of value 4 is set in types 5, 6 and 132 and clear in 1 and 2.
bool storesIndexes(YInt32 type) { return (type & 4) != 0; }

// The most one minutia's list of this type takes: for type 132, a full list.
YUInt32 maxListSize(const NeighborCoding& coding, YInt32 type)
{
    // A full list of 16 entries takes 8 groups: 1 + 8 * 3 = 25 bytes narrow, 2 + 8 * 6 = 50 wide.
    if (type == yfrctVariableNeighborsWithIndexes)
        return listHeadBytes(coding) + groupsFor(YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT) * groupBytes(coding);
    if (type == yfrctNone) return 0;
    const YUInt32 pairs = static_cast<YUInt32>(sectorCountOf(type)) / 2;
    // Type 6 has 4 pairs per minutia: 4 * 3 = 12 bytes narrow, where type 2, without indexes,
    // takes 4. A type without sectors gives 0.
    return pairs * (storesIndexes(type) ? groupBytes(coding) : pairBytes(coding));
}

// Entries without a neighbour are stored with an unknown ridge count.
YByte storedRidgeCount(const YFingerMinutiaNeighbor& entry)
{
    // The index is unpacked before the test, since an index word may carry a distance and a
    // direction above the index.
    return plainNeighborIndex(entry.index) == noNeighbor ? unknownRidgeCount : entry.ridgeCount;
}

// Writes the fields of the narrow or the wide coding at a moving position.
template <bool Wide>
class FieldWriter {
public:
    explicit FieldWriter(YByte* output) : output_(output) {}

    // Narrow lists need indexes below 255, because 255 itself would read back as none.
    void index(YInt32 indexWord)
    {
        const YInt32 index = plainNeighborIndex(indexWord);
        if constexpr (!Wide) {
            *output_++ = static_cast<YByte>(index == noNeighbor ? narrowNoIndex : index);
        } else {
            storeU16(output_, static_cast<YUInt16>(index == noNeighbor ? wideNoIndex : index));
            output_ += 2;
        }
    }

    // In the narrow form a count of 3 followed by an unknown one becomes the byte 0x3F.
    void ridgeCounts(YByte first, YByte second)
    {
        if constexpr (!Wide) {
            *output_++ = static_cast<YByte>(nibble(first) << 4 | nibble(second));
        } else {
            *output_++ = first;
            *output_++ = second;
        }
    }

    // A group of two entries: both indexes, then their ridge counts.
    void group(const YFingerMinutiaNeighbor& first, const YFingerMinutiaNeighbor& second)
    {
        index(first.index);
        index(second.index);
        ridgeCounts(storedRidgeCount(first), storedRidgeCount(second));
    }

    void byte(YByte value) { *output_++ = value; }

    YByte* position() const { return output_; }

private:
    static YInt32 nibble(YByte ridgeCount)
    {
        // Unknown has to be tested before the clamp, which would otherwise turn it into a count of
        // 14.
        if (ridgeCount == unknownRidgeCount) return unknownNibble;
        return ridgeCount > maxNibbleRidgeCount ? maxNibbleRidgeCount : ridgeCount;
    }

    YByte* output_;
};

// Reads the fields of the narrow or the wide coding from a moving position; the caller
// has checked that they lie in the data.
template <bool Wide>
class FieldReader {
public:
    explicit FieldReader(const YByte* data) : data_(data) {}

    YInt32 index()
    {
        if constexpr (!Wide) {
            const YInt32 index = *data_++;
            return index == narrowNoIndex ? noNeighbor : index;
        }
        const YInt32 index = loadU16(data_);
        data_ += 2;
        return index == wideNoIndex ? noNeighbor : index;
    }

    void ridgeCounts(YByte* pFirst, YByte* pSecond)
    {
        if constexpr (!Wide) {
            const YByte both = *data_++;
            *pFirst = fromNibble(both >> 4);
            *pSecond = fromNibble(both & 0x0F);
        } else {
            *pFirst = *data_++;
            *pSecond = *data_++;
        }
    }

    // A group of two entries; an entry without a neighbour has an unknown ridge count.
    void group(YFingerMinutiaNeighbor* pFirst, YFingerMinutiaNeighbor* pSecond)
    {
        pFirst->index = index();
        pSecond->index = index();
        ridgeCounts(&pFirst->ridgeCount, &pSecond->ridgeCount);
        // The data may carry a count beside an absent neighbour; it is overwritten so that decoded
        // entries agree with what storedRidgeCount writes.
        if (pFirst->index == noNeighbor) pFirst->ridgeCount = unknownRidgeCount;
        if (pSecond->index == noNeighbor) pSecond->ridgeCount = unknownRidgeCount;
    }

private:
    static YByte fromNibble(YInt32 nibble)
    {
        // A stored 14 comes back as 14 even where the count was larger, so the narrow form does
        // not restore counts above 14.
        return nibble == unknownNibble ? unknownRidgeCount : static_cast<YByte>(nibble);
    }

    const YByte* data_;
};

bool indexesBelow(const YFingerMinutiaNeighbors& list, YInt32 from, YInt32 to, YInt32 count)
{
    // An absent neighbour is -1 and passes; it is the one negative index the readers produce.
    for (YInt32 k = from; k < to; ++k)
        if (list.entries[k].index >= count) return false;
    return true;
}

// Lists of a sector type: fixed bytes per minutia.
template <bool Wide>
YResult decodeSectorLists(const NeighborCoding& coding, YInt32 type, const YByte* data, YUInt32 size, YInt32 count,
                          YFingerMinutiaNeighbors* lists)
{
    const YInt32 sectors = sectorCountOf(type);
    // The exact size is checked before anything is read, so the loops need no bounds checks. Three
    // minutiae of type 5 in the padded narrow coding take 3 * 6 = 18 bytes, padded to 20; the
    // values of the padding bytes are not looked at.
    if (size != padded(coding, maxListSize(coding, type) * static_cast<YUInt32>(count))) return raise(Y_ERROR_FORMAT);
    FieldReader<Wide> in(data);
    for (YInt32 i = 0; i < count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        list.count = sectors;
        for (YInt32 k = 0; k < sectors; k += 2) {
            if (storesIndexes(type)) {
                in.group(&list.entries[k], &list.entries[k + 1]);
            } else {
                // No index is set here, so the entries keep the -1 of the empty lists passed in,
                // which also passes the index check below.
                in.ridgeCounts(&list.entries[k].ridgeCount, &list.entries[k + 1].ridgeCount);
            }
        }
        if (!indexesBelow(list, 0, sectors, count)) return raise(Y_ERROR_FORMAT);
    }
    return Y_OK;
}

// Free lists: each head says how many entries follow; every part is measured against
// what is left of the data before it is read.
template <bool Wide>
YResult decodeFreeLists(const NeighborCoding& coding, const YByte* data, YUInt32 size, YInt32 count,
                        YFingerMinutiaNeighbors* lists)
{
    YUInt32 used = 0;
    for (YInt32 i = 0; i < count; ++i) {
        // Each round keeps used at or below size, so these unsigned subtractions cannot wrap.
        if (size - used < listHeadBytes(coding)) return raise(Y_ERROR_FORMAT);
        // The count is the first head byte; the second byte of a wide head is skipped without
        // being looked at.
        const YInt32 n = data[used];
        if (n > YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT) return raise(Y_ERROR_FORMAT);
        const YUInt32 groups = groupsFor(n) * groupBytes(coding);
        if (size - used - listHeadBytes(coding) < groups) return raise(Y_ERROR_FORMAT);
        FieldReader<Wide> in(data + used + listHeadBytes(coding));
        YFingerMinutiaNeighbors& list = lists[i];
        for (YInt32 k = 0; k < n; k += 2) {
            // For n = 3 the second half of the second group lands in spare and is dropped, so its
            // index is not checked. In the narrow form this list takes 1 + 2 * 3 = 7 bytes.
            YFingerMinutiaNeighbor spare{};
            in.group(&list.entries[k], k + 1 < n ? &list.entries[k + 1] : &spare);
        }
        list.count = n;
        if (!indexesBelow(list, 0, n, count)) return raise(Y_ERROR_FORMAT);
        used += listHeadBytes(coding) + groups;
    }
    if (size != padded(coding, used)) return raise(Y_ERROR_FORMAT);
    return Y_OK;
}

template <bool Wide>
void encodeLists(const NeighborCoding& coding, YInt32 type, const YFingerMinutiaNeighbors* lists, YInt32 count,
                 YByte* output)
{
    FieldWriter<Wide> out(output);
    const YFingerMinutiaNeighbor none{noNeighbor, unknownRidgeCount};
    for (YInt32 i = 0; i < count; ++i) {
        const YFingerMinutiaNeighbors& list = lists[i];
        if (type == yfrctVariableNeighborsWithIndexes) {
            out.byte(static_cast<YByte>(list.count));
            for (YUInt32 b = 1; b < listHeadBytes(coding); ++b) out.byte(0);
            for (YInt32 k = 0; k < list.count; k += 2)
                out.group(list.entries[k], k + 1 < list.count ? list.entries[k + 1] : none);
            continue;
        }
        // Sector types write a fixed number of entries whatever list.count says; type 0 has no
        // sectors and writes nothing.
        const YInt32 sectors = sectorCountOf(type);
        for (YInt32 k = 0; k < sectors; k += 2) {
            if (storesIndexes(type)) {
                out.group(list.entries[k], list.entries[k + 1]);
            } else {
                out.ridgeCounts(storedRidgeCount(list.entries[k]), storedRidgeCount(list.entries[k + 1]));
            }
        }
    }
    // The length is taken before padding starts, because each padding byte moves the position.
    const YUInt32 written = static_cast<YUInt32>(out.position() - output);
    for (YUInt32 b = written; b < padded(coding, written); ++b) out.byte(0);
}

} // namespace

YInt32 sectorCountOf(YInt32 type)
{
    switch (type) {
    case yfrctFourNeighbors:
    case yfrctFourNeighborsWithIndexes:
        return 4;
    case yfrctEightNeighbors:
    case yfrctEightNeighborsWithIndexes:
        return 8;
    default:
        return 0;
    }
}

YUInt64 maxCodedNeighborListsSize(const NeighborCoding& coding, YInt32 type, YInt32 count)
{
    // The list size is widened before the multiplication, so that a large count cannot wrap the
    // product at 32 bits.
    return padded(coding, YUInt64{maxListSize(coding, type)} * static_cast<YUInt64>(count));
}

YUInt32 codedNeighborListsSize(const NeighborCoding& coding, YInt32 type, const YFingerMinutiaNeighbors* lists,
                               YInt32 count)
{
    // For sector types and type 0 the maximum is also the exact size; only free lists have to be
    // measured one by one.
    if (type != yfrctVariableNeighborsWithIndexes)
        return padded(coding, maxListSize(coding, type) * static_cast<YUInt32>(count));
    YUInt32 size = 0;
    for (YInt32 i = 0; i < count; ++i) size += listHeadBytes(coding) + groupsFor(lists[i].count) * groupBytes(coding);
    return padded(coding, size);
}

void encodeNeighborLists(const NeighborCoding& coding, YInt32 type, const YFingerMinutiaNeighbors* lists, YInt32 count,
                         YByte* output)
{
    if (coding.wide) {
        encodeLists<true>(coding, type, lists, count, output);
    } else {
        encodeLists<false>(coding, type, lists, count, output);
    }
}

YResult decodeNeighborLists(const NeighborCoding& coding, YInt32 type, const YByte* data, YUInt32 size, YInt32 count,
                            YFingerMinutiaNeighbors* lists)
{
    if (type == yfrctNone) return size == 0 ? Y_OK : raise(Y_ERROR_FORMAT);
    if (type == yfrctVariableNeighborsWithIndexes) {
        return coding.wide ? decodeFreeLists<true>(coding, data, size, count, lists)
                           : decodeFreeLists<false>(coding, data, size, count, lists);
    }
    // A type that sectorCountOf does not know has 0 sectors and is accepted only with size 0.
    return coding.wide ? decodeSectorLists<true>(coding, type, data, size, count, lists)
                       : decodeSectorLists<false>(coding, type, data, size, count, lists);
}

} // namespace y::templates
