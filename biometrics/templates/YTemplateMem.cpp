// The template container over saved bytes: sizing, composing, locating the parts and
// checking. The fusion matcher takes every gallery template apart with
// YTemplateGetPartsMem, in place, without building objects.
#include "biometrics/templates/YTemplate.h"

#include "biometrics/templates/FingerRecordFormats.h"
#include "biometrics/templates/FingerTemplateInternal.h"
#include "biometrics/templates/TemplateBytes.h"
#include "biometrics/templates/TemplateHeader.h"
#include "biometrics/templates/TemplateParts.h"
#include "core/YCheck.h"

#include <cstring>

using namespace y::templates;

namespace {

// Works on saved containers as plain bytes, with the modalities held in arrays indexed by part
// number, so that one loop over templateParts serves sizing, composing and checking. Reading goes
// through YTemplateGetPartsMem: a buffer with the container magic has its header read and its
// items walked, and anything else is classified as a single part. Both routes fill a LocatedParts
// with addresses inside the caller's buffer, so the results last only as long as that buffer.
// Composing sizes the parts first, then writes the header and appends each part at a running
// offset.
constexpr const char* containerMagic = "YT"; // and the terminating zero byte
constexpr YSizeType partSizeOffset = 4;
// A part size is either 0, for an absent part, or at least a whole template header; 1 to 9 are
// refused.
constexpr YSizeType minPartSize = templateHeaderSize;

const TemplateHeaderMessages containerHeaderMessages{
    L"Invalid YTemplate version", L"YTemplate stored header size is less than minimal possible value",
    L"YTemplate stored size is less than expected"};

const ItemFraming partFraming{minPartSize, L"Invalid stored YTemplate size: no space for sub template header",
                              L"Invalid stored YTemplate size: no space for sub template",
                              L"YTemplate size is greater than expected"};

// The part that a saved template of this magic is, or templatePartCount for none.
int partOfMagic(const YByte* bytes)
{
    for (int i = 0; i < templatePartCount; ++i)
        if (hasMagic(bytes, templateParts[i].magic)) return i;
    // The count doubles as "not found", so callers must compare against it before using the result
    // as an index.
    return templatePartCount;
}

// A bare template or record, classified by its magic and not examined further: its
// own reader validates it.
YResult classifyBarePart(const YByte* buffer, YSizeType bufferSize, LocatedParts* pParts)
{
    // Template magics are tried first; the record magics below then map a bare record to the slot
    // of its modality.
    int part = partOfMagic(buffer);
    if (hasMagic(buffer, fingerRecordMagic)) {
        // Finger and palm records share one magic, so the record itself has to be examined to
        // choose the slot.
        part = isPalmFingerRecord(buffer, bufferSize) ? palmsPart : fingersPart;
    } else if (hasMagic(buffer, "YAR")) {
        part = facesPart;
    } else if (hasMagic(buffer, "YIR")) {
        part = irisesPart;
    }
    if (part == templatePartCount) return y::raise(Y_ERROR_FORMAT, L"Invalid YTemplate format identifier");
    pParts->bytes[part] = buffer;
    // The size handed out is the whole buffer's, not the one stored in the part, so trailing bytes
    // are included.
    pParts->sizes[part] = bufferSize;
    return Y_OK;
}

// Walks the parts of a container whose header has been read: each item's own size must
// fit in what is left; a second part of one kind is refused and other items skipped.
YResult walkParts(const YByte* buffer, const TemplateHeader& header, LocatedParts* pParts)
{
    auto examinePart = [buffer, &header, pParts](const YByte* item, YUInt32* pItemSize) -> YResult {
        const YUInt32 itemSize = loadU32(item + partSizeOffset);
        // Room is measured against the container's stored size, not the buffer's. In a container
        // of 60 bytes, an item at offset 10 has 50 left, so a stored size of 51 is refused.
        const auto remaining = static_cast<YUInt32>(header.size - (item - buffer));
        if (itemSize > remaining) return y::raise(Y_ERROR_FORMAT, partFraming.noRoomForItem);
        const int part = partOfMagic(item);
        if (part != templatePartCount) {
            // A filled slot means this kind was already met, which is why pParts has to start out
            // empty.
            if (pParts->bytes[part] != nullptr) return y::raise(Y_ERROR_FORMAT, templateParts[part].moreThanOne);
            pParts->bytes[part] = item;
            pParts->sizes[part] = itemSize;
        }
        *pItemSize = itemSize;
        return Y_OK;
    };
    return walkItems(buffer, header, partFraming, examinePart, nullptr, nullptr);
}

// Address and size are independent: a caller may ask for either one alone.
void reportPart(const LocatedParts& parts, int part, const void** ppPart, YSizeType* pPartSize)
{
    if (ppPart != nullptr) *ppPart = parts.bytes[part];
    if (pPartSize != nullptr) *pPartSize = parts.sizes[part];
}

} // namespace

