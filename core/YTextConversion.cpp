// Conversions between wide text and UTF-8 or the system code page: the two core
// conversions and the whole-string, duplicating, counted and one-character forms
// built on them.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YStrings.h"
#include "core/YTextInternal.h"
#include "platform/charset.h"

#include <cstring>
#include <cwchar>

namespace y::text {

long long encodeAnsi(const YWChar* src, size_t count, char* dst, size_t capacity)
{
    if (platform::systemCodePageIsUtf8()) return encodeUtf8(src, count, dst, capacity);
    size_t written = 0;
    char bytes[16];
    for (size_t i = 0; i < count; ++i) {
        size_t n = src[i] == 0 ? 1 : platform::localeEncodeChar(src[i], bytes);
        if (src[i] == 0) bytes[0] = 0;
        if (n == 0) { bytes[0] = '?'; n = 1; } // no representation: the default character
        if (dst != nullptr) {
            if (capacity - written < n) return -1;
            std::memcpy(dst + written, bytes, n);
        }
        written += n;
    }
    return static_cast<long long>(written);
}

long long decodeAnsi(const char* src, size_t count, YWChar* dst, size_t capacity)
{
    if (platform::systemCodePageIsUtf8()) return decodeUtf8(src, count, dst, capacity);
    size_t written = 0;
    for (size_t i = 0; i < count;) {
        wchar_t ch;
        i += platform::localeDecodeChar(src + i, count - i, &ch);
        if (dst != nullptr) {
            if (written >= capacity) return -1;
            dst[written] = ch;
        }
        ++written;
    }
    return static_cast<long long>(written);
}

} // namespace y::text

namespace {

constexpr YInt32 maxCoreLength = 0x3FFFFFFF;
constexpr YUInt32 errorInsufficientBuffer = 122; // the system's "buffer too small"

// A core conversion that failed inside the system conversion: recorded as the
// platform error it stands for, with the conversion's call name.
YResult raiseConversionFailure(bool raiseErrors, const char* externalCall)
{
    if (!raiseErrors) return -1;
    return y::raiseWin32(errorInsufficientBuffer, externalCall);
}

YResult refuseNull(bool raiseErrors, const YWChar* name)
{
    return raiseErrors ? y::raiseNull(name) : -1;
}

YResult refuseOutOfRange(bool raiseErrors, const YWChar* name)
{
    return raiseErrors ? y::raiseOutOfRange(name) : -1;
}

template <typename Src, typename Dst, typename Codec>
YResult convertChars(const Src* src, YInt32 srcLength, Dst* dst, YInt32 dstLength, bool raiseErrors,
                     const YWChar* srcName, const YWChar* dstName, const YWChar* srcLengthName,
                     const YWChar* dstLengthName, const char* externalCall, Codec codec)
{
    if (src == nullptr && srcLength != 0) return refuseNull(raiseErrors, srcName);
    if (dst == nullptr && dstLength != 0) return refuseNull(raiseErrors, dstName);
    if (srcLength == 0) return 0;
    if (srcLength != -1 && static_cast<YUInt32>(srcLength) > static_cast<YUInt32>(maxCoreLength))
        return refuseOutOfRange(raiseErrors, srcLengthName);
    if (static_cast<YUInt32>(dstLength) > static_cast<YUInt32>(maxCoreLength))
        return refuseOutOfRange(raiseErrors, dstLengthName);

    size_t count;
    if (srcLength == -1) {
        count = 1;
        while (src[count - 1] != 0) ++count; // up to and including the terminator
    } else {
        count = static_cast<size_t>(srcLength);
    }
    long long produced = codec(src, count, dstLength == 0 ? nullptr : dst, static_cast<size_t>(dstLength));
    if (produced < 0 || produced > maxCoreLength) return raiseConversionFailure(raiseErrors, externalCall);
    return static_cast<YResult>(srcLength == -1 ? produced - 1 : produced);
}

} // namespace

extern "C" {

YResult YWCharsToAChars(YBool useUtf8, const YWChar* arWChars, YInt32 wCharsLength, char* arAChars,
                        YInt32 aCharsLength, YBool raiseErrors)
{
    return convertChars(arWChars, wCharsLength, arAChars, aCharsLength, raiseErrors != 0, L"arWChars",
                        L"arAChars", L"wCharsLength", L"aCharsLength", "WideCharToMultiByte",
                        useUtf8 ? y::text::encodeUtf8 : y::text::encodeAnsi);
}

YResult YACharsToWChars(YBool useUtf8, const char* arAChars, YInt32 aCharsLength, YWChar* arWChars,
                        YInt32 wCharsLength, YBool raiseErrors)
{
    return convertChars(arAChars, aCharsLength, arWChars, wCharsLength, raiseErrors != 0, L"arAChars",
                        L"arWChars", L"aCharsLength", L"wCharsLength", "MultiByteToWideChar",
                        useUtf8 ? y::text::decodeUtf8 : y::text::decodeAnsi);
}

} // extern "C"

