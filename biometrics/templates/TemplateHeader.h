// The 10-byte header that the container and every template begin with, and the walk
// over the items that follow it. Shared by the container and the face, finger, palm
// and iris templates; each passes the texts of its own messages.
#pragma once

#include "core/YCheck.h"
#include "core/YTypes.h"

namespace y::templates {

constexpr YSizeType templateHeaderSize = 10;
constexpr YByte templateVersionWritten = 0x10; // 1.0
constexpr YByte templateMajorVersion = 1;

struct TemplateHeader {
    YByte minorVersion;
    YUInt32 size;       // the whole saved object, header included
    YByte headerSize;   // where the first item begins
    YByte count;        // number of items
};

struct TemplateHeaderMessages {
    const YWChar* invalidVersion;     // "Invalid YTemplate version"
    const YWChar* headerSizeTooSmall; // "YTemplate stored header size is less than minimal possible value"
    const YWChar* sizeTooSmall;       // "YTemplate stored size is less than expected"
};

// Checks the header after the magic (which the caller has recognised): at least 10
// bytes, major version 1, headerSize at least 10, size at least headerSize and no more
// than the buffer holds. Bytes after size are ignored.
YResult readTemplateHeader(const YByte* buffer, YSizeType bufferSize, const TemplateHeaderMessages& messages,
                           TemplateHeader* header);

// Writes the header as writers write it: version 1.0, header size 10.
void writeTemplateHeader(YByte* buffer, const char* magic, YUInt32 size, YByte count);

// How the items of one kind of template are framed.
struct ItemFraming {
    YSizeType minItemSize;            // room a reader needs before it looks at an item
    const YWChar* noRoomForItemHeader; // fewer than minItemSize bytes left of size
    const YWChar* noRoomForItem;       // the item's own size is more than what is left
    const YWChar* sizeAboveExpected;   // the items end before size
};

// Walks header.count items from header.headerSize to header.size. examineItem(item,
// &itemSize) checks the item's kind (raising its own error) and gives the item's own
// size. Every comparison is against what is left of size, so the offset never passes
// size and nothing can wrap. arItems and arItemSizes (either may be NULL) receive each
// item's address and size.
template <typename ExamineItem>
YResult walkItems(const YByte* buffer, const TemplateHeader& header, const ItemFraming& framing,
                  ExamineItem&& examineItem, const void** arItems, YSizeType* arItemSizes)
{
    YUInt32 offset = header.headerSize;
    for (int i = 0; i < header.count; ++i) {
        YUInt32 remaining = header.size - offset;
        if (remaining < framing.minItemSize) return raise(Y_ERROR_FORMAT, framing.noRoomForItemHeader);
        const YByte* item = buffer + offset;
        YUInt32 itemSize = 0;
        Y_RETURN_IF_FAILED(examineItem(item, &itemSize));
        if (itemSize > remaining) return raise(Y_ERROR_FORMAT, framing.noRoomForItem);
        if (arItems != nullptr) arItems[i] = item;
        if (arItemSizes != nullptr) arItemSizes[i] = itemSize;
        offset += itemSize;
    }
    if (offset != header.size) return raise(Y_ERROR_FORMAT, framing.sizeAboveExpected);
    return Y_OK;
}

} // namespace y::templates
