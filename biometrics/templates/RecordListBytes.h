// The saved form shared by the face, iris and finger templates: the 10-byte header
// followed by saved records back to back. Sizing, composing, locating and counting
// work here for every such template; each kind describes its magics, its records'
// size field and the texts of its messages in a RecordListFormat.
#pragma once

#include "biometrics/templates/TemplateHeader.h"
#include "core/YTypes.h"

namespace y::templates {

// The saved count is one byte.
constexpr YInt32 maxRecordCount = 255;

struct RecordListFormat {
    const char* templateMagic; // "YAT"
    const char* recordMagic;   // "YAR"
    YUInt32 (*recordSize)(const YByte* record); // a saved record's own size field
    // A bare record's header check of the record kind's Mem functions.
    YResult (*checkBareRecord)(const YByte* record, YSizeType size);
    TemplateHeaderMessages header;
    ItemFraming framing; // framing.minItemSize: the smallest saved record
    const YWChar* invalidFormat;         // "Invalid YFaceTemplate format identifier"
    const YWChar* invalidMajorVersion;   // "Invalid YFaceTemplate major version"
    const YWChar* notARecord;            // "YFaceTemplate record is not a YFaceRecord"
    const YWChar* tooManyRecords;        // "recordCount is greater than YFACET_MAX_RECORD_COUNT"
    const YWChar* sizeAboveUIntMax;      // "YFaceTemplate size is greater than Y_UINT_MAX"
    const YWChar* composeNotARecord;     // "One of arPRecords elements does not specify a YFaceRecord"
    const YWChar* composeSizeMismatch;   // "... not equal to corresponding YFaceRecord stored size"
    const YWChar* composeTotalMismatch;  // "Actual and calculated sizes of saved YFaceTemplate do not match"
};

// The size of a template holding records of these sizes: 10 plus their sum.
YResult calculateSize(const RecordListFormat& format, YInt32 recordCount, const YSizeType* arRecordSizes,
                      YSizeType* pSize);

// Composes a saved template in pBuffer. A record that already lies at its place in
// pBuffer is not copied; the template object's save relies on this.
YResult composeMem(const RecordListFormat& format, YInt32 recordCount, const void* const* arPRecords,
                   const YSizeType* arRecordSizes, void* pBuffer, YSizeType bufferSize, YSizeType* pSize);

// Validates a saved template (or a bare record, taken as a template of one record) and
// locates its records: their addresses inside pBuffer and their sizes. Every
// out-argument may be NULL; with both arrays NULL the records are not walked.
// Allocates and copies nothing.
YResult locateRecords(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                      YByte* pMajorVersion, YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize,
                      YInt32* pRecordCount, const void** arRecords, YSizeType* arRecordSizes);

// The record count of a saved template (byte 9), or 1 for a bare record.
YResult getRecordCountMem(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                          YInt32* pValue);

// Validates a saved template, then every record in it with checkRecord, in order; the
// first failure is returned.
YResult checkTemplateMem(const RecordListFormat& format, YResult (*checkRecord)(const void*, YSizeType),
                         const void* pBuffer, YSizeType bufferSize);

} // namespace y::templates
