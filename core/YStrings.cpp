// String lengths, copies into caller buffers, duplicates and comparisons.
#include "core/YStrings.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cstring>
#include <cwchar>

namespace {

// Longest texts the copies accept, in units (a larger one would overflow the byte
// count of its copy).
constexpr size_t maxNarrowCopyLength = 0x7FFFFFFE;
// With four-byte units, this length plus the terminator takes 0x1FFFFFFF * 4 = 0x7FFFFFFC bytes,
// which still fits a signed 32-bit count.
constexpr size_t maxWideCopyLength = 0x1FFFFFFE;

// This overload pair lets the templates below serve narrow and wide text with the same code.
size_t lengthOf(const char* text) { return std::strlen(text); }
size_t lengthOf(const YWChar* text) { return std::wcslen(text); }

template <typename Char>
YResult getLength(const Char* string, YInt32* pLength)
{
    Y_CHECK_NOT_NULL(string);
    Y_CHECK_NOT_NULL(pLength);
    size_t length = lengthOf(string);
    // The length is compared as size_t before it is narrowed, since a longer text would otherwise
    // come out as a wrong or negative number.
    if (length > static_cast<size_t>(Y_INT_MAX)) return y::raise(Y_ERROR_OVERFLOW);
    *pLength = static_cast<YInt32>(length);
    return Y_OK;
}

template <typename Char>
YResult copyString(const Char* srcString, Char* dstString, size_t maxLength)
{
    Y_CHECK_NOT_NULL(srcString);
    size_t length = lengthOf(srcString);
    // The result carries either a length or a negative error code, so the limit also keeps a long
    // text from being mistaken for a failure.
    if (length > maxLength) return y::raise(Y_ERROR_OVERFLOW);
    // The extra unit copies the terminator: "abc" moves 4 units and returns 3. The buffer's size
    // is unknown here, so the caller must have provided room for all of them, and the two buffers
    // must not overlap.
    if (dstString != nullptr) std::memcpy(dstString, srcString, (length + 1) * sizeof(Char));
    return static_cast<YResult>(length);
}

template <typename Char>
YResult duplicateString(const Char* srcString, Char** pDstString, size_t maxLength)
{
    Y_CHECK_NOT_NULL(pDstString);
    *pDstString = nullptr;
    // A null source succeeds with a null copy. An empty string also returns 0 but gets an
    // allocated terminator, so only the pointer tells the two apart.
    if (srcString == nullptr) return 0;
    size_t length = lengthOf(srcString);
    if (length > maxLength) return y::raise(Y_ERROR_OVERFLOW);
    Char* copy = nullptr;
    // The output pointer was cleared earlier and is set only after the copy, so a failed
    // allocation leaves the caller with null. On success the caller owns the block.
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>((length + 1) * sizeof(Char)), reinterpret_cast<void**>(&copy)));
    std::memcpy(copy, srcString, (length + 1) * sizeof(Char));
    *pDstString = copy;
    return static_cast<YResult>(length);
}

template <typename Char>
YResult copyChars(const Char* arSrcBuf, Char* arDstBuf, YInt32 count)
{
    // The null test comes before the sign test, so a null source with a negative count is reported
    // as null. A null source with a count of 0 is accepted.
    if (arSrcBuf == nullptr && count != 0) return y::raiseNull(L"arSrcBuf");
    if (count < 0) return y::raiseLessThanZero(L"count");
    // Exactly count units are moved: zeros inside are copied like any other unit and no terminator
    // is added. With a null destination the count is still returned.
    if (arDstBuf != nullptr && count > 0) std::memcpy(arDstBuf, arSrcBuf, static_cast<size_t>(count) * sizeof(Char));
    return count;
}

// Unsigned value of a unit, for ordinal comparison.
YUInt32 unitValue(char c) { return static_cast<unsigned char>(c); }
YUInt32 unitValue(YWChar c) { return static_cast<YUInt32>(c); }

// The default locale folds only the letters A to Z.
YUInt32 foldCase(YUInt32 unit) { return unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit; }

// Narrow units are subtracted as signed bytes, so 'a' (97) against byte 0xE9 (-23) gives 120,
// while the culture comparison, which uses unsigned values, puts 'a' first.
YInt32 ordinalDifference(char a, char b) { return static_cast<signed char>(a) - static_cast<signed char>(b); }
YInt32 ordinalDifference(YWChar a, YWChar b)
{
    // Subtracting in 64 bits keeps the sign that unsigned 32-bit arithmetic would lose; for
    // Unicode code points the difference fits the result.
    return static_cast<YInt32>(static_cast<YInt64>(unitValue(a)) - static_cast<YInt64>(unitValue(b)));
}

