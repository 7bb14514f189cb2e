// The saved form shared by the face, iris and finger templates: the 10-byte header
// followed by saved records back to back. Sizing, composing, locating and counting
// work here for every such template; each kind describes its magics, its records'
// size field and the texts of its messages in a RecordListFormat.
//
// The finger template has two kinds, finger ("YFT") and palm ("YPT"), whose records
// must be of the template's kind; the functions below take or report that kind as
// "palm", which is always false for a format without a palm magic.
#pragma once

#include "biometrics/templates/TemplateHeader.h"
#include "core/YTypes.h"

namespace y::templates {

// The saved count is one byte.
constexpr YInt32 maxRecordCount = 255;

struct RecordListFormat {
    const char* templateMagic;     // "YAT"
    const char* palmTemplateMagic; // "YPT" for the finger template; NULL: no palm kind
    const char* recordMagic;       // "YAR"
    YUInt32 (*recordSize)(const YByte* record); // a saved record's own size field
    // Whether a saved record of which size bytes are at hand is a palm record; NULL
    // when the format has no palm kind.
    bool (*isPalmRecord)(const YByte* record, YSizeType size);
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
    // With a palm kind: a record of the other kind, when located and when composed.
    const YWChar* otherKindRecord;        // "Palm YFingerTemplate contains finger YFingerRecord or vice versa"
    const YWChar* composeOtherKindRecord; // "One of arPRecords elements specifies finger YFingerRecord in ..."
};

// The magic a template of this kind is saved with.
inline const char* templateMagicOf(const RecordListFormat& format, bool palm)
{
    return palm ? format.palmTemplateMagic : format.templateMagic;
}

// The size of a template holding records of these sizes: 10 plus their sum.
YResult calculateSize(const RecordListFormat& format, YInt32 recordCount, const YSizeType* arRecordSizes,
                      YSizeType* pSize);

// Composes a saved template of the kind in pBuffer. A record that already lies at its
// place in pBuffer is not copied; the template object's save relies on this.
YResult composeMem(const RecordListFormat& format, bool palm, YInt32 recordCount, const void* const* arPRecords,
                   const YSizeType* arRecordSizes, void* pBuffer, YSizeType bufferSize, YSizeType* pSize);

// Validates a saved template (or a bare record, taken as a template of one record) and
// locates its records: their addresses inside pBuffer and their sizes. pIsPalm
// receives the template's kind (a bare record's own). Every out-argument may be NULL;
// with both arrays NULL the records are not walked. Allocates and copies nothing.
YResult locateRecords(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize, YInt32* pIsPalm,
                      YByte* pMajorVersion, YByte* pMinorVersion, YUInt32* pSize, YByte* pHeaderSize,
                      YInt32* pRecordCount, const void** arRecords, YSizeType* arRecordSizes);

// What the kind and count getters tell of saved bytes before reading their field: a
// bare record (whose header the caller checks) or a template of major version 1,
// plain or palm. pBuffer NULL -11; fewer than 3 bytes, or no version byte, -15;
// another magic or major version -13.
enum class SavedListKind { bareRecord, plainTemplate, palmTemplate };
YResult classifySavedList(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                          SavedListKind* pKind);

// The record count of a saved template (byte 9), or 1 for a bare record.
YResult getRecordCountMem(const RecordListFormat& format, const void* pBuffer, YSizeType bufferSize,
                          YInt32* pValue);

// Validates a saved template, then every record in it with checkRecord, in order; the
// first failure is returned.
YResult checkTemplateMem(const RecordListFormat& format, YResult (*checkRecord)(const void*, YSizeType),
                         const void* pBuffer, YSizeType bufferSize);

} // namespace y::templates
