// The template container object: its four part slots, adding, removing, cloning,
// saving and the build from saved bytes. Every function serves the four parts through
// their descriptions in templateParts.
#include "biometrics/templates/YTemplate.h"

#include "biometrics/templates/TemplateHeader.h"
#include "biometrics/templates/TemplateParts.h"
#include "core/YCheck.h"
#include "core/YObjectInternal.h"

using namespace y::templates;

namespace {

// Builds, edits, clones and saves a container that owns at most one finger, face, iris and palm
// template. The C functions mostly just choose a part index; the helpers use it to pick the row of
// templateParts that gives the slot and the functions for that part. A new part, whether empty,
// read or cloned, enters through attachPart, which checks it and sets its owner, and leaves
// through removePart. These two are the only places that write a slot, so the ownership rules rest
// on them.
void freeTemplate(HYObject hTemplate);

} // namespace

Y_DEFINE_TYPE(YTemplate, YObjectTypeDescriptor, Y_FALSE, YTemplate, freeTemplate, 0, nullptr, nullptr)

namespace {

YTemplate* containerOf(HYObject hTemplate) { return y::instanceOf<YTemplate>(hTemplate); }

// The row holds a pointer to member, and the result is a reference, so callers can both read and
// set the slot. The index is not checked and must be below templatePartCount.
HYObject& slotOf(HYObject hTemplate, int part) { return containerOf(hTemplate)->*templateParts[part].slot; }

YResult checkContainer(HYObject hTemplate)
{
    return y::checkHandle(hTemplate, YTemplateTypeDescriptor(), L"hTemplate");
}

void removePart(HYObject hTemplate, int part)
{
    HYObject& slot = slotOf(hTemplate, part);
    HYObject hPart = slot;
    // The slot is emptied before the release, so the container does not point at the part while it
    // is being released. For an empty slot the call below receives a null handle.
    slot = nullptr;
    y::releaseOwned(hTemplate, hPart);
}

void removeAllParts(HYObject hTemplate)
{
    for (int i = 0; i < templatePartCount; ++i) removePart(hTemplate, i);
}

void freeTemplate(HYObject hTemplate)
{
    // The parts go first because their slots lie in the instance that the next call frees.
    removeAllParts(hTemplate);
    YObjectFreeInstance(hTemplate);
}

// The slot refuses a finger template of the other kind and a second part.
YResult admitPart(HYObject hTemplate, int part, HYObject hPart)
{
    const TemplatePart& description = templateParts[part];
    // A negative flag means the part has no palm rule, and only the other parts are viewed as
    // finger templates. For a row with flag 0, a template with isPalm 1 gives palm true against
    // false and is refused.
    if (description.requiredPalmFlag >= 0) {
        const bool palm = y::instanceOf<YFingerTemplate>(hPart)->isPalm != 0;
        if (palm != (description.requiredPalmFlag != 0)) return y::raise(Y_ERROR_ARGUMENT, description.otherKind);
    }
    // This comes after the kind check, so a template of the wrong kind offered to a full slot
    // reports the argument error, not the invalid operation.
    if (slotOf(hTemplate, part) != nullptr) return y::raise(Y_ERROR_INVALID_OPERATION, description.alreadyContains);
    return Y_OK;
}

// Puts a part that the caller has just created in its slot and makes the container its
// owner; a refused part is freed.
YResult attachPart(HYObject hTemplate, int part, HYObject hPart)
{
    // Takes over hPart whatever the outcome, so callers just return on failure and must not free
    // the part again.
    const YResult result = admitPart(hTemplate, part, hPart);
    if (result < 0) {
        YObjectFree(hPart);
        return result;
    }
    slotOf(hTemplate, part) = hPart;
    hPart->owner = hTemplate;
    return Y_OK;
}

YResult createContainer(HYObject* pHTemplate)
{
    // The error record is not cleared here; the public functions do that before they call.
    if (pHTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHTemplate = nullptr;
    return YObjectCreateInstance(YTemplateTypeDescriptor(), pHTemplate);
}

// The add functions: makePart(&hPart) makes the part, which is attached and handed out.
template <typename MakePart>
YResult addPart(HYObject hTemplate, int part, HYObject* pHPart, MakePart makePart)
{
    YErrorClear();
    // The checks run in a fixed order: container, out-argument, making the part, then the slot. A
    // full slot is therefore noticed only after the new part is built; that part is freed and the
    // one in the slot stays.
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    if (pHPart == nullptr) return y::raiseNull(templateParts[part].outName);
    *pHPart = nullptr;
    // The new handle stays local until attachPart accepts it, so after a refusal the caller holds
    // null and not a freed handle.
    HYObject hPart = nullptr;
    Y_RETURN_IF_FAILED(makePart(&hPart));
    Y_RETURN_IF_FAILED(attachPart(hTemplate, part, hPart));
    *pHPart = hPart;
    return Y_OK;
}

YResult addEmptyPart(HYObject hTemplate, int part, YTemplateFlags flags, HYObject* pHPart)
{
    return addPart(hTemplate, part, pHPart,
                   [part, flags](HYObject* pHNew) { return templateParts[part].createEmpty(flags, pHNew); });
}

YResult addPartFromMemory(HYObject hTemplate, int part, const void* pBuffer, YSizeType bufferSize,
                          YTemplateFlags flags, HYObject* pHPart)
{
    return addPart(hTemplate, part, pHPart, [=](HYObject* pHNew) {
        // Passes null for the read info, so adding a part from memory reports no stored versions
        // or sizes.
        return templateParts[part].createFromMemory(pBuffer, bufferSize, flags, nullptr, pHNew);
    });
}

YResult addPartCopy(HYObject hTemplate, int part, HYObject hSource, HYObject* pHPart)
{
    YErrorClear();
    // addPart checks the container again, but the check is needed here too so that a bad container
    // is reported ahead of a null source. With source and out-argument both null, the source is
    // the one named.
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    // The source is checked before the out-argument.
    if (hSource == nullptr) return y::raiseNull(templateParts[part].sourceName);
    return addPart(hTemplate, part, pHPart,
                   [part, hSource](HYObject* pHNew) { return templateParts[part].clone(hSource, pHNew); });
}

YResult getPart(HYObject hTemplate, int part, HYObject* pValue)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    // The handle given out is the slot's own, not a clone, and the container remains its owner. An
    // empty slot gives null with Y_OK, so callers must test the handle as well as the result.
    Y_CHECK_NOT_NULL(pValue);
    *pValue = slotOf(hTemplate, part);
    return Y_OK;
}

YResult removePartOf(HYObject hTemplate, int part)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    removePart(hTemplate, part);
    // The result does not tell whether the slot held a part.
    return Y_OK;
}

