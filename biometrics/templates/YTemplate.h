/* The multi-modal template container: at most one template of each modality, fingers
 * (a finger template), faces, irises and palms (a palm template).
 *
 * Saved form: the shared 10-byte template header with magic "YT" and a zero byte
 * (version 0x10, header size 10, count = number of parts) followed by the saved
 * parts back to back, each as long as its own size field (bytes 4-7) says; writers
 * put the present parts in the order "YFT", "YAT", "YIT", "YPT". Readers accept the
 * parts in any order, refuse a second part of one kind and skip an item of any other
 * magic (its bytes still count). A bare template or record is accepted wherever a
 * saved container is read, as a container of that one part. */
#ifndef VIGILUX_TEMPLATES_YTEMPLATE_H
#define VIGILUX_TEMPLATES_YTEMPLATE_H

#include "biometrics/templates/YFaceTemplate.h"
#include "biometrics/templates/YFingerTemplate.h"
#include "biometrics/templates/YIrisTemplate.h"

/* The container instance: each present part is owned by the container; fingers never
 * holds a palm template and palms never a finger template. */
typedef struct YTemplate_ {
    YObject base;
    HYFingerTemplate fingers;
    HYFaceTemplate faces;
    HYIrisTemplate irises;
    HYFingerTemplate palms;
} YTemplate;

typedef HYObject HYTemplate;

Y_BEGIN_C_DECLS

/* Over saved bytes; none allocates. */
/* 10 plus the part sizes; 0 means the part is absent, any other size is at least 10. */
YResult YTemplateCalculateSize(YSizeType fingersTemplateSize, YSizeType facesTemplateSize,
                               YSizeType irisesTemplateSize, YSizeType palmsTemplateSize, YSizeType* pSize);
/* Composes a container of saved parts (a NULL part with size 0 is absent). A part
 * already at its place in pBuffer (offset 10 onward, in the writers' order) is not
 * copied; others must not overlap pBuffer. Leaves the error record as it is on
 * success. */
YResult YTemplateSaveMem(const void* pFingersTemplate, YSizeType fingersTemplateSize, const void* pFacesTemplate,
                         YSizeType facesTemplateSize, const void* pIrisesTemplate, YSizeType irisesTemplateSize,
                         const void* pPalmsTemplate, YSizeType palmsTemplateSize, void* pBuffer,
                         YSizeType bufferSize, YSizeType* pSize);
/* Validates a saved container and hands out each part's address inside pBuffer and
 * its size (NULL and 0 for an absent part). A bare template or record is classified
 * and handed out as its one part, unchecked (header fields 0). Every out-argument may
 * be NULL; with no part out-argument the parts are not walked. Leaves the error record
 * as it is on success. */
YResult YTemplateGetPartsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion, YByte* pMinorVersion,
                             YUInt32* pSize, YByte* pHeaderSize, const void** ppFingers, YSizeType* pFingersSize,
                             const void** ppFaces, YSizeType* pFacesSize, const void** ppIrises,
                             YSizeType* pIrisesSize, const void** ppPalms, YSizeType* pPalmsSize);
/* Validates a saved container and every part in it by the part's own check. */
YResult YTemplateCheck(const void* pBuffer, YSizeType bufferSize);

/* Objects. */
HYType YTemplateTypeDescriptor(void);
YResult YTemplateCreate(HYTemplate* pHTemplate);
/* flags are not used. */
YResult YTemplateCreateEx(YTemplateFlags flags, HYTemplate* pHTemplate);
/* Builds a container with its parts from a saved container, template or record; the
 * flags reach every part's build. On failure nothing is handed out and the read info
 * is disposed. */
YResult YTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                  YTemplateReadInfo* pReadInfo, HYTemplate* pHTemplate);

/* The part getters hand out the part owned by the container, or NULL. */
YResult YTemplateGetFingers(HYTemplate hTemplate, HYFingerTemplate* pValue);
YResult YTemplateGetFaces(HYTemplate hTemplate, HYFaceTemplate* pValue);
YResult YTemplateGetIrises(HYTemplate hTemplate, HYIrisTemplate* pValue);
YResult YTemplateGetPalms(HYTemplate hTemplate, HYFingerTemplate* pValue);

/* The add functions put a new part in its slot and hand it out, owned by the
 * container: an empty one, one built from saved bytes, or a clone. An occupied slot
 * (-7) and a finger template of the other kind (-10) are refused; the refused part
 * is freed and no handle is handed out. */
YResult YTemplateAddFingers(HYTemplate hTemplate, HYFingerTemplate* pHFingers);
YResult YTemplateAddFingersEx(HYTemplate hTemplate, YTemplateFlags flags, HYFingerTemplate* pHFingers);
YResult YTemplateAddFingersFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                      YTemplateFlags flags, HYFingerTemplate* pHFingers);
YResult YTemplateAddFingersCopy(HYTemplate hTemplate, HYFingerTemplate hSrcFingers, HYFingerTemplate* pHFingers);
YResult YTemplateAddFaces(HYTemplate hTemplate, HYFaceTemplate* pHFaces);
YResult YTemplateAddFacesEx(HYTemplate hTemplate, YTemplateFlags flags, HYFaceTemplate* pHFaces);
YResult YTemplateAddFacesFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, HYFaceTemplate* pHFaces);
YResult YTemplateAddFacesCopy(HYTemplate hTemplate, HYFaceTemplate hSrcFaces, HYFaceTemplate* pHFaces);
YResult YTemplateAddIrises(HYTemplate hTemplate, HYIrisTemplate* pHIrises);
YResult YTemplateAddIrisesEx(HYTemplate hTemplate, YTemplateFlags flags, HYIrisTemplate* pHIrises);
YResult YTemplateAddIrisesFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                     YTemplateFlags flags, HYIrisTemplate* pHIrises);
YResult YTemplateAddIrisesCopy(HYTemplate hTemplate, HYIrisTemplate hSrcIrises, HYIrisTemplate* pHIrises);
YResult YTemplateAddPalms(HYTemplate hTemplate, HYFingerTemplate* pHPalms);
YResult YTemplateAddPalmsEx(HYTemplate hTemplate, YTemplateFlags flags, HYFingerTemplate* pHPalms);
YResult YTemplateAddPalmsFromMemory(HYTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, HYFingerTemplate* pHPalms);
YResult YTemplateAddPalmsCopy(HYTemplate hTemplate, HYFingerTemplate hSrcPalms, HYFingerTemplate* pHPalms);

/* Empty the slot and free the part the container owns; an empty slot is no error. */
YResult YTemplateRemoveFingers(HYTemplate hTemplate);
YResult YTemplateRemoveFaces(HYTemplate hTemplate);
YResult YTemplateRemoveIrises(HYTemplate hTemplate);
YResult YTemplateRemovePalms(HYTemplate hTemplate);
YResult YTemplateClear(HYTemplate hTemplate);

YResult YTemplateClone(HYTemplate hTemplate, HYTemplate* pHClonedTemplate);
/* Saves every present part in place after the header, with the caller's flags, then
 * the header. pBuffer NULL with bufferSize 0 asks for the size only. */
YResult YTemplateSaveToMemory(HYTemplate hTemplate, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                              YSizeType* pSize);
YResult YTemplateGetSize(HYTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize);
/* Disposes and frees the four part read infos; NULL does nothing. */
YResult YTemplateReadInfoDispose(YTemplateReadInfo* pReadInfo);

Y_END_C_DECLS

#endif
