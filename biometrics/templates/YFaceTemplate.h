/* The face template: an ordered list of at most 255 face records.
 *
 * Saved form: the shared 10-byte template header with magic "YAT" (version 0x10,
 * header size 10, count = number of records) followed by the saved face records back
 * to back; the records plus the header add up to the stored size exactly. A bare face
 * record is accepted wherever a saved face template is read, as a template of one
 * record. */
#ifndef VIGILUX_TEMPLATES_YFACETEMPLATE_H
#define VIGILUX_TEMPLATES_YFACETEMPLATE_H

#include "biometrics/templates/YFaceRecord.h"

#define YFACET_MAX_RECORD_COUNT 255

/* The template instance. Records holds YFaceRecord handles owned by the template. */
typedef struct YFaceTemplate_ {
    YObject base;
    YList Records;
} YFaceTemplate;

typedef HYObject HYFaceTemplate;

Y_BEGIN_C_DECLS

/* Over saved bytes; none allocates. */
YResult YFaceTemplateCalculateSize(YInt32 recordCount, const YSizeType* arRecordSizes, YSizeType* pSize);
/* Composes a saved template; a record already at its place in pBuffer is not copied,
 * others must not overlap pBuffer. Leaves the error record as it is on success. */
YResult YFaceTemplateSaveMem(YInt32 recordCount, const void* const* arPRecords, const YSizeType* arRecordSizes,
                             void* pBuffer, YSizeType bufferSize, YSizeType* pSize);
/* Validates a saved template and hands out each record's address inside pBuffer and
 * its size. Every out-argument may be NULL; with both arrays NULL the records are not
 * walked (ask for the count, then pass arrays of that many entries, at most 255).
 * Leaves the error record as it is on success. */
YResult YFaceTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion,
                                   YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize, YInt32* pRecordCount,
                                   const void** arRecords, YSizeType* arRecordSizes);
YResult YFaceTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
YResult YFaceTemplateCheck(const void* pBuffer, YSizeType bufferSize);

/* Objects. */
HYType YFaceTemplateTypeDescriptor(void);
YResult YFaceTemplateCreate(HYFaceTemplate* pHTemplate);
YResult YFaceTemplateCreateEx(YTemplateFlags flags, HYFaceTemplate* pHTemplate);
YResult YFaceTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YFaceTemplateReadInfo* pReadInfo, HYFaceTemplate* pHTemplate);
YResult YFaceTemplateGetRecordCount(HYFaceTemplate hTemplate, YInt32* pValue);
YResult YFaceTemplateGetRecord(HYFaceTemplate hTemplate, YInt32 index, HYFaceRecord* pValue);
YResult YFaceTemplateGetRecordCapacity(HYFaceTemplate hTemplate, YInt32* pValue);
YResult YFaceTemplateSetRecordCapacity(HYFaceTemplate hTemplate, YInt32 value);
YResult YFaceTemplateAddRecord(HYFaceTemplate hTemplate, YTemplateFlags flags, HYFaceRecord* pHRecord);
YResult YFaceTemplateAddRecordFromMemory(HYFaceTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                         YTemplateFlags flags, HYFaceRecord* pHRecord);
YResult YFaceTemplateAddRecordCopy(HYFaceTemplate hTemplate, HYFaceRecord hSrcRecord, HYFaceRecord* pHRecord);
YResult YFaceTemplateRemoveRecordAt(HYFaceTemplate hTemplate, YInt32 index);
YResult YFaceTemplateClearRecords(HYFaceTemplate hTemplate);
YResult YFaceTemplateClone(HYFaceTemplate hTemplate, HYFaceTemplate* pHClonedTemplate);
/* pBuffer NULL with bufferSize 0 asks for the size only. ytfFirstRecordOnly saves the
 * first record; the flags reach every record's save. */
YResult YFaceTemplateSaveToMemory(HYFaceTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YSizeType* pSize);
YResult YFaceTemplateGetSize(HYFaceTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize);
YResult YFaceTemplateReadInfoDispose(YFaceTemplateReadInfo* pReadInfo);

Y_END_C_DECLS

#endif
