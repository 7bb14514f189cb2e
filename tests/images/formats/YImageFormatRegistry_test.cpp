/*
 * Compares the built-in image formats with a table of what each should report. Formats are reached
 * by index or by a getter of their own, and both ways must lead to the same object. Texts are
 * fetched in a wide and a narrow form, with a first call for the length and a second for the
 * characters. The other tests cover the lifetime of the format objects and the errors for bad
 * indexes, handles and outputs.
 */
#include "images/formats/YImageFormat.h"

#include "support/error_assertions.h"

#include <string>
#include <vector>

namespace {

// One row of the table below: the texts, the capabilities and the getter that must return the same
// handle as the row's index.
struct Expected {
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* filter;
    YBool canRead;
    YBool canWrite;
    YResult (*getter)(HYImageFormat*);
};

// The position in the array is the index given to YImageFormatGetFormat, so the rows must keep the
// order of the formats.
const Expected registry[] = {
    {L"BMP", L"bmp", L"*.bmp;*.dib", 1, 1, YImageFormatGetBmp},
    {L"TIFF", L"tif", L"*.tif;*.tiff", 1, 0, YImageFormatGetTiff},
    {L"JPEG", L"jpg", L"*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.jpb;*.jpl", 1, 1, YImageFormatGetJpeg},
    {L"PNG", L"png", L"*.png", 1, 1, YImageFormatGetPng},
    {L"WSQ", L"wsq", L"*.wsq", 1, 1, YImageFormatGetWsq},
    {L"NIST IHead", L"pct", L"*.pct", 1, 1, YImageFormatGetIHead},
    {L"JPEG 2000", L"jp2", L"*.jp2", 1, 1, YImageFormatGetJpeg2000},
};

// With a null buffer the call returns the length without the terminator, hence the one extra
// element. The fill of '#' makes sure that the terminator comes from the call and not from a
// zeroed buffer. The second call must return the same length.
std::wstring wideText(YResult (*get)(HYImageFormat, YWChar*), HYImageFormat format)
{
    const YResult length = get(format, nullptr);
    std::vector<YWChar> buffer(static_cast<size_t>(length) + 1, L'#');
    EXPECT_EQ(get(format, buffer.data()), length);
    return std::wstring(buffer.data());
}

// The same two calls as in wideText, for the narrow functions.
std::string narrowText(YResult (*get)(HYImageFormat, char*), HYImageFormat format)
{
    const YResult length = get(format, nullptr);
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '#');
    EXPECT_EQ(get(format, buffer.data()), length);
    return std::string(buffer.data());
}

// Drops the upper part of each character, which is harmless for the ASCII texts of the table.
std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

TEST(YImageFormatRegistry, SevenFormatsInOrderWithTheirTextsAndCapabilities)
{
    YInt32 count = 0;
    ASSERT_EQ(YImageFormatGetFormatCount(&count), 0);
    // Ends the test on a wrong count, because the loop uses it to index the table of seven rows.
    ASSERT_EQ(count, 7);
    for (YInt32 i = 0; i < count; ++i) {
        const Expected& e = registry[i];
        SCOPED_TRACE(e.name);
        HYImageFormat format = nullptr, named = nullptr;
        ASSERT_EQ(YImageFormatGetFormat(i, &format), 0);
        ASSERT_EQ(e.getter(&named), 0);
        // Equal handles, not just equal contents: there is one object per format.
        EXPECT_EQ(format, named);
        EXPECT_EQ(wideText(YImageFormatGetNameW, format), e.name);
        EXPECT_EQ(wideText(YImageFormatGetDefaultFileExtensionW, format), e.extension);
        EXPECT_EQ(wideText(YImageFormatGetFileFilterW, format), e.filter);
        EXPECT_EQ(narrowText(YImageFormatGetNameA, format), narrow(e.name));
        EXPECT_EQ(narrowText(YImageFormatGetDefaultFileExtensionA, format), narrow(e.extension));
        EXPECT_EQ(narrowText(YImageFormatGetFileFilterA, format), narrow(e.filter));
        // Neither true nor false, so an output that the call did not write cannot pass as a
        // correct answer.
        YBool canRead = -1, canWrite = -1, canWriteMultiple = -1;
        EXPECT_EQ(YImageFormatCanRead(format, &canRead), 0);
        EXPECT_EQ(YImageFormatCanWrite(format, &canWrite), 0);
        EXPECT_EQ(YImageFormatCanWriteMultiple(format, &canWriteMultiple), 0);
        EXPECT_EQ(canRead, e.canRead);
        EXPECT_EQ(canWrite, e.canWrite);
        EXPECT_EQ(canWriteMultiple, 0);
    }
    HYImageFormat bmp = nullptr, ihead = nullptr;
    ASSERT_EQ(YImageFormatGetBmp(&bmp), 0);
    ASSERT_EQ(YImageFormatGetIHead(&ihead), 0);
    EXPECT_EQ(YImageFormatGetNameW(bmp, nullptr), 3);
    // "NIST IHead" has 10 characters with its space; the terminator is not counted.
    EXPECT_EQ(YImageFormatGetNameW(ihead, nullptr), 10);
}