// Builds each located part with the caller's flags and attaches it.
YResult readParts(HYObject hTemplate, const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                  YTemplateReadInfo* pReadInfo)
{
    LocatedParts parts;
    // On any failure the parts attached so far stay in the container; the caller frees the
    // container and they go with it.
    Y_RETURN_IF_FAILED(locateParts(pBuffer, bufferSize, pReadInfo, &parts));
    for (int i = 0; i < templatePartCount; ++i) {
        // A null address marks a part that the saved bytes do not have; its slot stays empty.
        if (parts.bytes[i] == nullptr) continue;
        HYObject hPart = nullptr;
        Y_RETURN_IF_FAILED(templateParts[i].createFromMemory(parts.bytes[i], parts.sizes[i], flags, pReadInfo, &hPart));
        Y_RETURN_IF_FAILED(attachPart(hTemplate, i, hPart));
    }
    return Y_OK;
}

// Expects a newly made container as hClone, so no slot is taken. If a part fails, the clones
// already attached are left for the caller to free with the container.
YResult cloneParts(HYObject hSource, HYObject hClone)
{
    for (int i = 0; i < templatePartCount; ++i) {
        const HYObject hPart = slotOf(hSource, i);
        if (hPart == nullptr) continue;
        HYObject hPartClone = nullptr;
        Y_RETURN_IF_FAILED(templateParts[i].clone(hPart, &hPartClone));
        Y_RETURN_IF_FAILED(attachPart(hClone, i, hPartClone));
    }
    return Y_OK;
}

