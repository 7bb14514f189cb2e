// The PNG format's public functions and its operations in the format registry.
#include "images/formats/png/YPng.h"

#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/png/YPngInternal.h"

namespace {

using namespace y::images;

// Connects the PNG codec to two sets of callers: the format registry's three operations and the
// exported C functions. Loads hand pngCodec::read to a shared loader for a stream, file or memory
// block; saves hand this check and write pair to the matching shared saver together with a
// settings pointer. The registry's read and write go through the exported stream functions, so
// they behave the same as a direct call.
constexpr ImageWriter pngWriter = {pngCodec::checkCanWrite, pngCodec::write};

// The settings of the saves that take only a level.
YPngWriteInfo settingsWithLevel(YInt32 compressionLevel) { return YPngWriteInfo{Y_FALSE, compressionLevel}; }

// The settings of the format object's write.
constexpr YInt32 formatCompressionLevel = 6;

} // namespace

namespace y::images {

// The unnamed argument is ignored: this path reports no YPngInfo.
YResult pngRead(HYStream hStream, void*, HYImage* pHImage) { return YPngLoadImageFromStream(hStream, pHImage); }

YResult pngCheckCanWrite(HYImage hImage, const YWChar*, YBool* pResult)
{
    // Null settings are fine here because the PNG check does not look at them.
    return pngCodec::checkCanWrite(hImage, nullptr, pResult);
}

YResult pngWrite(HYImage hImage, const YWChar*, HYStream hStream)
{
    // Saves without interlacing, as settingsWithLevel sets that field to Y_FALSE.
    return YPngSaveImageToStream(hImage, formatCompressionLevel, hStream);
}

} // namespace y::images

extern "C" {

YResult YPngLoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    // The null pointer is the info argument; the reader then skips reporting width and height.
    return loadImageFromStream(pngCodec::read, hStream, nullptr, pHImage);
}

YResult YPngLoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(pngCodec::read, szFileName, nullptr, pHImage);
}

YResult YPngLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(pngCodec::read, szFileName, nullptr, pHImage);
}

YResult YPngLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    return loadImageFromMemory(pngCodec::read, pBuffer, bufferSize, nullptr, pHImage);
}

YResult YPngLoadImageFromFileExA(const char* szFileName, YPngInfo* pInfo, HYImage* pHImage)
{
    // The info travels as an untyped pointer and pngCodec::read casts it back to YPngInfo, so no
    // other type may be passed here. It is filled only after the whole image has been read.
    return loadImageFromFile(pngCodec::read, szFileName, pInfo, pHImage);
}

YResult YPngLoadImageFromFileExW(const YWChar* szFileName, YPngInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(pngCodec::read, szFileName, pInfo, pHImage);
}

YResult YPngLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YPngInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromMemory(pngCodec::read, pBuffer, bufferSize, pInfo, pHImage);
}

YResult YPngSaveImageToStream(HYImage hImage, YInt32 compressionLevel, HYStream hStream)
{
    // The settings live in this frame and are passed by address, so the pointer is valid only
    // until the call returns.
    const YPngWriteInfo settings = settingsWithLevel(compressionLevel);
    return saveImageToStream(pngWriter, hImage, &settings, hStream);
}

YResult YPngSaveImageToFileA(HYImage hImage, YInt32 compressionLevel, const char* szFileName)
{
    const YPngWriteInfo settings = settingsWithLevel(compressionLevel);
    return saveImageToFile(pngWriter, hImage, &settings, szFileName);
}

YResult YPngSaveImageToFileW(HYImage hImage, YInt32 compressionLevel, const YWChar* szFileName)
{
    const YPngWriteInfo settings = settingsWithLevel(compressionLevel);
    return saveImageToFile(pngWriter, hImage, &settings, szFileName);
}

YResult YPngSaveImageToMemory(HYImage hImage, YInt32 compressionLevel, void** ppBuffer, YSizeType* pBufferSize)
{
    const YPngWriteInfo settings = settingsWithLevel(compressionLevel);
    return saveImageToMemory(pngWriter, hImage, &settings, ppBuffer, pBufferSize);
}

YResult YPngSaveImageToStreamEx(HYImage hImage, const YPngWriteInfo* pWriteInfo, HYStream hStream)
{
    // The caller's settings go on unchanged, which makes the Ex saves the ones that can ask for
    // interlacing.
    return saveImageToStream(pngWriter, hImage, pWriteInfo, hStream);
}

YResult YPngSaveImageToFileExA(HYImage hImage, const YPngWriteInfo* pWriteInfo, const char* szFileName)
{
    return saveImageToFile(pngWriter, hImage, pWriteInfo, szFileName);
}

YResult YPngSaveImageToFileExW(HYImage hImage, const YPngWriteInfo* pWriteInfo, const YWChar* szFileName)
{
    return saveImageToFile(pngWriter, hImage, pWriteInfo, szFileName);
}

// Differs from the plain memory save only in where the settings come from; the buffer and its size
// are returned through the same saver.
YResult YPngSaveImageToMemoryEx(HYImage hImage, const YPngWriteInfo* pWriteInfo, void** ppBuffer,
                                YSizeType* pBufferSize)
{
    return saveImageToMemory(pngWriter, hImage, pWriteInfo, ppBuffer, pBufferSize);
}

} // extern "C"
