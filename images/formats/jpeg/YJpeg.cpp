// The public JPEG functions and the JPEG format object's operations, over the codec's
// reading and writing of one image on a stream.
#include "core/YStrings.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/jpeg/YJpegCodec.h"

namespace y::images {
namespace {

// Fits the codec to the untyped info pointer of the shared load helpers. The cast holds only if
// each load that names this reader passes a YJpegInfo or NULL; NULL goes through and means that no
// size is reported.
YResult readJpeg(HYStream hStream, void* pInfo, HYImage* pHImage)
{
    return jpeg::readImage(hStream, static_cast<YJpegInfo*>(pInfo), pHImage);
}

// The two steps of a save, for the shared save helpers. Both cast the untyped settings back, so
// each save through this writer must pass a YJpegWriteInfo. The check has to run first: writeImage
// itself does not test the quality range.
const ImageWriter jpegWriter = {
    [](HYImage hImage, const void* pWriteInfo, YBool* pResult) {
        return jpeg::checkCanWrite(hImage, static_cast<const YJpegWriteInfo*>(pWriteInfo), pResult);
    },
    [](HYImage hImage, const void* pWriteInfo, HYStream hStream) {
        return jpeg::writeImage(hImage, static_cast<const YJpegWriteInfo*>(pWriteInfo), hStream);
    },
};

// The saves that take a quality write lossy.
YJpegWriteInfo lossyAt(YInt32 quality) { return {0, quality}; }

// The saves without a quality write lossless.
constexpr YJpegWriteInfo losslessSettings = {1, 75};

// The format object's settings: lossless for the extension ".jpl" in any letter case,
// lossy otherwise (also without an extension), at quality 75.
YResult settingsForExtension(const YWChar* szExtension, YJpegWriteInfo* pWriteInfo)
{
    // Starts as a mismatch, so that a NULL extension, which skips the comparison, ends up lossy.
    YInt32 comparison = 1;
    if (szExtension != nullptr) {
        // The dot belongs to the comparison: ".JPL" matches, "jpl" does not and is written lossy.
        // If the comparison fails, *pWriteInfo is left as it was.
        Y_RETURN_IF_FAILED(
            YStringCompareW(szExtension, L".jpl", Y_STRING_COMPARISON_CURRENT_CULTURE_IGNORE_CASE, &comparison));
    }
    *pWriteInfo = {comparison == 0 ? 1 : 0, 75};
    return Y_OK;
}

} // namespace

YResult jpegRead(HYStream hStream, void*, HYImage* pHImage) { return jpeg::readImage(hStream, nullptr, pHImage); }

// The quality is 75 for either kind of extension, so the range check on it cannot fail here; what
// can still be refused is the image itself.
YResult jpegCheckCanWrite(HYImage hImage, const YWChar* szExtension, YBool* pResult)
{
    YJpegWriteInfo settings{};
    Y_RETURN_IF_FAILED(settingsForExtension(szExtension, &settings));
    return jpeg::checkCanWrite(hImage, &settings, pResult);
}

// The settings are worked out again from the extension, as nothing is kept from the check. The
// same extension should therefore be given to both calls.
YResult jpegWrite(HYImage hImage, const YWChar* szExtension, HYStream hStream)
{
    YJpegWriteInfo settings{};
    Y_RETURN_IF_FAILED(settingsForExtension(szExtension, &settings));
    return jpeg::writeImage(hImage, &settings, hStream);
}

} // namespace y::images

using namespace y::images;

extern "C" {

YResult YJpegLoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    return loadImageFromStream(readJpeg, hStream, nullptr, pHImage);
}

YResult YJpegLoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(readJpeg, szFileName, nullptr, pHImage);
}

YResult YJpegLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(readJpeg, szFileName, nullptr, pHImage);
}

YResult YJpegLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    return loadImageFromMemory(readJpeg, pBuffer, bufferSize, nullptr, pHImage);
}

// pInfo travels untyped through the helper and is cast back in readJpeg. For a lossy stream it is
// filled only after the last scanline has been decoded, so a failed load leaves it untouched.
YResult YJpegLoadImageFromFileExA(const char* szFileName, YJpegInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(readJpeg, szFileName, pInfo, pHImage);
}

