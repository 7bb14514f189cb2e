// The TIFF format's public functions and its operations in the format registry. The
// loads read the first page through an image file over the source, as every page is
// read.
#include "images/formats/tiff/YTiff.h"

#include "core/YCheck.h"
#include "images/formats/YImageFileInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/tiff/YTiffInternal.h"

namespace {

using namespace y::images;

// Every open and every format check in this code finds the format through this index, so it must
// stay the TIFF entry's place in the registry.
constexpr YInt32 tiffFormatIndex = 1;

// Handles are pointers to non-const objects, so the registry entry's const is cast away. readNext
// compares the result by address, which makes the entry's identity the test for a TIFF file.
HYImageFormat tiffFormat() { return const_cast<YObject*>(&registryFormat(tiffFormatIndex)->base); }

// The next page of an image file whose handle and pHImage are checked.
YResult readNext(HYImageFile hImageFile, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    const YImageFile* file = y::instanceOf<YImageFile>(hImageFile);
    // The state is an untyped pointer, and only for this format does it point to a
    // tiff::FileState. The check must therefore stay ahead of the cast below.
    if (file->imageFormat != tiffFormat()) return y::raise(Y_ERROR_ARGUMENT);
    // A closed file is refused before its state is dereferenced.
    if (!file->isOpen) return y::raise(Y_ERROR_INVALID_OPERATION);
    return tiff::readNextPage(*static_cast<tiff::FileState*>(file->state), flags, pInfo, pHImage);
}

// What the loads hand the families as their info record.
struct LoadRequest {
    // Lives on the stack of the calling load function and reaches readFirstPage as a void pointer,
    // so it is good for that one call only.
    YInt32 flags;
    YTiffInfo* info;
};

// The first page of the file at the stream's position; a file without pages gives -10.
YResult readFirstPage(HYStream hStream, void* pRequest, HYImage* pHImage)
{
    const LoadRequest& request = *static_cast<const LoadRequest*>(pRequest);
    HYImageFile file = nullptr;
    Y_RETURN_IF_FAILED(openImageFile(tiffFormat(), hStream, Y_FALSE, &file));
    // Holds the file from here on, so that the failing returns below let go of it as well as the
    // successful one.
    const ObjectHolder holder(file);
    HYImage image = nullptr;
    Y_RETURN_IF_FAILED(readNext(file, request.flags, request.info, &image));
    // Running out of pages is a success with a null image for readNext, but a load has to deliver
    // an image, so here it becomes an error.
    if (image == nullptr) return y::raise(Y_ERROR_ARGUMENT);
    *pHImage = image;
    return Y_OK;
}

} // namespace

namespace y::images {

YResult tiffOpenFile(HYStream hStream, void** ppState)
{
    // The typed local keeps *ppState untouched when opening fails.
    tiff::FileState* state = nullptr;
    Y_RETURN_IF_FAILED(tiff::openFile(hStream, &state));
    *ppState = state;
    return Y_OK;
}

void tiffCloseFile(void* pState) { tiff::closeFile(static_cast<tiff::FileState*>(pState)); }

YResult tiffRead(HYStream, void* pState, HYImage* pHImage)
{
    // The stream argument is not needed, because the state carries what reading uses. Flags of 0
    // and no info record give the plain reading.
    return tiff::readNextPage(*static_cast<tiff::FileState*>(pState), 0, nullptr, pHImage);
}

} // namespace y::images

extern "C" {

// The forms without Ex are the Ex forms with flags 0 and no info record.
YResult YTiffLoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    LoadRequest request{0, nullptr};
    return loadImageFromStream(readFirstPage, hStream, &request, pHImage);
}

YResult YTiffLoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    LoadRequest request{0, nullptr};
    return loadImageFromFile(readFirstPage, szFileName, &request, pHImage);
}

YResult YTiffLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    LoadRequest request{0, nullptr};
    return loadImageFromFile(readFirstPage, szFileName, &request, pHImage);
}

YResult YTiffLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    LoadRequest request{0, nullptr};
    return loadImageFromMemory(readFirstPage, pBuffer, bufferSize, &request, pHImage);
}

YResult YTiffLoadImageFromStreamEx(HYStream hStream, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    LoadRequest request{flags, pInfo};
    return loadImageFromStream(readFirstPage, hStream, &request, pHImage);
}

YResult YTiffLoadImageFromFileExA(const char* szFileName, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    LoadRequest request{flags, pInfo};
    return loadImageFromFile(readFirstPage, szFileName, &request, pHImage);
}

YResult YTiffLoadImageFromFileExW(const YWChar* szFileName, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    LoadRequest request{flags, pInfo};
    return loadImageFromFile(readFirstPage, szFileName, &request, pHImage);
}

YResult YTiffLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32 flags, YTiffInfo* pInfo,
                                   HYImage* pHImage)
{
    LoadRequest request{flags, pInfo};
    return loadImageFromMemory(readFirstPage, pBuffer, bufferSize, &request, pHImage);
}

YResult YTiffImageFileReadNextImage(HYImageFile hImageFile, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    YErrorClear();
    // pInfo is left out of the check because NULL is allowed there and means that no record is
    // wanted.
    if (hImageFile == nullptr || pHImage == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    // readNext takes the handle's type for granted, so it is verified first.
    Y_RETURN_IF_FAILED(y::checkHandle(hImageFile, YImageFileTypeDescriptor(), L"hImageFile"));
    return readNext(hImageFile, flags, pInfo, pHImage);
}

} // extern "C"
