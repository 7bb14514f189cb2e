/* String helpers: lengths, copies into caller buffers, comparisons, duplicates and
 * conversions between wide text and UTF-8 or the system code page.
 *
 * Text-out rule: a function that returns text into a caller's buffer returns the
 * text's length in units without the terminator; with a NULL buffer it only returns
 * that length, otherwise it writes the text and its terminator into the buffer,
 * which the caller sized to the length plus one. */
#ifndef VIGILUX_CORE_YSTRINGS_H
#define VIGILUX_CORE_YSTRINGS_H

#include "core/YTypes.h"

/* Destination size to pass to the core conversions when the caller's buffer size is
 * not known (the buffer was sized by a measuring call). */
#define Y_CHARS_UNKNOWN_LENGTH 0x3FFFFFFF

/* String comparison types. */
#define Y_STRING_COMPARISON_CURRENT_CULTURE 0
#define Y_STRING_COMPARISON_CURRENT_CULTURE_IGNORE_CASE 1
#define Y_STRING_COMPARISON_INVARIANT_CULTURE 2
#define Y_STRING_COMPARISON_INVARIANT_CULTURE_IGNORE_CASE 3
#define Y_STRING_COMPARISON_ORDINAL 4
#define Y_STRING_COMPARISON_ORDINAL_IGNORE_CASE 5

Y_BEGIN_C_DECLS

YResult YStringGetLengthA(const char* string, YInt32* pLength);
YResult YStringGetLengthW(const YWChar* string, YInt32* pLength);
YResult YStringCopyA(const char* srcString, char* dstString);
YResult YStringCopyW(const YWChar* srcString, YWChar* dstString);
YResult YStringDuplicateA(const char* srcString, char** pDstString);
YResult YStringDuplicateW(const YWChar* srcString, YWChar** pDstString);
YResult YCharsCopyA(const char* arSrcBuf, char* arDstBuf, YInt32 count);
YResult YCharsCopyW(const YWChar* arSrcBuf, YWChar* arDstBuf, YInt32 count);
YResult YCharCopyA(char value, YInt32 srcValueLength, char* pDstValue);
YResult YCharCopyW(YWChar value, YWChar* pDstValue);

YResult YStringCompareA(const char* string1, const char* string2, YInt32 comparisonType, YInt32* pResult);
YResult YStringCompareW(const YWChar* string1, const YWChar* string2, YInt32 comparisonType, YInt32* pResult);

/* Whole terminated strings. */
YResult YStringWToAnsi(const YWChar* srcString, char* dstString);
YResult YStringAnsiToW(const char* srcString, YWChar* dstString);
YResult YStringWToUtf8(const YWChar* srcString, char* dstString);
YResult YStringUtf8ToW(const char* srcString, YWChar* dstString);

/* Duplicating conversions; the copy is freed with YMemFree. */
YResult YStringWToAnsiDup(const YWChar* srcString, char** pDstString);
YResult YStringAnsiToWDup(const char* srcString, YWChar** pDstString);
YResult YStringWToUtf8Dup(const YWChar* srcString, char** pDstString);
YResult YStringUtf8ToWDup(const char* srcString, YWChar** pDstString);

/* Counted character arrays; count -1 converts up to and including the terminator. */
YResult YCharsWToAnsi(const YWChar* arSrc, char* arDst, YInt32 count);
YResult YCharsAnsiToW(const char* arSrc, YWChar* arDst, YInt32 count);
YResult YCharsWToUtf8(const YWChar* arSrc, char* arDst, YInt32 count);
YResult YCharsUtf8ToW(const char* arSrc, YWChar* arDst, YInt32 count);

/* One character. */
YResult YCharWToAnsi(YWChar value, char* arDst);
YResult YCharWToUtf8(YWChar value, char* arDst);
YResult YCharAnsiToW(const char* arAChars, YInt32 srcValueLength, YWChar* arWChars);
YResult YCharUtf8ToW(const char* arAChars, YInt32 srcValueLength, YWChar* arWChars);

/* Core conversions. Without raiseErrors a failure returns -1 and records nothing. */
YResult YWCharsToAChars(YBool useUtf8, const YWChar* arWChars, YInt32 wCharsLength, char* arAChars,
                        YInt32 aCharsLength, YBool raiseErrors);
YResult YACharsToWChars(YBool useUtf8, const char* arAChars, YInt32 aCharsLength, YWChar* arWChars,
                        YInt32 wCharsLength, YBool raiseErrors);

Y_END_C_DECLS

#endif
