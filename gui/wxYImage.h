// Wrappers of the image library's images: the plain image and its three typed subtypes,
// with conversion to wxImage, copies, and PNG bytes for thumbnails.
#pragma once

#include "core/YTypes.h"
#include "gui/wxYObject.h"
#include "images/YImage.h"

#include <wx/buffer.h>
#include <wx/image.h>

namespace Yarvelle::Images {

class wxYImage : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYImage);

public:
    // Wraps an image whose type is exactly YImage (a typed image raises "handle type is
    // not YImage"; its own class wraps it). With claim the wrapper frees the image, and a
    // refused handle is freed before the exception leaves.
    wxYImage(HYImage handle, bool claim);

    // A new wrapper of the most specific class for the image's native type.
    static wxYImage* FromHandle(bool claim, HYImage handle);

    // A new claiming wrapper of a 24-bit RGB copy with the row stride given (0: the
    // library's default stride).
    wxYImage* ToRgbImage(YUInt32 stride) const;
    // The pixels as a wxImage of the same size, in the library's RGB conversion.
    wxImage ToImage() const;
    // A new claiming wrapper of a copy of the image.
    wxYImage* Clone() const;

    // PNG bytes (compression level 9) in a buffer that the caller frees with YMemFree;
    // returns the library's result.
    static YResult SaveToMemory(wxYImage* pImage, void** ppBuffer, YSizeType* pBufferSize);
    // The PNG bytes of the image in a wxMemoryBuffer.
    static wxMemoryBuffer ToBlob(wxYImage* pImage);
    // A new claiming wrapper of the image decoded from PNG bytes.
    static wxYImage* FromMemory(const void* pBuffer, YSizeType bufferSize);

    static HYType NativeType();

protected:
    // For the typed subtypes: the handle must be an instance of requiredType.
    wxYImage(HYImage handle, HYType requiredType, bool claim);
};

class wxYMonochromeImage : public wxYImage {
    wxDECLARE_ABSTRACT_CLASS(wxYMonochromeImage);

public:
    wxYMonochromeImage(HYMonochromeImage handle, bool claim);
    static HYType NativeType();
};

class wxYGrayscaleImage : public wxYImage {
    wxDECLARE_ABSTRACT_CLASS(wxYGrayscaleImage);

public:
    wxYGrayscaleImage(HYGrayscaleImage handle, bool claim);
    static HYType NativeType();
};

class wxYRgbImage : public wxYImage {
    wxDECLARE_ABSTRACT_CLASS(wxYRgbImage);

public:
    wxYRgbImage(HYRgbImage handle, bool claim);
    static HYType NativeType();
};

} // namespace Yarvelle::Images
