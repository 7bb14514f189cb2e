/*
 * Wraps native image handles in the C++ class that matches their type, and converts them to
 * wxImage and to and from PNG bytes. The operations that yield a new image follow one path: a
 * library call creates a native image, its result is checked, and FromHandle(true, ...) gives it
 * to a claiming wrapper that the caller must delete. FromHandle picks the class through wrapperFor
 * and builds it through wrap. The native types are read once into constants that the constructors
 * and wrapperFor share.
 */
#include "gui/wxYImage.h"

#include "core/YMemory.h"
#include "gui/wxYException.h"
#include "images/YImageCopy.h"
#include "images/formats/png/YPng.h"

#include <cstring>
#include <memory>

namespace Yarvelle::Images {

wxIMPLEMENT_ABSTRACT_CLASS(wxYImage, wxYObject);
wxIMPLEMENT_ABSTRACT_CLASS(wxYMonochromeImage, wxYImage);
wxIMPLEMENT_ABSTRACT_CLASS(wxYGrayscaleImage, wxYImage);
wxIMPLEMENT_ABSTRACT_CLASS(wxYRgbImage, wxYImage);

namespace {

// Taken before the application starts, as every wrapper class takes its native type.
const HYType imageType = YImageTypeDescriptor();
const HYType monochromeImageType = YMonochromeImageTypeDescriptor();
const HYType grayscaleImageType = YGrayscaleImageTypeDescriptor();
const HYType rgbImageType = YRgbImageTypeDescriptor();

// PNG thumbnails are written at the smallest size.
constexpr YInt32 pngCompressionLevel = 9;

// Gives the image's own type for an equality test, which is stricter than IsInstanceOf: that also
// accepts subtypes.
HYType exactTypeOf(HYImage handle)
{
    HYType type = nullptr;
    wxYException::CheckResult(YObjectGetType(handle, &type));
    return type;
}

YUInt32 checkedDimension(YResult (*get)(HYImage, YUInt32*), HYImage handle)
{
    YUInt32 value = 0;
    wxYException::CheckResult(get(handle, &value));
    return value;
}

// C++ has no pointers to constructors, so this gives them a common signature that wrapperFor can
// return.
template <typename Wrapper>
wxYImage* wrap(HYImage handle, bool claim)
{
    return new Wrapper(handle, claim);
}

// The class that stands for the image's native type, most specific first.
wxYImage* (*wrapperFor(HYImage handle))(HYImage, bool)
{
    if (wxYObject::IsInstanceOf(handle, monochromeImageType)) return wrap<wxYMonochromeImage>;
    if (wxYObject::IsInstanceOf(handle, grayscaleImageType)) return wrap<wxYGrayscaleImage>;
    if (wxYObject::IsInstanceOf(handle, rgbImageType)) return wrap<wxYRgbImage>;
    // An image of some other subtype also ends here, and the wxYImage constructor then refuses it
    // because its type is not exactly YImage.
    return wrap<wxYImage>;
}

// Releases a buffer that the library allocated.
struct LibraryMemory {
    void operator()(void* block) const { YMemFree(block); }
};

} // namespace

HYType wxYImage::NativeType() { return imageType; }
HYType wxYMonochromeImage::NativeType() { return monochromeImageType; }
HYType wxYGrayscaleImage::NativeType() { return grayscaleImageType; }
HYType wxYRgbImage::NativeType() { return rgbImageType; }

// A claimed handle goes to the base at once, so that a refusal below frees it (the base's
// destructor runs when the body raises).
wxYImage::wxYImage(HYImage handle, bool claim) : wxYObject(handle, imageType, claim)
{
    if (exactTypeOf(handle) != imageType) wxYException::RaiseArgument(L"handle type is not YImage", L"handle");
}

// Leaves out the exact-type test, which a typed image would fail; the base's instance test against
// requiredType is enough here.
wxYImage::wxYImage(HYImage handle, HYType requiredType, bool claim) : wxYObject(handle, requiredType, claim) {}

wxYMonochromeImage::wxYMonochromeImage(HYMonochromeImage handle, bool claim)
    : wxYImage(handle, monochromeImageType, claim)
{
}

wxYGrayscaleImage::wxYGrayscaleImage(HYGrayscaleImage handle, bool claim) : wxYImage(handle, grayscaleImageType, claim)
{
}

wxYRgbImage::wxYRgbImage(HYRgbImage handle, bool claim) : wxYImage(handle, rgbImageType, claim) {}

wxYImage* wxYImage::FromHandle(bool claim, HYImage handle)
{
    // The class is chosen inside the try block but the wrapper is made outside it. Were make
    // called inside, a refused claimed handle would be freed twice, by the constructor and by the
    // catch.
    wxYImage* (*make)(HYImage, bool) = nullptr;
    try {
        make = wrapperFor(handle);
    } catch (...) {
        if (claim) YObjectFree(handle);
        throw;
    }
    // The constructor frees a claimed handle that it refuses.
    return make(handle, claim);
}

wxYImage* wxYImage::ToRgbImage(YUInt32 stride) const
{
    HYImage copy = nullptr;
    wxYException::CheckResult(YImageCreateFromImage(ypfRgb, stride, GetHandle(), &copy));
    return FromHandle(true, copy);
}

wxImage wxYImage::ToImage() const
{
    // The width sets the stride of the RGB copy: 640 pixels take 640 * 3 = 1920 bytes a row.
    const YUInt32 width = checkedDimension(YImageGetWidth, GetHandle());
    const YUInt32 height = checkedDimension(YImageGetHeight, GetHandle());
    // Rows without padding, as wxImage stores them.
    std::unique_ptr<wxYImage> rgb(ToRgbImage(width * 3));
    void* pixels = nullptr;
    wxYException::CheckResult(YImageGetPixels(rgb->GetHandle(), &pixels));
    // The final true tells wxImage not to free the pixels, which belong to rgb. As rgb is
    // destroyed on return, the result must be a deep copy and not the view.
    const wxImage view(static_cast<int>(width), static_cast<int>(height), static_cast<unsigned char*>(pixels), true);
    return view.Copy();
}

wxYImage* wxYImage::Clone() const
{
    HYImage copy = nullptr;
    wxYException::CheckResult(YImageClone(GetHandle(), &copy));
    return FromHandle(true, copy);
}

YResult wxYImage::SaveToMemory(wxYImage* pImage, void** ppBuffer, YSizeType* pBufferSize)
{
    // A NULL image raises, but a failure of the PNG library comes back as the result, so the
    // caller has to check it.
    if (pImage == nullptr) wxYException::RaiseArgumentNull(L"pImage");
    return YPngSaveImageToMemory(pImage->GetHandle(), pngCompressionLevel, ppBuffer, pBufferSize);
}

wxMemoryBuffer wxYImage::ToBlob(wxYImage* pImage)
{
    void* bytes = nullptr;
    YSizeType size = 0;
    wxYException::CheckResult(SaveToMemory(pImage, &bytes, &size));
    // Takes charge of the library's buffer before the blob is allocated, so it is released with
    // YMemFree on every way out, exceptions included.
    const std::unique_ptr<void, LibraryMemory> owned(bytes);
    wxMemoryBuffer blob(size);
    std::memcpy(blob.GetWriteBuf(size), bytes, size);
    // GetWriteBuf only provides room; this call sets the length, without which the blob would
    // report no data.
    blob.UngetWriteBuf(size);
    return blob;
}

wxYImage* wxYImage::FromMemory(const void* pBuffer, YSizeType bufferSize)
{
    HYImage image = nullptr;
    wxYException::CheckResult(YPngLoadImageFromMemory(pBuffer, bufferSize, &image));
    return FromHandle(true, image);
}

} // namespace Yarvelle::Images