namespace y::templates {

// Passes an address for every part, so a container's items are walked even when pHeader is NULL.
// Only the four header fields of pHeader are set; its part read infos are left alone.
YResult locateParts(const void* pBuffer, YSizeType bufferSize, YTemplateReadInfo* pHeader, LocatedParts* pParts)
{
    return YTemplateGetPartsMem(
        pBuffer, bufferSize, pHeader != nullptr ? &pHeader->majorVersion : nullptr,
        pHeader != nullptr ? &pHeader->minorVersion : nullptr, pHeader != nullptr ? &pHeader->size : nullptr,
        pHeader != nullptr ? &pHeader->headerSize : nullptr, &pParts->bytes[fingersPart], &pParts->sizes[fingersPart],
        &pParts->bytes[facesPart], &pParts->sizes[facesPart], &pParts->bytes[irisesPart], &pParts->sizes[irisesPart],
        &pParts->bytes[palmsPart], &pParts->sizes[palmsPart]);
}

} // namespace y::templates

extern "C" {

YResult YTemplateCalculateSize(YSizeType fingersTemplateSize, YSizeType facesTemplateSize,
                               YSizeType irisesTemplateSize, YSizeType palmsTemplateSize, YSizeType* pSize)
{
    // This order has to match that of templateParts, because the loop pairs sizes and messages by
    // index.
    const YSizeType sizes[templatePartCount] = {fingersTemplateSize, facesTemplateSize, irisesTemplateSize,
                                                palmsTemplateSize};
    // Summed in 64 bits so that the limit is tested before the total is narrowed. Sizes 0, 100, 50
    // and 0 give 10 + 100 + 50 = 160.
    YUInt64 size = templateHeaderSize;
    for (int i = 0; i < templatePartCount; ++i) {
        if (sizes[i] != 0 && sizes[i] < minPartSize) {
            return y::raise(Y_ERROR_ARGUMENT, templateParts[i].sizeBelowMinimum);
        }
        size += sizes[i];
    }
    // Tested after the part sizes, so a size below the minimum is reported ahead of a NULL pSize.
    Y_CHECK_NOT_NULL(pSize);
    if (size > Y_UINT_MAX) return y::raise(Y_ERROR_OVERFLOW, L"YTemplate size is greater than Y_UINT_MAX");
    *pSize = static_cast<YSizeType>(size);
    return Y_OK;
}

YResult YTemplateSaveMem(const void* pFingersTemplate, YSizeType fingersTemplateSize, const void* pFacesTemplate,
                         YSizeType facesTemplateSize, const void* pIrisesTemplate, YSizeType irisesTemplateSize,
                         const void* pPalmsTemplate, YSizeType palmsTemplateSize, void* pBuffer,
                         YSizeType bufferSize, YSizeType* pSize)
{
    const void* const parts[templatePartCount] = {pFingersTemplate, pFacesTemplate, pIrisesTemplate,
                                                  pPalmsTemplate};
    const YSizeType sizes[templatePartCount] = {fingersTemplateSize, facesTemplateSize, irisesTemplateSize,
                                                palmsTemplateSize};
    // Catches a size without a pointer before sizing; the opposite case, a pointer with size 0, is
    // refused in the copy loop.
    for (int i = 0; i < templatePartCount; ++i) {
        if (parts[i] == nullptr && sizes[i] != 0) return y::raiseNull(templateParts[i].pointerName);
    }
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(YTemplateCalculateSize(fingersTemplateSize, facesTemplateSize, irisesTemplateSize,
                                              palmsTemplateSize, &size));
    Y_CHECK_NOT_NULL(pBuffer);
    Y_CHECK_NOT_NULL(pSize);
    if (bufferSize < size) return y::raise(Y_ERROR_ARGUMENT, L"bufferSize is less than required");

    auto* buffer = static_cast<YByte*>(pBuffer);
    YByte count = 0;
    // Counts by pointer. A pointer with size 0 makes the loop below fail, so on success the count
    // equals the parts written.
    for (const void* part : parts) count = static_cast<YByte>(count + (part != nullptr ? 1 : 0));
    // The header fills only the first 10 bytes, so parts already in place behind it are not
    // disturbed. It is written before the parts are examined: when one is refused, pBuffer holds
    // the header and any earlier parts, and *pSize is not set.
    writeTemplateHeader(buffer, containerMagic, size, count);
    YSizeType offset = templateHeaderSize;
    for (int i = 0; i < templatePartCount; ++i) {
        if (parts[i] == nullptr) continue;
        // A part given with size 0 is present by its pointer and absent by its size;
        // its bytes, of which the caller vouches for none, are not read.
        if (sizes[i] == 0) return y::raise(Y_ERROR_ARGUMENT, templateParts[i].sizeMismatch);
        const auto* part = static_cast<const YByte*>(parts[i]);
        if (!hasMagic(part, templateParts[i].magic)) return y::raise(Y_ERROR_ARGUMENT, templateParts[i].notThisKind);
        // The part's own size field must agree with the caller's size, because a reader steps by
        // that field to find the next part.
        if (loadU32(part + partSizeOffset) != sizes[i]) {
            return y::raise(Y_ERROR_ARGUMENT, templateParts[i].sizeMismatch);
        }
        // After a 100-byte finger template the faces belong at buffer + 110; if they were saved
        // there already, the copy is skipped.
        if (part != buffer + offset) std::memmove(buffer + offset, part, sizes[i]);
        offset += sizes[i];
    }
    if (offset != size) return y::raise(Y_ERROR_FAILED, L"Actual and calculated sizes of saved YTemplate do not match");
    *pSize = size;
    return Y_OK;
}

YResult YTemplateGetPartsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion, YByte* pMinorVersion,
                             YUInt32* pSize, YByte* pHeaderSize, const void** ppFingers, YSizeType* pFingersSize,
                             const void** ppFaces, YSizeType* pFacesSize, const void** ppIrises,
                             YSizeType* pIrisesSize, const void** ppPalms, YSizeType* pPalmsSize)
{
    Y_CHECK_NOT_NULL(pBuffer);
    // Enough bytes for the magic comparison must exist before either route is chosen.
    if (bufferSize < magicSize) return y::raise(Y_ERROR_END_OF_STREAM);
    // Clears the part outputs before parsing, so a bad header, an unknown magic or a failed walk
    // leaves them NULL and 0. The two checks above return earlier and leave them untouched.
    const LocatedParts none;
    reportPart(none, fingersPart, ppFingers, pFingersSize);
    reportPart(none, facesPart, ppFaces, pFacesSize);
    reportPart(none, irisesPart, ppIrises, pIrisesSize);
    reportPart(none, palmsPart, ppPalms, pPalmsSize);

    const auto* buffer = static_cast<const YByte*>(pBuffer);
    LocatedParts parts;
    TemplateHeader header{};
    // Stays 0 for a bare part, and the walk below relies on that to tell the two routes apart. The
    // zeroed header supplies the other three zeros.
    YByte majorVersion = 0;
    if (hasMagic(buffer, containerMagic)) {
        Y_RETURN_IF_FAILED(readTemplateHeader(buffer, bufferSize, containerHeaderMessages, &header));
        majorVersion = templateMajorVersion;
    } else {
        Y_RETURN_IF_FAILED(classifyBarePart(buffer, bufferSize, &parts));
    }
    // Header values go out before the walk, so they are already set if a part is then refused.
    if (pMajorVersion != nullptr) *pMajorVersion = majorVersion;
    if (pMinorVersion != nullptr) *pMinorVersion = header.minorVersion;
    if (pSize != nullptr) *pSize = header.size;
    if (pHeaderSize != nullptr) *pHeaderSize = header.headerSize;

    const bool partsWanted = ppFingers != nullptr || pFingersSize != nullptr || ppFaces != nullptr ||
                             pFacesSize != nullptr || ppIrises != nullptr || pIrisesSize != nullptr ||
                             ppPalms != nullptr || pPalmsSize != nullptr;
    if (!partsWanted) return Y_OK;
    // A bare part was located by classifyBarePart, and its zeroed header gives nothing to walk.
    if (majorVersion != 0) Y_RETURN_IF_FAILED(walkParts(buffer, header, &parts));
    reportPart(parts, fingersPart, ppFingers, pFingersSize);
    reportPart(parts, facesPart, ppFaces, pFacesSize);
    reportPart(parts, irisesPart, ppIrises, pIrisesSize);
    reportPart(parts, palmsPart, ppPalms, pPalmsSize);
    return Y_OK;
}

YResult YTemplateCheck(const void* pBuffer, YSizeType bufferSize)
{
    // Drops any earlier error first, since YTemplateGetPartsMem does not clear the record when it
    // succeeds.
    YErrorClear();
    LocatedParts parts;
    Y_RETURN_IF_FAILED(locateParts(pBuffer, bufferSize, nullptr, &parts));
    for (int i = 0; i < templatePartCount; ++i) {
        // The size passed is the item's own inside a container, but the whole buffer's for a bare
        // part. The first failing part ends the check.
        if (parts.bytes[i] != nullptr) Y_RETURN_IF_FAILED(templateParts[i].check(parts.bytes[i], parts.sizes[i]));
    }
    return Y_OK;
}

} // extern "C"
