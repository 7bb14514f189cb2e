// Loading the first image of a source and saving images through a format object,
// whatever the format.
#include "core/YCheck.h"
#include "core/YStrings.h"
#include "images/formats/YImageFileInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/YImageInternal.h"

namespace {

using namespace y::images;

// Reads the first image of an image file that a load opened, then frees the file (and
// with it a stream it owns). A source without an image gives -10.
YResult readFirstImage(YResult openResult, HYImageFile file, HYImage* pHImage)
{
    if (openResult < 0) return openResult;
    HYImage image = nullptr;
    const YResult result = readNextImage(file, &image);
    YObjectFree(file);
    if (result < 0) return result;
    if (image == nullptr) return y::raise(Y_ERROR_ARGUMENT);
    *pHImage = image;
    return Y_OK;
}

YResult checkLoadTarget(const HYImage* pHImage)
{
    YErrorClear();
    return pHImage == nullptr ? y::raise(Y_ERROR_ARGUMENT) : Y_OK;
}

template <typename Char>
YResult loadFromFile(HYImageFormat hImageFormat, const Char* szFileName, HYImage* pHImage)
{
    HYImageFile file = nullptr;
    const YResult result = openImageFile(hImageFormat, szFileName, &file);
    return readFirstImage(result, file, pHImage);
}

template <typename Char>
YResult createFromFile(const Char* szFileName, HYImageFormat hImageFormat, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkLoadTarget(pHImage));
    Y_RETURN_IF_FAILED(resolveFormat(szFileName, selectForReading, &hImageFormat));
    return loadFromFile(hImageFormat, szFileName, pHImage);
}

// The extension as the codecs take it: wide text, converted from UTF-8 for the narrow
// names. text is NULL when the name has none.
struct Extension {
    BlockHolder converted;
    const YWChar* text = nullptr;
};

YResult takeExtension(const YWChar* szFileName, Extension* pExtension)
{
    pExtension->text = fileNameExtension(szFileName);
    return Y_OK;
}

YResult takeExtension(const char* szFileName, Extension* pExtension)
{
    const char* extension = fileNameExtension(szFileName);
    if (extension == nullptr) return Y_OK;
    YWChar* wide = nullptr;
    Y_RETURN_IF_FAILED(YStringUtf8ToWDup(extension, &wide));
    pExtension->converted.reset(wide);
    pExtension->text = wide;
    return Y_OK;
}

// What one save writes: one image (the single-image functions) or a set of images.
struct Save {
    const YImageFormat* format = nullptr;
    YInt32 count = 1;
    const HYImage* images = nullptr;
    bool asSet = false;
    const YWChar* extension = nullptr;
};

YResult checkImage(const Save& save, HYImage hImage)
{
    // A format without a check writes every image.
    if (save.format->checkCanWrite == nullptr) return Y_OK;
    YBool canWrite = Y_FALSE;
    Y_RETURN_IF_FAILED(save.format->checkCanWrite(hImage, save.extension, &canWrite));
    return canWrite ? Y_OK : y::raise(Y_ERROR_ARGUMENT);
}

