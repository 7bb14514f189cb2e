// The NIST IHead format's public functions and its operations in the format registry.
#include "images/formats/ihead/YIHead.h"

#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/ihead/YIHeadInternal.h"

namespace {

using namespace y::images;

// The check and the writer travel as a pair to every save helper below, so all targets share one
// rule for what can be written. Both take the settings as an untyped pointer, which must point to
// a YIHeadWriteInfo.
constexpr ImageWriter iheadWriter = {ihead::checkCanWrite, ihead::write};

// The settings of the saves without settings and of the format object.
constexpr YIHeadWriteInfo defaultSettings = {0};

} // namespace

namespace y::images {

// The unnamed middle argument is ignored, and the registry's read takes the same path as the
// public stream function.
YResult iheadRead(HYStream hStream, void*, HYImage* pHImage) { return YIHeadLoadImageFromStream(hStream, pHImage); }

// The unnamed text argument has no influence on the answer; the image is judged with the default
// settings alone.
YResult iheadCheckCanWrite(HYImage hImage, const YWChar*, YBool* pResult)
{
    return ihead::checkCanWrite(hImage, &defaultSettings, pResult);
}

YResult iheadWrite(HYImage hImage, const YWChar*, HYStream hStream)
{
    // Goes directly to the codec's writer, not through saveImageToStream as the public stream
    // saves do.
    return ihead::write(hImage, &defaultSettings, hStream);
}

} // namespace y::images

extern "C" {

YResult YIHeadLoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    // The null stands for the header info: ihead::read then skips fillInfo, so no text copies are
    // made that somebody would have to free.
    return loadImageFromStream(ihead::read, hStream, nullptr, pHImage);
}

YResult YIHeadLoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    // The A and W forms differ only in the character type of the name, which selects the matching
    // loadImageFromFile.
    return loadImageFromFile(ihead::read, szFileName, nullptr, pHImage);
}

YResult YIHeadLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(ihead::read, szFileName, nullptr, pHImage);
}

YResult YIHeadLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    return loadImageFromMemory(ihead::read, pBuffer, bufferSize, nullptr, pHImage);
}

YResult YIHeadLoadImageFromFileExA(const char* szFileName, YInt32, YIHeadInfo* pInfo, HYImage* pHImage)
{
    // pInfo passes through the loader as an untyped pointer and is cast back to YIHeadInfo in
    // ihead::read, so no other structure may be given here. The unnamed number is accepted
    // whatever its value.
    return loadImageFromFile(ihead::read, szFileName, pInfo, pHImage);
}

YResult YIHeadLoadImageFromFileExW(const YWChar* szFileName, YInt32, YIHeadInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(ihead::read, szFileName, pInfo, pHImage);
}

YResult YIHeadLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32, YIHeadInfo* pInfo,
                                    HYImage* pHImage)
{
    // The image and the info have separate owners' duties: releasing the image does not free the
    // three texts in *pInfo.
    return loadImageFromMemory(ihead::read, pBuffer, bufferSize, pInfo, pHImage);
}

YResult YIHeadSaveImageToStream(HYImage hImage, HYStream hStream)
{
    // The address of the zero settings is passed because a null pointer counts as a missing
    // argument, not as a request for defaults.
    return saveImageToStream(iheadWriter, hImage, &defaultSettings, hStream);
}

YResult YIHeadSaveImageToFileA(HYImage hImage, const char* szFileName)
{
    return saveImageToFile(iheadWriter, hImage, &defaultSettings, szFileName);
}

YResult YIHeadSaveImageToFileW(HYImage hImage, const YWChar* szFileName)
{
    return saveImageToFile(iheadWriter, hImage, &defaultSettings, szFileName);
}

YResult YIHeadSaveImageToMemory(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize)
{
    return saveImageToMemory(iheadWriter, hImage, &defaultSettings, ppBuffer, pBufferSize);
}

YResult YIHeadSaveImageToStreamEx(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, HYStream hStream)
{
    // The caller's settings go on unchanged, with no fallback to defaultSettings when they are
    // null or refused.
    return saveImageToStream(iheadWriter, hImage, pWriteInfo, hStream);
}

YResult YIHeadSaveImageToFileExA(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, const char* szFileName)
{
    return saveImageToFile(iheadWriter, hImage, pWriteInfo, szFileName);
}

YResult YIHeadSaveImageToFileExW(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, const YWChar* szFileName)
{
    return saveImageToFile(iheadWriter, hImage, pWriteInfo, szFileName);
}

YResult YIHeadSaveImageToMemoryEx(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, void** ppBuffer,
                                  YSizeType* pBufferSize)
{
    // The settings are checked before the buffer is made, so a refused image or setting leaves
    // nothing to free.
    return saveImageToMemory(iheadWriter, hImage, pWriteInfo, ppBuffer, pBufferSize);
}

} // extern "C"