namespace {

YInt32 destinationLength(const void* dst)
{
    return dst == nullptr ? 0 : maxCoreLength;
}

YResult wideToNarrow(bool utf8, const YWChar* srcString, char* dstString)
{
    Y_CHECK_NOT_NULL(srcString);
    return YWCharsToAChars(utf8, srcString, -1, dstString, destinationLength(dstString), Y_TRUE);
}

YResult narrowToWide(bool utf8, const char* srcString, YWChar* dstString)
{
    Y_CHECK_NOT_NULL(srcString);
    return YACharsToWChars(utf8, srcString, -1, dstString, destinationLength(dstString), Y_TRUE);
}

// Measures in the target encoding, allocates, converts; frees on every failure.
template <typename Src, typename Dst, typename Convert>
YResult duplicateConverted(const Src* srcString, Dst** pDstString, Convert convert)
{
    Y_CHECK_NOT_NULL(pDstString);
    *pDstString = nullptr;
    if (srcString == nullptr) return 0;
    YResult length = convert(srcString, -1, static_cast<Dst*>(nullptr), 0);
    if (length < 0) return length;
    Dst* copy = nullptr;
    YResult result = YMemAlloc(static_cast<YSizeType>((static_cast<YUInt64>(length) + 1) * sizeof(Dst)),
                               reinterpret_cast<void**>(&copy));
    if (result < 0) return result;
    result = convert(srcString, -1, copy, length + 1);
    if (result < 0) {
        YMemFree(copy);
        return result;
    }
    *pDstString = copy;
    return result;
}

YResult oneCharToWide(bool utf8, const char* arAChars, YInt32 srcValueLength, YWChar* arWChars)
{
    if (srcValueLength == 0) return y::raiseZero(L"srcValueLength");
    Y_CHECK_NOT_NULL(arAChars);
    Y_CHECK_NOT_NULL(arWChars);
    // Exactly one byte is converted; callers pass single-byte characters.
    YResult result = YACharsToWChars(utf8, arAChars, 1, arWChars, 1, Y_TRUE);
    return result < 0 ? result : 1;
}

YResult oneWideToChars(bool utf8, YWChar value, char* arDst)
{
    return YWCharsToAChars(utf8, &value, 1, arDst, arDst == nullptr ? 0 : 16, Y_TRUE);
}

} // namespace

extern "C" {

YResult YStringWToAnsi(const YWChar* srcString, char* dstString) { return wideToNarrow(false, srcString, dstString); }
YResult YStringWToUtf8(const YWChar* srcString, char* dstString) { return wideToNarrow(true, srcString, dstString); }
YResult YStringAnsiToW(const char* srcString, YWChar* dstString) { return narrowToWide(false, srcString, dstString); }
YResult YStringUtf8ToW(const char* srcString, YWChar* dstString) { return narrowToWide(true, srcString, dstString); }

YResult YStringWToAnsiDup(const YWChar* srcString, char** pDstString)
{
    return duplicateConverted(srcString, pDstString, [](const YWChar* s, YInt32 n, char* d, YInt32 m) {
        return YWCharsToAChars(Y_FALSE, s, n, d, m, Y_TRUE);
    });
}

YResult YStringWToUtf8Dup(const YWChar* srcString, char** pDstString)
{
    return duplicateConverted(srcString, pDstString, [](const YWChar* s, YInt32 n, char* d, YInt32 m) {
        return YWCharsToAChars(Y_TRUE, s, n, d, m, Y_TRUE);
    });
}

YResult YStringAnsiToWDup(const char* srcString, YWChar** pDstString)
{
    return duplicateConverted(srcString, pDstString, [](const char* s, YInt32 n, YWChar* d, YInt32 m) {
        return YACharsToWChars(Y_FALSE, s, n, d, m, Y_TRUE);
    });
}

YResult YStringUtf8ToWDup(const char* srcString, YWChar** pDstString)
{
    return duplicateConverted(srcString, pDstString, [](const char* s, YInt32 n, YWChar* d, YInt32 m) {
        return YACharsToWChars(Y_TRUE, s, n, d, m, Y_TRUE);
    });
}

YResult YCharsWToAnsi(const YWChar* arSrc, char* arDst, YInt32 count)
{
    return YWCharsToAChars(Y_FALSE, arSrc, count, arDst, destinationLength(arDst), Y_TRUE);
}

YResult YCharsWToUtf8(const YWChar* arSrc, char* arDst, YInt32 count)
{
    return YWCharsToAChars(Y_TRUE, arSrc, count, arDst, destinationLength(arDst), Y_TRUE);
}

YResult YCharsAnsiToW(const char* arSrc, YWChar* arDst, YInt32 count)
{
    return YACharsToWChars(Y_FALSE, arSrc, count, arDst, destinationLength(arDst), Y_TRUE);
}

YResult YCharsUtf8ToW(const char* arSrc, YWChar* arDst, YInt32 count)
{
    return YACharsToWChars(Y_TRUE, arSrc, count, arDst, destinationLength(arDst), Y_TRUE);
}

YResult YCharWToAnsi(YWChar value, char* arDst) { return oneWideToChars(false, value, arDst); }
YResult YCharWToUtf8(YWChar value, char* arDst) { return oneWideToChars(true, value, arDst); }

YResult YCharAnsiToW(const char* arAChars, YInt32 srcValueLength, YWChar* arWChars)
{
    return oneCharToWide(false, arAChars, srcValueLength, arWChars);
}

YResult YCharUtf8ToW(const char* arAChars, YInt32 srcValueLength, YWChar* arWChars)
{
    return oneCharToWide(true, arAChars, srcValueLength, arWChars);
}

} // extern "C"