YResult YJpegLoadImageFromFileExW(const YWChar* szFileName, YJpegInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(readJpeg, szFileName, pInfo, pHImage);
}

YResult YJpegLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YJpegInfo* pInfo, HYImage* pHImage)
{
    return loadImageFromMemory(readJpeg, pBuffer, bufferSize, pInfo, pHImage);
}

// The quality is not clamped: 0 or 101 goes into the settings as it is and is turned down by
// checkCanWrite. The settings live on this function's stack, which is enough because they are used
// only during the call.
YResult YJpegSaveImageToStream(HYImage hImage, YInt32 quality, HYStream hStream)
{
    const YJpegWriteInfo settings = lossyAt(quality);
    return saveImageToStream(jpegWriter, hImage, &settings, hStream);
}

YResult YJpegSaveImageToFileA(HYImage hImage, YInt32 quality, const char* szFileName)
{
    const YJpegWriteInfo settings = lossyAt(quality);
    return saveImageToFile(jpegWriter, hImage, &settings, szFileName);
}

YResult YJpegSaveImageToFileW(HYImage hImage, YInt32 quality, const YWChar* szFileName)
{
    const YJpegWriteInfo settings = lossyAt(quality);
    return saveImageToFile(jpegWriter, hImage, &settings, szFileName);
}

YResult YJpegSaveImageToMemory(HYImage hImage, YInt32 quality, void** ppBuffer, YSizeType* pBufferSize)
{
    const YJpegWriteInfo settings = lossyAt(quality);
    return saveImageToMemory(jpegWriter, hImage, &settings, ppBuffer, pBufferSize);
}

// The 75 in the shared settings has no effect on the samples but must stay within 1 to 100,
// because checkCanWrite tests the quality of lossless saves as well; with 0 there, each lossless
// save would fail.
YResult YJpegSaveImageToStreamLossless(HYImage hImage, HYStream hStream)
{
    return saveImageToStream(jpegWriter, hImage, &losslessSettings, hStream);
}

// Unlike jpegWrite, this does not look at the extension: a name ending in ".jpg" still receives a
// lossless stream.
YResult YJpegSaveImageToFileLosslessA(HYImage hImage, const char* szFileName)
{
    return saveImageToFile(jpegWriter, hImage, &losslessSettings, szFileName);
}

YResult YJpegSaveImageToFileLosslessW(HYImage hImage, const YWChar* szFileName)
{
    return saveImageToFile(jpegWriter, hImage, &losslessSettings, szFileName);
}

YResult YJpegSaveImageToMemoryLossless(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize)
{
    return saveImageToMemory(jpegWriter, hImage, &losslessSettings, ppBuffer, pBufferSize);
}

// The caller's settings go on unchanged, and a NULL pointer is caught by checkCanWrite. Any
// non-zero lossless value selects lossless writing, yet {1, 0} is refused for its quality.
YResult YJpegSaveImageToStreamEx(HYImage hImage, const YJpegWriteInfo* pWriteInfo, HYStream hStream)
{
    return saveImageToStream(jpegWriter, hImage, pWriteInfo, hStream);
}

YResult YJpegSaveImageToFileExA(HYImage hImage, const YJpegWriteInfo* pWriteInfo, const char* szFileName)
{
    return saveImageToFile(jpegWriter, hImage, pWriteInfo, szFileName);
}

YResult YJpegSaveImageToFileExW(HYImage hImage, const YJpegWriteInfo* pWriteInfo, const YWChar* szFileName)
{
    return saveImageToFile(jpegWriter, hImage, pWriteInfo, szFileName);
}

// With {0, 90} this does the same as YJpegSaveImageToMemory at quality 90, and with {1, 75} the
// same as the lossless form.
YResult YJpegSaveImageToMemoryEx(HYImage hImage, const YJpegWriteInfo* pWriteInfo, void** ppBuffer,
                                 YSizeType* pBufferSize)
{
    return saveImageToMemory(jpegWriter, hImage, pWriteInfo, ppBuffer, pBufferSize);
}

} // extern "C"
