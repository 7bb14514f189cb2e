/*
 * Fills the table through which container code handles finger, face, iris and palm parts alike.
 * The function templates adapt each part type's own read-info type to the common signatures in
 * TemplatePart, with the container's member fixed at compile time. On a read, createFromMemory
 * allocates a part's read info and hangs it on the container's; disposeReadInfo later releases it
 * through the same member, so both entries in a row must name the same one.
 */
#include "biometrics/templates/TemplateParts.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace y::templates {

namespace {

// The build of a part from saved bytes with the part's read info, of type ReadInfo,
// hung on the container's read info at member.
template <auto member, typename ReadInfo,
          YResult (*create)(const void*, YSizeType, YTemplateFlags, ReadInfo*, HYObject*)>
YResult createPartFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                             YTemplateReadInfo* pReadInfo, HYObject* pHPart)
{
    // Stays null when the caller wants no read info, and create is then given null too.
    ReadInfo* partInfo = nullptr;
    if (pReadInfo != nullptr) {
        void* block = nullptr;
        // Zero-filled, so that a create that fails early leaves null pointers and zero counts for
        // the dispose function rather than indeterminate values.
        Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(ReadInfo), &block));
        partInfo = static_cast<ReadInfo*>(block);
        // Attached before create runs: if create fails, the block is still reachable from the
        // container's read info and can be released there.
        pReadInfo->*member = partInfo;
    }
    return create(pBuffer, bufferSize, flags, partInfo, pHPart);
}

template <auto member, auto dispose>
void disposePartReadInfo(YTemplateReadInfo& readInfo)
{
    // Null means the part was absent or already disposed, so a repeated call does nothing.
    if (readInfo.*member == nullptr) return;
    // The contents are disposed before the block that holds their pointers is freed.
    dispose(readInfo.*member);
    YMemFree(readInfo.*member);
    readInfo.*member = nullptr;
}

// Fixes the palm argument, so that finger and palm creation fit the createEmpty signature, which
// has no room for it.
YResult createFingers(YTemplateFlags flags, HYObject* pHPart)
{
    return YFingerTemplateCreateEx(Y_FALSE, flags, pHPart);
}

YResult createPalms(YTemplateFlags flags, HYObject* pHPart)
{
    return YFingerTemplateCreateEx(Y_TRUE, flags, pHPart);
}

} // namespace

// Rows must follow TemplatePartIndex, since LocatedParts uses the same indexes, and values must
// follow the field order of TemplatePart. A missing last row would still compile and leave null
// function pointers. The finger and palm rows share their check, clone and save functions;
// requiredPalmFlag, 0 or 1, tells which kind the slot takes. Faces and irises have -1 there and a
// null otherKind text.
const TemplatePart templateParts[templatePartCount] = {
    {"YFT", &YTemplate::fingers, 0, L"pFingersTemplate", L"pHFingers", L"hSrcFingers",
     L"fingersTemplateSize is less than minimal possible value",
     L"pFingersTemplate does not specify a finger YFingerTemplate",
     L"fingersTemplateSize value is not equal to finger YFingerTemplate stored size",
     L"More than one finger YFingerTemplate in a YTemplate", L"YTemplate already contains fingers",
     L"Can not add palm YFingerTemplate as fingers to the YTemplate", YFingerTemplateCheck, createFingers,
     createPartFromMemory<&YTemplateReadInfo::fingers, YFingerTemplateReadInfo, YFingerTemplateCreateFromMemory>,
     disposePartReadInfo<&YTemplateReadInfo::fingers, YFingerTemplateReadInfoDispose>, YFingerTemplateClone,
     YFingerTemplateSaveToMemory},
    {"YAT", &YTemplate::faces, -1, L"pFacesTemplate", L"pHFaces", L"hSrcFaces",
     L"facesTemplateSize is less than minimal possible value", L"pFacesTemplate does not specify a YFaceTemplate",
     L"facesTemplateSize value is not equal to YFaceTemplate stored size",
     L"More than one YFaceTemplate in a YTemplate", L"YTemplate already contains faces", nullptr, YFaceTemplateCheck,
     YFaceTemplateCreateEx,
     createPartFromMemory<&YTemplateReadInfo::faces, YFaceTemplateReadInfo, YFaceTemplateCreateFromMemory>,
     disposePartReadInfo<&YTemplateReadInfo::faces, YFaceTemplateReadInfoDispose>, YFaceTemplateClone,
     YFaceTemplateSaveToMemory},
    {"YIT", &YTemplate::irises, -1, L"pIrisesTemplate", L"pHIrises", L"hSrcIrises",
     L"irisesTemplateSize is less than minimal possible value", L"pIrisesTemplate does not specify a YIrisTemplate",
     L"irisesTemplateSize value is not equal to YIrisTemplate stored size",
     L"More than one YIrisTemplate in a YTemplate", L"YTemplate already contains irises", nullptr, YIrisTemplateCheck,
     YIrisTemplateCreateEx,
     createPartFromMemory<&YTemplateReadInfo::irises, YIrisTemplateReadInfo, YIrisTemplateCreateFromMemory>,
     disposePartReadInfo<&YTemplateReadInfo::irises, YIrisTemplateReadInfoDispose>, YIrisTemplateClone,
     YIrisTemplateSaveToMemory},
    {"YPT", &YTemplate::palms, 1, L"pPalmsTemplate", L"pHPalms", L"hSrcPalms",
     L"palmsTemplateSize is less than minimal possible value",
     L"pPalmsTemplate does not specify a palm YFingerTemplate",
     L"palmsTemplateSize value is not equal to palm YFingerTemplate stored size",
     L"More than one palm YFingerTemplate in a YTemplate", L"YTemplate already contains palms",
     L"Can not add finger YFingerTemplate as palms to the YTemplate", YFingerTemplateCheck, createPalms,
     createPartFromMemory<&YTemplateReadInfo::palms, YFingerTemplateReadInfo, YFingerTemplateCreateFromMemory>,
     disposePartReadInfo<&YTemplateReadInfo::palms, YFingerTemplateReadInfoDispose>, YFingerTemplateClone,
     YFingerTemplateSaveToMemory},
};

} // namespace y::templates
