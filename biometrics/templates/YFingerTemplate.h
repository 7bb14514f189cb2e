/* The finger template: an ordered list of at most 255 finger records; with its palm
 * flag set, the same type is a palm template holding palm records.
 *
 * Saved form: the shared 10-byte template header with magic "YFT" (finger) or "YPT"
 * (palm) (version 0x10, header size 10, count = number of records) followed by the
 * saved records ("YFR", versions 2 and 3) back to back; the records plus the header
 * add up to the stored size exactly. A record's size and kind come from its own
 * header:
 *
 *   record major version   size field             palm record when
 *   3 and later            uint32 at bytes 4-7    byte 10 (impression type) above 9
 *   below 3                uint16 at bytes 4-5    never
 *
 * Every record of a finger template is a finger record and every record of a palm
 * template a palm record. A bare "YFR" record is accepted wherever a saved finger
 * template is read, as a template of one record of its own kind (a bare record too
 * short to hold byte 10 is a finger record; its own reader judges it). Version-1
 * records, which have no magic, cannot be part of a saved template. */
#ifndef VIGILUX_TEMPLATES_YFINGERTEMPLATE_H
#define VIGILUX_TEMPLATES_YFINGERTEMPLATE_H

#include "biometrics/templates/YFingerRecord.h"

#define YFINGERT_MAX_RECORD_COUNT 255

/* The template instance. isPalm is set at creation and never changes; Records holds
 * YFingerRecord handles of the template's kind, owned by the template. */
typedef struct YFingerTemplate_ {
    YObject base;
    YInt32 isPalm;
    YList Records;
} YFingerTemplate;

typedef HYObject HYFingerTemplate;

Y_BEGIN_C_DECLS

/* Over saved bytes; none allocates. */
/* 10 plus the record sizes, each at least 19; isPalm does not change the size. */
YResult YFingerTemplateCalculateSize(YBool isPalm, YInt32 recordCount, const YSizeType* arRecordSizes,
                                     YSizeType* pSize);
/* Composes a saved finger ("YFT", isPalm 0) or palm ("YPT") template of records of
 * that kind; a record already at its place in pBuffer is not copied, others must not
 * overlap pBuffer. Leaves the error record as it is on success. */
YResult YFingerTemplateSaveMem(YBool isPalm, YInt32 recordCount, const void* const* arPRecords,
                               const YSizeType* arRecordSizes, void* pBuffer, YSizeType bufferSize, YSizeType* pSize);
/* Validates a saved finger or palm template (or a bare record), reports whether it is
 * a palm template and hands out each record's address inside pBuffer and its size.
 * Every out-argument may be NULL; with both arrays NULL the records are not walked
 * (ask for the count, then pass arrays of that many entries, at most 255). Leaves the
 * error record as it is on success. */
YResult YFingerTemplateGetRecordsMem(const void* pBuffer, YSizeType bufferSize, YInt32* pIsPalm,
                                     YByte* pMajorVersion, YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize,
                                     YInt32* pRecordCount, const void** arRecords, YSizeType* arRecordSizes);
/* 1 for a saved "YPT" template, or a bare record whose impression type (as
 * YFingerRecordGetImpressionTypeMem reads it, in every record version) is above 9;
 * else 0. */
YResult YFingerTemplateIsPalmMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
/* Byte 9 of a saved template; 1 for a bare record, whose header is checked as by
 * YFingerRecordGetImpressionTypeMem. */
YResult YFingerTemplateGetRecordCountMem(const void* pBuffer, YSizeType bufferSize, YInt32* pValue);
/* Locates the records and checks each with YFingerRecordCheck. */
YResult YFingerTemplateCheck(const void* pBuffer, YSizeType bufferSize);

/* Objects. */
HYType YFingerTemplateTypeDescriptor(void);
/* An empty finger template. */
YResult YFingerTemplateCreate(HYFingerTemplate* pHTemplate);
/* An empty finger or palm template; flags are not used. */
YResult YFingerTemplateCreateEx(YBool isPalm, YTemplateFlags flags, HYFingerTemplate* pHTemplate);
/* Builds a template from a saved finger or palm template or a bare record; its kind
 * comes from the saved bytes. Each record is read with YFingerRecordCreateFromMemory
 * and the caller's flags; ytfFirstRecordOnly keeps the first (all are validated). */
YResult YFingerTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                        YFingerTemplateReadInfo* pReadInfo, HYFingerTemplate* pHTemplate);
YResult YFingerTemplateIsPalm(HYFingerTemplate hTemplate, YInt32* pValue);
YResult YFingerTemplateGetRecordCount(HYFingerTemplate hTemplate, YInt32* pValue);
YResult YFingerTemplateGetRecord(HYFingerTemplate hTemplate, YInt32 index, HYFingerRecord* pValue);
YResult YFingerTemplateGetRecordCapacity(HYFingerTemplate hTemplate, YInt32* pValue);
YResult YFingerTemplateSetRecordCapacity(HYFingerTemplate hTemplate, YInt32 value);
/* The add functions refuse a record of the other kind than the template's (-10) and a
 * 256th record (-7); a refused record is freed and no handle is handed out. */
/* A new empty record of the template's kind (YFingerRecordCreateEx). */
YResult YFingerTemplateAddRecord(HYFingerTemplate hTemplate, YUInt16 width, YUInt16 height, YUInt16 horzResolution,
                                 YUInt16 vertResolution, YTemplateFlags flags, HYFingerRecord* pHRecord);
YResult YFingerTemplateAddRecordFromMemory(HYFingerTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                           YTemplateFlags flags, HYFingerRecord* pHRecord);
YResult YFingerTemplateAddRecordCopy(HYFingerTemplate hTemplate, HYFingerRecord hSrcRecord,
                                     HYFingerRecord* pHRecord);
YResult YFingerTemplateRemoveRecordAt(HYFingerTemplate hTemplate, YInt32 index);
YResult YFingerTemplateClearRecords(HYFingerTemplate hTemplate);
/* A template of the same kind with clones of every record, in order. */
YResult YFingerTemplateClone(HYFingerTemplate hTemplate, HYFingerTemplate* pHClonedTemplate);
/* pBuffer NULL with bufferSize 0 asks for the size only. ytfFirstRecordOnly saves the
 * first record; the flags also choose each record's saved version. */
YResult YFingerTemplateSaveToMemory(HYFingerTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, YSizeType* pSize);
YResult YFingerTemplateGetSize(HYFingerTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize);
YResult YFingerTemplateReadInfoDispose(YFingerTemplateReadInfo* pReadInfo);

Y_END_C_DECLS

#endif
