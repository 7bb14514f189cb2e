/* The iris template: an ordered list of at most 255 iris records.
 *
 * Saved form: the shared 10-byte template header with magic "YIT" (version 0x10,
 * header size 10, count = number of records) followed by the saved iris records back
 * to back, each as long as its own 16-bit size field (bytes 4-5) says; the records
 * plus the header add up to the stored size exactly. A bare iris record is accepted
 * wherever a saved iris template is read, as a template of one record. */
#ifndef VIGILUX_TEMPLATES_YIRISTEMPLATE_H
#define VIGILUX_TEMPLATES_YIRISTEMPLATE_H

#include "biometrics/templates/YIrisRecord.h"

#define YIRIST_MAX_RECORD_COUNT 255

/* The template instance. Records holds YIrisRecord handles owned by the template. */
typedef struct YIrisTemplate_ {
    YObject base;
    YList Records;
} YIrisTemplate;

typedef HYObject HYIrisTemplate;

Y_BEGIN_C_DECLS

/* Over saved bytes; none allocates. */
YResult YIrisTemplateCalculateSize(YInt32 recordCount, const YSizeType* arRecordSizes, YSizeType* pSize);
/* Composes a saved template; a record already at its place in pBuffer is not copied,
 * others must not overlap pBuffer. Leaves the error record as it is on success. */
YResult YIrisTemplateSaveMem(YInt32 recordCount, const void* const* arPRecords, const YSizeType* arRecordSizes,
                             void* pBuffer, YSizeType bufferSize, YSizeType* pSize);
/* Validates a saved template and hands out each record's address inside pBuffer and
 * its size. Every out-argument may be NULL; with both arrays NULL the records are not
 * walked (ask for the count, then pass arrays of that many entries, at most 255).
 * Leaves the error record as it is on success. */
YResult YIrisTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YByte* pMajorVersion,
                                   YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize, YInt32* pRecordCount,
                                   const void** arRecords, YSizeType* arRecordSizes);
YResult YIrisTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
YResult YIrisTemplateCheck(const void* pBuffer, YSizeType bufferSize);

/* Objects. */
HYType YIrisTemplateTypeDescriptor(void);
YResult YIrisTemplateCreate(HYIrisTemplate* pHTemplate);
YResult YIrisTemplateCreateEx(YTemplateFlags flags, HYIrisTemplate* pHTemplate);
YResult YIrisTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YIrisTemplateReadInfo* pReadInfo, HYIrisTemplate* pHTemplate);
YResult YIrisTemplateGetRecordCount(HYIrisTemplate hTemplate, YInt32* pValue);
YResult YIrisTemplateGetRecord(HYIrisTemplate hTemplate, YInt32 index, HYIrisRecord* pValue);
YResult YIrisTemplateGetRecordCapacity(HYIrisTemplate hTemplate, YInt32* pValue);
YResult YIrisTemplateSetRecordCapacity(HYIrisTemplate hTemplate, YInt32 value);
YResult YIrisTemplateAddRecord(HYIrisTemplate hTemplate, YInt16 width, YInt16 height, YTemplateFlags flags,
                               HYIrisRecord* pHRecord);
YResult YIrisTemplateAddRecordFromMemory(HYIrisTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                         YTemplateFlags flags, HYIrisRecord* pHRecord);
YResult YIrisTemplateAddRecordCopy(HYIrisTemplate hTemplate, HYIrisRecord hSrcRecord, HYIrisRecord* pHRecord);
YResult YIrisTemplateRemoveRecordAt(HYIrisTemplate hTemplate, YInt32 index);
YResult YIrisTemplateClearRecords(HYIrisTemplate hTemplate);
YResult YIrisTemplateClone(HYIrisTemplate hTemplate, HYIrisTemplate* pHClonedTemplate);
/* pBuffer NULL with bufferSize 0 asks for the size only. ytfFirstRecordOnly saves the
 * first record. */
YResult YIrisTemplateSaveToMemory(HYIrisTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YSizeType* pSize);
YResult YIrisTemplateGetSize(HYIrisTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize);
YResult YIrisTemplateReadInfoDispose(YIrisTemplateReadInfo* pReadInfo);

Y_END_C_DECLS

#endif
