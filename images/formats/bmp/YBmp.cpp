// The BMP format's public load and save functions and its operations in the registry.
#include "images/formats/bmp/YBmp.h"

#include "core/YCheck.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/bmp/YBmpInternal.h"

namespace {

using namespace y;
using namespace y::images;
using namespace y::images::bmpCodec;

YResult readWithInfo(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    return readBitmap(hStream, static_cast<YBmpInfo*>(pInfo), pHImage);
}

// Files, streams and memory take the kinds without alpha colour tables or
// premultiplied alpha.
YResult checkForFile(HYImage hImage, const void* pWriteInfo, YBool* pResult)
{
    return checkSettings(hImage, static_cast<const YBmpWriteInfo*>(pWriteInfo), false, pResult);
}

YResult writeFile(HYImage hImage, const void* pWriteInfo, HYStream hStream)
{
    return writeBitmap(hImage, *static_cast<const YBmpWriteInfo*>(pWriteInfo), hStream);
}

constexpr ImageWriter bmpWriter = {checkForFile, writeFile};

YResult defaultSettings(HYImage hImage, YBmpWriteInfo* pSettings)
{
    YInt32 kind = 0;
    Y_RETURN_IF_FAILED(defaultPixelKind(hImage, false, &kind));
    *pSettings = YBmpWriteInfo{kind, 1};
    return Y_OK;
}

} // namespace

namespace y::images {

YResult bmpRead(HYStream hStream, void*, HYImage* pHImage) { return YBmpLoadImageFromStream(hStream, pHImage); }

YResult bmpCheckCanWrite(HYImage hImage, const YWChar*, YBool* pResult)
{
    if (pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(defaultSettings(hImage, &settings));
    return checkSettings(hImage, &settings, false, pResult);
}

YResult bmpWrite(HYImage hImage, const YWChar*, HYStream hStream)
{
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(defaultSettings(hImage, &settings));
    return writeBitmap(hImage, settings, hStream);
}

} // namespace y::images

extern "C" {

YResult YBmpLoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    return loadImageFromStream(readWithInfo, hStream, nullptr, pHImage);
}

YResult YBmpLoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(readWithInfo, szFileName, nullptr, pHImage);
}

YResult YBmpLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(readWithInfo, szFileName, nullptr, pHImage);
}

YResult YBmpLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    return loadImageFromMemory(readWithInfo, pBuffer, bufferSize, nullptr, pHImage);
}

YResult YBmpLoadImageFromFileExA(const char* szFileName, YInt32, YBmpInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(readWithInfo, szFileName, pInfo, pHImage);
}

YResult YBmpLoadImageFromFileExW(const YWChar* szFileName, YInt32, YBmpInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(readWithInfo, szFileName, pInfo, pHImage);
}

YResult YBmpLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32, YBmpInfo* pInfo,
                                  HYImage* pHImage)
{
    return loadImageFromMemory(readWithInfo, pBuffer, bufferSize, pInfo, pHImage);
}

YResult YBmpGetDefaultWriteInfo(HYImage hImage, YBmpWriteInfo* pWriteInfo)
{
    YErrorClear();
    if (pWriteInfo == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    return defaultSettings(hImage, pWriteInfo);
}

YResult YBmpGetDefaultWriteInfoForBits(HYImage hImage, YBmpWriteInfo* pWriteInfo)
{
    YErrorClear();
    if (pWriteInfo == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    return defaultPixelKind(hImage, true, &pWriteInfo->pixelKind);
}

YResult YBmpSaveImageToStreamEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, HYStream hStream)
{
    return saveImageToStream(bmpWriter, hImage, pWriteInfo, hStream);
}

YResult YBmpSaveImageToFileExA(HYImage hImage, const YBmpWriteInfo* pWriteInfo, const char* szFileName)
{
    return saveImageToFile(bmpWriter, hImage, pWriteInfo, szFileName);
}

YResult YBmpSaveImageToFileExW(HYImage hImage, const YBmpWriteInfo* pWriteInfo, const YWChar* szFileName)
{
    return saveImageToFile(bmpWriter, hImage, pWriteInfo, szFileName);
}

YResult YBmpSaveImageToMemoryEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, void** ppBuffer,
                                YSizeType* pBufferSize)
{
    return saveImageToMemory(bmpWriter, hImage, pWriteInfo, ppBuffer, pBufferSize);
}

YResult YBmpSaveImageToStream(HYImage hImage, HYStream hStream)
{
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(YBmpGetDefaultWriteInfo(hImage, &settings));
    return YBmpSaveImageToStreamEx(hImage, &settings, hStream);
}

YResult YBmpSaveImageToFileA(HYImage hImage, const char* szFileName)
{
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(YBmpGetDefaultWriteInfo(hImage, &settings));
    return YBmpSaveImageToFileExA(hImage, &settings, szFileName);
}

YResult YBmpSaveImageToFileW(HYImage hImage, const YWChar* szFileName)
{
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(YBmpGetDefaultWriteInfo(hImage, &settings));
    return YBmpSaveImageToFileExW(hImage, &settings, szFileName);
}

YResult YBmpSaveImageToMemory(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize)
{
    YBmpWriteInfo settings{};
    Y_RETURN_IF_FAILED(YBmpGetDefaultWriteInfo(hImage, &settings));
    return YBmpSaveImageToMemoryEx(hImage, &settings, ppBuffer, pBufferSize);
}

} // extern "C"