// Saves the present parts in place from offset 10 on (buffer NULL: asks each for its
// size), then writes the header over them or sums the sizes.
YResult saveParts(HYObject hTemplate, YByte* buffer, YSizeType bufferSize, YTemplateFlags flags, YSizeType* pSize)
{
    // Both arrays start zeroed, so an absent part reaches the final call as a null address with
    // size 0.
    const void* places[templatePartCount] = {};
    YSizeType sizes[templatePartCount] = {};
    // The sum is kept in 64 bits, so adding four 32-bit sizes to the header size cannot wrap.
    YUInt64 offset = templateHeaderSize;
    for (int i = 0; i < templatePartCount; ++i) {
        const HYObject hPart = slotOf(hTemplate, i);
        if (hPart == nullptr) continue;
        YByte* place = nullptr;
        YSizeType room = 0;
        if (buffer != nullptr) {
            // This must precede the subtraction below, which would wrap to a huge room if offset
            // were past the end. With a buffer of 100 and a first part of 60 bytes, offset becomes
            // 70 and the next part gets a room of 30. An offset equal to bufferSize passes with a
            // room of 0.
            if (offset > bufferSize) return y::raise(Y_ERROR_ARGUMENT, L"bufferSize is less than required");
            place = buffer + offset;
            room = static_cast<YSizeType>(bufferSize - offset);
        }
        // Without a buffer, place is null and room 0, which makes this a size query to the part;
        // sizes[i] is filled on both paths.
        Y_RETURN_IF_FAILED(templateParts[i].save(hPart, place, room, flags, &sizes[i]));
        places[i] = place;
        offset += sizes[i];
    }
    if (buffer == nullptr) {
        return YTemplateCalculateSize(sizes[fingersPart], sizes[facesPart], sizes[irisesPart], sizes[palmsPart],
                                      pSize);
    }
    // The addresses passed are those where the parts were just saved, back to back in index order
    // after the header.
    return YTemplateSaveMem(places[fingersPart], sizes[fingersPart], places[facesPart], sizes[facesPart],
                            places[irisesPart], sizes[irisesPart], places[palmsPart], sizes[palmsPart], buffer,
                            bufferSize, pSize);
}

} // namespace