// Each loop stops at the first difference or at the end of string1. If string2 ends first, its
// terminator is itself a difference, so neither string is read past its end.
template <typename Char>
YResult compareStrings(const Char* string1, const Char* string2, YInt32 comparisonType, YInt32* pResult)
{
    Y_CHECK_NOT_NULL(string1);
    Y_CHECK_NOT_NULL(string2);
    Y_CHECK_NOT_NULL(pResult);
    size_t i = 0;
    switch (comparisonType) {
    // Orders by unit value and not by a locale's collation, so "Z" (90) sorts before "a" (97) and
    // gives -1.
    case Y_STRING_COMPARISON_CURRENT_CULTURE:
        while (string1[i] != 0 && string1[i] == string2[i]) ++i;
        *pResult = unitValue(string1[i]) < unitValue(string2[i]) ? -1 : unitValue(string1[i]) > unitValue(string2[i]) ? 1 : 0;
        return Y_OK;
    case Y_STRING_COMPARISON_CURRENT_CULTURE_IGNORE_CASE: {
        while (string1[i] != 0 && foldCase(unitValue(string1[i])) == foldCase(unitValue(string2[i]))) ++i;
        // Folded again because the loop leaves only the index: "Ab" against "aC" stops at 1 and
        // compares 98 with 99, giving -1.
        YUInt32 a = foldCase(unitValue(string1[i])), b = foldCase(unitValue(string2[i]));
        *pResult = a < b ? -1 : a > b ? 1 : 0;
        return Y_OK;
    }
    // Gives the distance and not just its sign: "ab" against "abc" stops at index 2 and yields 0 -
    // 99 = -99, so callers should test the sign.
    case Y_STRING_COMPARISON_ORDINAL:
        while (string1[i] != 0 && string1[i] == string2[i]) ++i;
        *pResult = ordinalDifference(string1[i], string2[i]);
        return Y_OK;
    // These defined types are reported as not implemented, whereas an unknown number is an invalid
    // argument. In both cases pResult is left unwritten.
    case Y_STRING_COMPARISON_INVARIANT_CULTURE:
    case Y_STRING_COMPARISON_INVARIANT_CULTURE_IGNORE_CASE:
    case Y_STRING_COMPARISON_ORDINAL_IGNORE_CASE:
        return y::raise(Y_ERROR_NOT_IMPLEMENTED, L"String comparison with specified comparisonType is not implemented");
    default:
        return y::raiseInvalid(L"comparisonType");
    }
}

} // namespace

extern "C" {

YResult YStringGetLengthA(const char* string, YInt32* pLength) { return getLength(string, pLength); }
YResult YStringGetLengthW(const YWChar* string, YInt32* pLength) { return getLength(string, pLength); }

YResult YStringCopyA(const char* srcString, char* dstString)
{
    return copyString(srcString, dstString, maxNarrowCopyLength);
}

YResult YStringCopyW(const YWChar* srcString, YWChar* dstString)
{
    return copyString(srcString, dstString, maxWideCopyLength);
}

YResult YStringDuplicateA(const char* srcString, char** pDstString)
{
    return duplicateString(srcString, pDstString, maxNarrowCopyLength);
}

YResult YStringDuplicateW(const YWChar* srcString, YWChar** pDstString)
{
    return duplicateString(srcString, pDstString, maxWideCopyLength);
}

YResult YCharsCopyA(const char* arSrcBuf, char* arDstBuf, YInt32 count) { return copyChars(arSrcBuf, arDstBuf, count); }
YResult YCharsCopyW(const YWChar* arSrcBuf, YWChar* arDstBuf, YInt32 count) { return copyChars(arSrcBuf, arDstBuf, count); }

YResult YCharCopyA(char value, YInt32 srcValueLength, char* pDstValue)
{
    // Only a length of 0 is refused. A null destination is allowed and still returns 1, the number
    // of units needed, and no terminator is written.
    if (srcValueLength == 0) return y::raiseZero(L"srcValueLength");
    if (pDstValue != nullptr) *pDstValue = value;
    return 1;
}

YResult YCharCopyW(YWChar value, YWChar* pDstValue)
{
    // Unlike the narrow version, this one requires a destination, and it returns 0 on success
    // instead of a unit count.
    Y_CHECK_NOT_NULL(pDstValue);
    *pDstValue = value;
    return 0;
}

YResult YStringCompareA(const char* string1, const char* string2, YInt32 comparisonType, YInt32* pResult)
{
    return compareStrings(string1, string2, comparisonType, pResult);
}

YResult YStringCompareW(const YWChar* string1, const YWChar* string2, YInt32 comparisonType, YInt32* pResult)
{
    return compareStrings(string1, string2, comparisonType, pResult);
}

} // extern "C"