TEST(YImageFormatRegistry, FormatObjectsAreStaticAndOwnThemselves)
{
    HYImageFormat png = nullptr;
    ASSERT_EQ(YImageFormatGetPng(&png), 0);
    EXPECT_STREQ(YImageFormatTypeDescriptor()->name, L"YImageFormat");
    EXPECT_EQ(YImageFormatTypeDescriptor()->getBaseType(), YObjectTypeDescriptor());
    EXPECT_TRUE(YTypeIsInstance(YImageFormatTypeDescriptor(), png));
    HYObject owner = nullptr;
    ASSERT_EQ(YObjectGetOwner(png, &owner), 0);
    // An object that is its own owner is not the caller's to release, which is why the free below
    // has no effect.
    EXPECT_EQ(owner, png);
    YObjectFree(png); // ignored
    // The handle still works after the free.
    EXPECT_EQ(YImageFormatGetNameW(png, nullptr), 3);
}

TEST(YImageFormatRegistry, ArgumentErrors)
{
    HYImageFormat format = nullptr;
    YInt32 count = 0;
    YBool value = 0;
    // Valid indexes run from 0 to 6, so 7 is the first one past the end.
    EXPECT_Y_ERROR(YImageFormatGetFormat(7, &format), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Argument is out of range");
    EXPECT_Y_ERROR(YImageFormatGetFormat(-1, &format), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Argument is out of range");
    // The index is checked before the output pointer.
    EXPECT_EQ(YImageFormatGetFormat(7, nullptr), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // With a valid index the check gets as far as the null output.
    EXPECT_Y_ERROR(YImageFormatGetFormat(6, nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_Y_ERROR(YImageFormatGetFormatCount(nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_Y_ERROR(YImageFormatGetJpeg2000(nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");

    EXPECT_Y_ERROR(YImageFormatGetNameW(nullptr, nullptr), Y_ERROR_ARGUMENT_NULL, L"hImageFormat is NULL",
                   L"hImageFormat");
    // A stream is a real object of the wrong type, which is told apart from a null handle by its
    // error.
    HYStream notAFormat = nullptr;
    ASSERT_EQ(YStreamGetNull(&notAFormat), 0);
    EXPECT_Y_ERROR(YImageFormatCanRead(notAFormat, &value), Y_ERROR_ARGUMENT,
                   L"hImageFormat type is not the one that is expected", L"hImageFormat");
    ASSERT_EQ(YImageFormatGetPng(&format), 0);
    EXPECT_Y_ERROR(YImageFormatCanWrite(format, nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue");
    EXPECT_EQ(YImageFormatGetFormatCount(&count), 0);
    // The failing calls above left an error behind; the successful call just before this line must
    // have removed it.
    EXPECT_EQ(YErrorGetLast(), nullptr); // cleared on entry
}

} // namespace
