// The format objects inside the image library: the operations each codec gives the
// registry, and the handle checks and capability tests the registry's functions share.
//
// Every codec defines its operations below under these names in its own source file.
// A format whose codec is not in the library yet has a source file of its own,
// Y<Format>FormatPending.cpp, whose operations refuse with -6 "Operation is not
// supported"; the codec replaces that file when it lands.
#pragma once

#include "images/formats/YImageFormat.h"

namespace y::images {

// The registry: formats 0 to registryFormatCount - 1, in registry order.
inline constexpr YInt32 registryFormatCount = 7;
const YImageFormat* registryFormat(YInt32 index);

inline const YImageFormat* formatOf(HYObject handle) { return reinterpret_cast<const YImageFormat*>(handle); }

// NULL and type check of a format handle argument named hImageFormat.
YResult checkFormatHandle(HYImageFormat hImageFormat);

inline bool formatCanRead(const YImageFormat& format) { return format.read != nullptr; }
inline bool formatCanWrite(const YImageFormat& format)
{
    return format.write != nullptr || format.writeMultiple != nullptr;
}

// Flags of the selection by file name: what the format must offer.
inline constexpr YInt32 selectForReading = 1;
inline constexpr YInt32 selectForWriting = 2;

// The first format in registry order that offers what flags asks for and whose filter
// matches the name; NULL when none does. The name must not be NULL.
const YImageFormat* selectFormat(const YWChar* szFileName, YInt32 flags);
// The same for a UTF-8 name; fails only when the name cannot be converted.
YResult selectFormat(const char* szFileName, YInt32 flags, const YImageFormat** ppFormat);

// Keeps a format that the caller gave; for NULL selects one by the file name: a NULL
// name gives -11 "szFileName is NULL", no matching format -6.
YResult resolveFormat(const char* szFileName, YInt32 flags, HYImageFormat* pHImageFormat);
YResult resolveFormat(const YWChar* szFileName, YInt32 flags, HYImageFormat* pHImageFormat);

// The extension of a file name that a file save hands to the codec: from the last "."
// to the end, the dot included, when no "\", "/" or ":" follows that dot; else NULL.
const char* fileNameExtension(const char* szFileName);
const YWChar* fileNameExtension(const YWChar* szFileName);

// BMP: one image per file, read and write.
YResult bmpRead(HYStream hStream, void* pState, HYImage* pHImage);
YResult bmpCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult bmpWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream);

// TIFF: every page of a file, read only.
YResult tiffOpenFile(HYStream hStream, void** ppState);
void tiffCloseFile(void* pState);
YResult tiffRead(HYStream hStream, void* pState, HYImage* pHImage);

// JPEG, PNG, WSQ, NIST IHead and JPEG 2000: one image per file, read and write.
YResult jpegRead(HYStream hStream, void* pState, HYImage* pHImage);
YResult jpegCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult jpegWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream);

YResult pngRead(HYStream hStream, void* pState, HYImage* pHImage);
YResult pngCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult pngWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream);

YResult wsqRead(HYStream hStream, void* pState, HYImage* pHImage);
YResult wsqCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult wsqWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream);

YResult iheadRead(HYStream hStream, void* pState, HYImage* pHImage);
YResult iheadCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult iheadWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream);

YResult jpeg2000Read(HYStream hStream, void* pState, HYImage* pHImage);
YResult jpeg2000CheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult);
YResult jpeg2000Write(HYImage hImage, const YWChar* szExtension, HYStream hStream);

// The answer of an operation whose codec is not built yet.
YResult codecNotBuilt();

} // namespace y::images

// Defines the read, check-can-write and write operations of a format whose codec is
// not built yet; each refuses with -6.
#define Y_IMAGE_FORMAT_PENDING(prefix)                                                                   \
    namespace y::images {                                                                               \
    YResult prefix##Read(HYStream, void*, HYImage*) { return codecNotBuilt(); }                          \
    YResult prefix##CheckCanWrite(HYImage, const YWChar*, YBool*) { return codecNotBuilt(); }            \
    YResult prefix##Write(HYImage, const YWChar*, HYStream) { return codecNotBuilt(); }                  \
    }
