// The saved form of one item of a multi-record template matcher's details (one probe
// record's best comparison): int32 score (not negative), int16 galleryRecordIndex (-1
// to 255), a has-details byte 0 or 1 and, when 1, the record comparison's own saved
// details. The finger and iris template matchers' details share it; each gives the
// writer and reader of its nested record details.
//
// Internal to the matchers library.
#pragma once

#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YCheck.h"

namespace y::matchers {

inline bool isRecordIndex(YInt32 index) { return index >= -1 && index <= 255; }

// A negative score or an index out of range is refused with -10 before anything of
// the item is written.
template <typename Item, typename WriteNested>
YResult writeRecordItem(HYBinaryWriter hWriter, const Item& item, WriteNested writeNested)
{
    if (item.score < 0 || !isRecordIndex(item.galleryRecordIndex)) return raise(Y_ERROR_ARGUMENT);
    Y_RETURN_IF_FAILED(YBinaryWriterWriteInt32(hWriter, item.score));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteInt16(hWriter, static_cast<YInt16>(item.galleryRecordIndex)));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, item.details != nullptr ? 1 : 0));
    if (item.details == nullptr) return Y_OK;
    return writeNested(hWriter, *item.details);
}

// Fills an item of a record being read (its details NULL); a field out of range is
// -13. The nested details read go to the item, to be freed with the record.
template <typename Item, typename ReadNested>
YResult readRecordItem(HYBinaryReader hReader, Item& item, ReadNested readNested)
{
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt32(hReader, &item.score));
    if (item.score < 0) return raise(Y_ERROR_FORMAT);
    YInt16 index = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt16(hReader, &index));
    if (!isRecordIndex(index)) return raise(Y_ERROR_FORMAT);
    item.galleryRecordIndex = index;
    YByte hasDetails = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &hasDetails));
    if (hasDetails > 1) return raise(Y_ERROR_FORMAT);
    if (hasDetails == 0) return Y_OK;
    return readNested(hReader, &item.details);
}

} // namespace y::matchers
