// The seven format objects and the functions that list them, name them and tell what
// they can do.
#include "core/YCheck.h"
#include "core/YObjectInternal.h"
#include "core/YStrings.h"
#include "images/formats/YImageFormatInternal.h"

// Format objects are static and never freed: no free routine.
Y_DEFINE_TYPE(YImageFormat, YObjectTypeDescriptor, Y_FALSE, YImageFormat, nullptr, 0, nullptr, nullptr)

namespace y::images {

namespace {

// Registry order; each object is its own owner so that YObjectFree leaves it alone.
constinit const YImageFormat formats[registryFormatCount] = {
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[0].base)}, L"BMP", L"bmp", L"*.bmp;*.dib", nullptr,
     nullptr, bmpRead, bmpCheckCanWrite, bmpWrite, nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[1].base)}, L"TIFF", L"tif", L"*.tif;*.tiff",
     tiffOpenFile, tiffCloseFile, tiffRead, nullptr, nullptr, nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[2].base)}, L"JPEG", L"jpg",
     L"*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.jpb;*.jpl", nullptr, nullptr, jpegRead, jpegCheckCanWrite, jpegWrite,
     nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[3].base)}, L"PNG", L"png", L"*.png", nullptr, nullptr,
     pngRead, pngCheckCanWrite, pngWrite, nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[4].base)}, L"WSQ", L"wsq", L"*.wsq", nullptr, nullptr,
     wsqRead, wsqCheckCanWrite, wsqWrite, nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[5].base)}, L"NIST IHead", L"pct", L"*.pct", nullptr,
     nullptr, iheadRead, iheadCheckCanWrite, iheadWrite, nullptr},
    {{&YImageFormatDescriptor_, const_cast<YObject*>(&formats[6].base)}, L"JPEG 2000", L"jp2", L"*.jp2", nullptr,
     nullptr, jpeg2000Read, jpeg2000CheckCanWrite, jpeg2000Write, nullptr},
};

enum FormatIndex { bmpIndex, tiffIndex, jpegIndex, pngIndex, wsqIndex, iheadIndex, jpeg2000Index };

HYImageFormat handleOf(const YImageFormat& format) { return const_cast<YObject*>(&format.base); }

YResult getFormat(FormatIndex index, HYImageFormat* pValue)
{
    YErrorClear();
    if (pValue == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = handleOf(formats[index]);
    return Y_OK;
}

// A text field of the format by the text-out rule, wide or UTF-8.
YResult getText(HYImageFormat hImageFormat, const YWChar* YImageFormat::*field, YWChar* pValue)
{
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    return YStringCopyW(formatOf(hImageFormat)->*field, pValue);
}

YResult getText(HYImageFormat hImageFormat, const YWChar* YImageFormat::*field, char* pValue)
{
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    return YStringWToUtf8(formatOf(hImageFormat)->*field, pValue);
}

YResult getCapability(HYImageFormat hImageFormat, bool (*capability)(const YImageFormat&), YBool* pValue)
{
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = capability(*formatOf(hImageFormat)) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

bool formatCanWriteMultiple(const YImageFormat& format) { return format.writeMultiple != nullptr; }

} // namespace

YResult checkFormatHandle(HYImageFormat hImageFormat)
{
    YErrorClear();
    return checkHandle(hImageFormat, YImageFormatTypeDescriptor(), L"hImageFormat");
}

YResult codecNotBuilt() { return raise(Y_ERROR_NOT_SUPPORTED); }

const YImageFormat* registryFormat(YInt32 index) { return &formats[index]; }

} // namespace y::images

using namespace y::images;

extern "C" {

YResult YImageFormatGetFormatCount(YInt32* pValue)
{
    YErrorClear();
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = registryFormatCount;
    return Y_OK;
}

YResult YImageFormatGetFormat(YInt32 index, HYImageFormat* pHImageFormat)
{
    YErrorClear();
    if (index < 0 || index >= registryFormatCount) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    if (pHImageFormat == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHImageFormat = handleOf(formats[index]);
    return Y_OK;
}

YResult YImageFormatGetBmp(HYImageFormat* pValue) { return getFormat(bmpIndex, pValue); }
YResult YImageFormatGetTiff(HYImageFormat* pValue) { return getFormat(tiffIndex, pValue); }
YResult YImageFormatGetJpeg(HYImageFormat* pValue) { return getFormat(jpegIndex, pValue); }
YResult YImageFormatGetPng(HYImageFormat* pValue) { return getFormat(pngIndex, pValue); }
YResult YImageFormatGetWsq(HYImageFormat* pValue) { return getFormat(wsqIndex, pValue); }
YResult YImageFormatGetIHead(HYImageFormat* pValue) { return getFormat(iheadIndex, pValue); }
YResult YImageFormatGetJpeg2000(HYImageFormat* pValue) { return getFormat(jpeg2000Index, pValue); }

YResult YImageFormatGetNameA(HYImageFormat hImageFormat, char* pValue)
{
    return getText(hImageFormat, &YImageFormat::name, pValue);
}

YResult YImageFormatGetNameW(HYImageFormat hImageFormat, YWChar* pValue)
{
    return getText(hImageFormat, &YImageFormat::name, pValue);
}

YResult YImageFormatGetDefaultFileExtensionA(HYImageFormat hImageFormat, char* pValue)
{
    return getText(hImageFormat, &YImageFormat::defaultFileExtension, pValue);
}

YResult YImageFormatGetDefaultFileExtensionW(HYImageFormat hImageFormat, YWChar* pValue)
{
    return getText(hImageFormat, &YImageFormat::defaultFileExtension, pValue);
}

YResult YImageFormatGetFileFilterA(HYImageFormat hImageFormat, char* pValue)
{
    return getText(hImageFormat, &YImageFormat::fileFilter, pValue);
}

YResult YImageFormatGetFileFilterW(HYImageFormat hImageFormat, YWChar* pValue)
{
    return getText(hImageFormat, &YImageFormat::fileFilter, pValue);
}

YResult YImageFormatCanRead(HYImageFormat hImageFormat, YBool* pValue)
{
    return getCapability(hImageFormat, formatCanRead, pValue);
}

YResult YImageFormatCanWrite(HYImageFormat hImageFormat, YBool* pValue)
{
    return getCapability(hImageFormat, formatCanWrite, pValue);
}

YResult YImageFormatCanWriteMultiple(HYImageFormat hImageFormat, YBool* pValue)
{
    return getCapability(hImageFormat, formatCanWriteMultiple, pValue);
}

} // extern "C"