extern "C" {

YResult YTemplateCreate(HYTemplate* pHTemplate)
{
    YErrorClear();
    return createContainer(pHTemplate);
}

// The flags are ignored; the container is the same as from YTemplateCreate.
YResult YTemplateCreateEx(YTemplateFlags, HYTemplate* pHTemplate) { return YTemplateCreate(pHTemplate); }

YResult YTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                  YTemplateReadInfo* pReadInfo, HYTemplate* pHTemplate)
{
    YErrorClear();
    // Cleared before the argument checks, so every failure from here on leaves the caller with a
    // null handle.
    if (pHTemplate != nullptr) *pHTemplate = nullptr;
    if (pHTemplate == nullptr || pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    // The caller's structure may be uninitialised. Nulling the four pointers first lets the
    // dispose call below run after a failure at any point, even before a part has been read.
    if (pReadInfo != nullptr) {
        pReadInfo->fingers = nullptr;
        pReadInfo->faces = nullptr;
        pReadInfo->irises = nullptr;
        pReadInfo->palms = nullptr;
    }
    HYObject hTemplate = nullptr;
    Y_RETURN_IF_FAILED(createContainer(&hTemplate));
    const YResult result = readParts(hTemplate, pBuffer, bufferSize, flags, pReadInfo);
    if (result < 0) {
        // Freeing the container also releases the parts already attached, and the next call
        // disposes of the read info gathered so far, so a failed read leaves the caller nothing to
        // release.
        YObjectFree(hTemplate);
        YTemplateReadInfoDispose(pReadInfo);
        return result;
    }
    *pHTemplate = hTemplate;
    return Y_OK;
}

YResult YTemplateGetFingers(HYTemplate hTemplate, HYFingerTemplate* pValue)
{
    return getPart(hTemplate, fingersPart, pValue);
}

YResult YTemplateGetFaces(HYTemplate hTemplate, HYFaceTemplate* pValue)
{
    return getPart(hTemplate, facesPart, pValue);
}

YResult YTemplateGetIrises(HYTemplate hTemplate, HYIrisTemplate* pValue)
{
    return getPart(hTemplate, irisesPart, pValue);
}

// Palms use the finger template type; the isPalm field, compared in admitPart, tells the two kinds
// apart.
YResult YTemplateGetPalms(HYTemplate hTemplate, HYFingerTemplate* pValue)
{
    return getPart(hTemplate, palmsPart, pValue);
}

YResult YTemplateAddFingers(HYTemplate hTemplate, HYFingerTemplate* pHFingers)
{
    // Adding without flags is the Ex form with flags 0, and the same holds for faces, irises and
    // palms.
    return YTemplateAddFingersEx(hTemplate, 0, pHFingers);
}

YResult YTemplateAddFingersEx(HYTemplate hTemplate, YTemplateFlags flags, HYFingerTemplate* pHFingers)
{
    return addEmptyPart(hTemplate, fingersPart, flags, pHFingers);
}

YResult YTemplateAddFingersFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                      YTemplateFlags flags, HYFingerTemplate* pHFingers)
{
    return addPartFromMemory(hTemplate, fingersPart, pBuffer, bufferSize, flags, pHFingers);
}

YResult YTemplateAddFingersCopy(HYTemplate hTemplate, HYFingerTemplate hSrcFingers, HYFingerTemplate* pHFingers)
{
    return addPartCopy(hTemplate, fingersPart, hSrcFingers, pHFingers);
}

YResult YTemplateAddFaces(HYTemplate hTemplate, HYFaceTemplate* pHFaces)
{
    return YTemplateAddFacesEx(hTemplate, 0, pHFaces);
}

YResult YTemplateAddFacesEx(HYTemplate hTemplate, YTemplateFlags flags, HYFaceTemplate* pHFaces)
{
    return addEmptyPart(hTemplate, facesPart, flags, pHFaces);
}

YResult YTemplateAddFacesFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, HYFaceTemplate* pHFaces)
{
    return addPartFromMemory(hTemplate, facesPart, pBuffer, bufferSize, flags, pHFaces);
}

YResult YTemplateAddFacesCopy(HYTemplate hTemplate, HYFaceTemplate hSrcFaces, HYFaceTemplate* pHFaces)
{
    return addPartCopy(hTemplate, facesPart, hSrcFaces, pHFaces);
}

YResult YTemplateAddIrises(HYTemplate hTemplate, HYIrisTemplate* pHIrises)
{
    return YTemplateAddIrisesEx(hTemplate, 0, pHIrises);
}

YResult YTemplateAddIrisesEx(HYTemplate hTemplate, YTemplateFlags flags, HYIrisTemplate* pHIrises)
{
    return addEmptyPart(hTemplate, irisesPart, flags, pHIrises);
}

YResult YTemplateAddIrisesFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                     YTemplateFlags flags, HYIrisTemplate* pHIrises)
{
    return addPartFromMemory(hTemplate, irisesPart, pBuffer, bufferSize, flags, pHIrises);
}

YResult YTemplateAddIrisesCopy(HYTemplate hTemplate, HYIrisTemplate hSrcIrises, HYIrisTemplate* pHIrises)
{
    return addPartCopy(hTemplate, irisesPart, hSrcIrises, pHIrises);
}