// The write check, before any destination is made.
YResult checkSave(const Save& save)
{
    const YImageFormat& format = *save.format;
    if (!save.asSet) {
        if (!formatCanWrite(format)) return y::raise(Y_ERROR_NOT_SUPPORTED);
        if (save.images[0] == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
        return checkImage(save, save.images[0]);
    }
    if (save.count <= 0) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    if (save.images == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (format.writeMultiple == nullptr && (format.write == nullptr || save.count != 1)) {
        return y::raise(Y_ERROR_NOT_SUPPORTED);
    }
    for (YInt32 i = 0; i < save.count; ++i) {
        if (save.images[i] == nullptr) return y::raise(Y_ERROR_ARGUMENT);
        Y_RETURN_IF_FAILED(checkImage(save, save.images[i]));
    }
    return Y_OK;
}

YResult writeSave(const Save& save, HYStream stream)
{
    const YImageFormat& format = *save.format;
    const bool useWrite = save.asSet ? format.writeMultiple == nullptr : format.write != nullptr;
    if (useWrite) return format.write(save.images[0], save.extension, stream);
    return format.writeMultiple(save.count, save.images, save.extension, stream);
}

YResult beginSave(HYImageFormat hImageFormat, YInt32 count, const HYImage* images, bool asSet, Save* pSave)
{
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    *pSave = Save{formatOf(hImageFormat), count, images, asSet, nullptr};
    return Y_OK;
}

YResult saveToStream(HYImageFormat hImageFormat, YInt32 count, const HYImage* images, bool asSet, HYStream hStream)
{
    Save save;
    Y_RETURN_IF_FAILED(beginSave(hImageFormat, count, images, asSet, &save));
    if (hStream == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(checkSave(save));
    return writeSave(save, hStream);
}

template <typename Char>
YResult saveToFile(HYImageFormat hImageFormat, YInt32 count, const HYImage* images, bool asSet,
                   const Char* szFileName)
{
    Save save;
    Y_RETURN_IF_FAILED(beginSave(hImageFormat, count, images, asSet, &save));
    Y_CHECK_NOT_NULL(szFileName);
    Extension extension;
    Y_RETURN_IF_FAILED(takeExtension(szFileName, &extension));
    save.extension = extension.text;
    Y_RETURN_IF_FAILED(checkSave(save));
    return writeToNewFile(szFileName, [&](HYStream stream) { return writeSave(save, stream); });
}

YResult saveToMemory(HYImageFormat hImageFormat, YInt32 count, const HYImage* images, bool asSet, void** ppBuffer,
                     YSizeType* pBufferSize)
{
    Save save;
    Y_RETURN_IF_FAILED(beginSave(hImageFormat, count, images, asSet, &save));
    if (ppBuffer == nullptr || pBufferSize == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(checkSave(save));
    return writeToNewMemory([&](HYStream stream) { return writeSave(save, stream); }, ppBuffer, pBufferSize);
}

template <typename Char>
YResult saveImageToFileBySelection(HYImage hImage, const Char* szFileName, HYImageFormat hImageFormat)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(resolveFormat(szFileName, selectForWriting, &hImageFormat));
    return saveToFile(hImageFormat, 1, &hImage, false, szFileName);
}

template <typename Char>
const Char* extensionOf(const Char* szFileName)
{
    const Char* extension = nullptr;
    for (const Char* c = szFileName; *c != 0; ++c) {
        if (*c == '.') {
            extension = c;
        } else if (*c == '\\' || *c == '/' || *c == ':') {
            extension = nullptr;
        }
    }
    return extension;
}

} // namespace

namespace y::images {

const char* fileNameExtension(const char* szFileName) { return extensionOf(szFileName); }
const YWChar* fileNameExtension(const YWChar* szFileName) { return extensionOf(szFileName); }

} // namespace y::images

extern "C" {

YResult YImageFormatLoadImageFromStream(HYImageFormat hImageFormat, HYStream hStream, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkLoadTarget(pHImage));
    HYImageFile file = nullptr;
    // The stream stays the caller's.
    const YResult result = openImageFile(hImageFormat, hStream, Y_FALSE, &file);
    return readFirstImage(result, file, pHImage);
}

YResult YImageFormatLoadImageFromFileA(HYImageFormat hImageFormat, const char* szFileName, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkLoadTarget(pHImage));
    return loadFromFile(hImageFormat, szFileName, pHImage);
}

YResult YImageFormatLoadImageFromFileW(HYImageFormat hImageFormat, const YWChar* szFileName, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkLoadTarget(pHImage));
    return loadFromFile(hImageFormat, szFileName, pHImage);
}

YResult YImageFormatLoadImageFromMemory(HYImageFormat hImageFormat, const void* pBuffer, YSizeType bufferSize,
                                        HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkLoadTarget(pHImage));
    HYImageFile file = nullptr;
    const YResult result = YImageFormatOpenFileFromMemory(hImageFormat, pBuffer, bufferSize, &file);
    return readFirstImage(result, file, pHImage);
}

YResult YImageCreateFromFileA(const char* szFileName, HYImageFormat hImageFormat, HYImage* pHImage)
{
    return createFromFile(szFileName, hImageFormat, pHImage);
}

YResult YImageCreateFromFileW(const YWChar* szFileName, HYImageFormat hImageFormat, HYImage* pHImage)
{
    return createFromFile(szFileName, hImageFormat, pHImage);
}

YResult YImageFormatSaveImageToStream(HYImageFormat hImageFormat, HYImage hImage, HYStream hStream)
{
    return saveToStream(hImageFormat, 1, &hImage, false, hStream);
}

YResult YImageFormatSaveImageToFileA(HYImageFormat hImageFormat, HYImage hImage, const char* szFileName)
{
    return saveToFile(hImageFormat, 1, &hImage, false, szFileName);
}

YResult YImageFormatSaveImageToFileW(HYImageFormat hImageFormat, HYImage hImage, const YWChar* szFileName)
{
    return saveToFile(hImageFormat, 1, &hImage, false, szFileName);
}

YResult YImageFormatSaveImageToMemory(HYImageFormat hImageFormat, HYImage hImage, void** ppBuffer,
                                      YSizeType* pBufferSize)
{
    return saveToMemory(hImageFormat, 1, &hImage, false, ppBuffer, pBufferSize);
}

YResult YImageFormatSaveImagesToStream(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                       HYStream hStream)
{
    return saveToStream(hImageFormat, count, arhImages, true, hStream);
}

YResult YImageFormatSaveImagesToFileA(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                      const char* szFileName)
{
    return saveToFile(hImageFormat, count, arhImages, true, szFileName);
}

YResult YImageFormatSaveImagesToFileW(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                      const YWChar* szFileName)
{
    return saveToFile(hImageFormat, count, arhImages, true, szFileName);
}

YResult YImageFormatSaveImagesToMemory(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                       void** ppBuffer, YSizeType* pBufferSize)
{
    return saveToMemory(hImageFormat, count, arhImages, true, ppBuffer, pBufferSize);
}

YResult YImageSaveToFileA(HYImage hImage, const char* szFileName, HYImageFormat hImageFormat)
{
    return saveImageToFileBySelection(hImage, szFileName, hImageFormat);
}

YResult YImageSaveToFileW(HYImage hImage, const YWChar* szFileName, HYImageFormat hImageFormat)
{
    return saveImageToFileBySelection(hImage, szFileName, hImageFormat);
}

} // extern "C"
