// The image library's seven static image formats as static wrappers, in the registry's
// order (BMP, TIFF, JPEG, PNG, WSQ, NIST IHead, JPEG 2000), with their collection. They
// are made before the application starts and live to the end of the process.
#pragma once

#include "gui/wxYCollections.h"
#include "gui/wxYObject.h"
#include "images/formats/YImageFormat.h"

namespace Yarvelle::Images {

class wxYImageFormat : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYImageFormat);

public:
    // The static formats over the registry's format list; the wrappers are the statics.
    class ImageFormatCollection : public Collections::wxYObjectStaticReadOnlyCollection<wxYImageFormat> {
    public:
        ImageFormatCollection();
    };

    // Wraps a format without claiming it (formats are static and their own owners).
    explicit wxYImageFormat(HYImageFormat handle);

    // The static wrapper of the format; NULL raises for "handle", a handle that is none
    // of the seven raises "Unknown YImageFormat handle".
    static wxYImageFormat* FromHandle(HYImageFormat handle);
    // The collection of the seven static wrappers (NULL when they could not be made).
    static ImageFormatCollection* GetImageFormats();
    // Makes the seven wrappers and their collection anew; run at program start.
    static void InitializeStatics();
    // Deletes the collection, then the wrappers from JPEG 2000 back to BMP; run at exit.
    static void ReleaseStatics();

    static HYType NativeType();
};

} // namespace Yarvelle::Images
