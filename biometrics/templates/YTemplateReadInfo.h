/* Read-info records: caller-owned records that the readers of saved templates and
 * records fill with what they found. Arrays and records that a reader hangs on a read
 * info are allocated zero-filled with YMemAlloc's allocator and belong to it; the
 * caller releases them with the type's dispose function. These records hold pointers
 * and are never written to files. */
#ifndef VIGILUX_TEMPLATES_YTEMPLATEREADINFO_H
#define VIGILUX_TEMPLATES_YTEMPLATEREADINFO_H

#include "core/YTypes.h"

/* What a record reader found: the record's version, stored size and header size. */
typedef struct YFaceRecordReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
} YFaceRecordReadInfo;

typedef struct YIrisRecordReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
} YIrisRecordReadInfo;

typedef struct YFingerRecordReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YUInt16 headerSize;
} YFingerRecordReadInfo;

/* What a template reader found. majorVersion is 0 (and minorVersion, size and
 * headerSize are 0) when the buffer held a bare record; records holds recordCount
 * record read infos, one per record actually read, in order. */
typedef struct YFaceTemplateReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
    YInt32 recordCount;
    YFaceRecordReadInfo* records;
} YFaceTemplateReadInfo;

typedef struct YIrisTemplateReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
    YInt32 recordCount;
    YIrisRecordReadInfo* records;
} YIrisTemplateReadInfo;

typedef struct YFingerTemplateReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
    YInt32 recordCount;
    YFingerRecordReadInfo* records;
} YFingerTemplateReadInfo;

/* What the container reader found: majorVersion 0 (and the next three 0) when the
 * buffer held a bare template or record; one template read info per part present,
 * NULL for an absent part. */
typedef struct YTemplateReadInfo_ {
    YByte majorVersion;
    YByte minorVersion;
    YUInt32 size;
    YByte headerSize;
    YFingerTemplateReadInfo* fingers;
    YFaceTemplateReadInfo* faces;
    YIrisTemplateReadInfo* irises;
    YFingerTemplateReadInfo* palms;
} YTemplateReadInfo;

#endif