YResult YTemplateAddPalms(HYTemplate hTemplate, HYFingerTemplate* pHPalms)
{
    return YTemplateAddPalmsEx(hTemplate, 0, pHPalms);
}

YResult YTemplateAddPalmsEx(HYTemplate hTemplate, YTemplateFlags flags, HYFingerTemplate* pHPalms)
{
    return addEmptyPart(hTemplate, palmsPart, flags, pHPalms);
}

YResult YTemplateAddPalmsFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, HYFingerTemplate* pHPalms)
{
    return addPartFromMemory(hTemplate, palmsPart, pBuffer, bufferSize, flags, pHPalms);
}

YResult YTemplateAddPalmsCopy(HYTemplate hTemplate, HYFingerTemplate hSrcPalms, HYFingerTemplate* pHPalms)
{
    // The source is cloned first and the clone's isPalm is checked afterwards in admitPart, so a
    // refusal frees the clone and not the caller's source.
    return addPartCopy(hTemplate, palmsPart, hSrcPalms, pHPalms);
}

YResult YTemplateRemoveFingers(HYTemplate hTemplate) { return removePartOf(hTemplate, fingersPart); }

YResult YTemplateRemoveFaces(HYTemplate hTemplate) { return removePartOf(hTemplate, facesPart); }

YResult YTemplateRemoveIrises(HYTemplate hTemplate) { return removePartOf(hTemplate, irisesPart); }

YResult YTemplateRemovePalms(HYTemplate hTemplate) { return removePartOf(hTemplate, palmsPart); }

YResult YTemplateClear(HYTemplate hTemplate)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    // Only the slots are emptied; the container itself stays valid and can take new parts.
    removeAllParts(hTemplate);
    return Y_OK;
}

YResult YTemplateClone(HYTemplate hTemplate, HYTemplate* pHClonedTemplate)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    if (pHClonedTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHClonedTemplate = nullptr;
    HYObject hClone = nullptr;
    Y_RETURN_IF_FAILED(createContainer(&hClone));
    const YResult result = cloneParts(hTemplate, hClone);
    if (result < 0) {
        // Releases the parts cloned so far together with the container; the out-argument is still
        // null from above.
        YObjectFree(hClone);
        return result;
    }
    *pHClonedTemplate = hClone;
    return Y_OK;
}

YResult YTemplateSaveToMemory(HYTemplate hTemplate, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                              YSizeType* pSize)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkContainer(hTemplate));
    Y_CHECK_NOT_NULL(pSize);
    // Three cases are told apart: a non-zero size needs a buffer and room for the header, size 0
    // with a null buffer asks for the size, and size 0 with a buffer is refused. With the 10-byte
    // header, a size of 9 fails here and 10 goes on to saveParts.
    if (bufferSize != 0) {
        Y_CHECK_NOT_NULL(pBuffer);
        if (bufferSize < templateHeaderSize) return y::raise(Y_ERROR_ARGUMENT, L"bufferSize is less than required");
    } else if (pBuffer != nullptr) {
        return y::raise(Y_ERROR_ARGUMENT, L"bufferSize is less than required");
    }
    return saveParts(hTemplate, static_cast<YByte*>(pBuffer), bufferSize, flags, pSize);
}

YResult YTemplateGetSize(HYTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize)
{
    // Every present part is asked for its size with the same flags, so the answer fits a later
    // save only if the flags match and the template has not changed.
    return YTemplateSaveToMemory(hTemplate, nullptr, 0, flags, pSize);
}

YResult YTemplateReadInfoDispose(YTemplateReadInfo* pReadInfo)
{
    // Null is accepted because YTemplateCreateFromMemory calls this on failure even when its
    // caller asked for no read info.
    if (pReadInfo == nullptr) return Y_OK;
    // Each row receives the whole structure and disposes of the info for its own part.
    for (const TemplatePart& part : templateParts) part.disposeReadInfo(*pReadInfo);
    return Y_OK;
}

} // extern "C"
