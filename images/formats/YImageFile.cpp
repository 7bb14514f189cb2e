// The image file: a stream read image by image through one format.
#include "images/formats/YImageFile.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "core/YObjectInternal.h"
#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFileInternal.h"
#include "images/formats/YImageFormatInternal.h"

namespace {

using namespace y::images;

// Opens a stream, a file or a memory buffer as an image file and hands out its images through the
// operations of one format. Every way of opening ends in the stream form of openImageFile, which
// creates the instance and the reading state that readNextImage uses and freeImageFile releases.
// That state is either made by the format's open-file or is a one-shot flag, and the presence of
// openFile decides which in all three places. Closing only clears the open flag and closes an
// owned stream; the state lives until the object is freed.
YImageFile* imageFileOf(HYObject handle) { return y::instanceOf<YImageFile>(handle); }

// The state a format without open-file gets: a flag set once its one image was read.
using ReadFlag = YInt32;

// Releases the format's state: close-file for a state open-file made, else the flag.
void releaseState(const YImageFormat& format, void* state)
{
    // Must be the same test that openImageFile used when making the state, or the flag would go to
    // closeFile or a codec's state to YMemFree.
    if (format.openFile != nullptr) {
        format.closeFile(state);
    } else {
        YMemFree(state);
    }
}

void freeImageFile(HYObject hObject)
{
    YImageFile* file = imageFileOf(hObject);
    // The state goes before the stream, so closeFile runs while an owned stream still exists. The
    // open flag plays no part: a file closed earlier still has its state and stream object to
    // release.
    releaseState(*formatOf(file->imageFormat), file->state);
    if (file->ownsStream) YObjectFree(file->stream);
    // Last, because file points into this instance.
    YObjectFreeInstance(hObject);
}

YResult beginImageFileCall(HYImageFile hImageFile)
{
    YErrorClear();
    return y::checkHandle(hImageFile, YImageFileTypeDescriptor(), L"hImageFile");
}

// The checks before an open over a stream the function makes itself: the format handle,
// the handle variable, then that the format reads.
YResult checkOpen(HYImageFormat hImageFormat, const HYImageFile* pHImageFile)
{
    // Run before a stream is made, so a format that cannot read is refused without opening the
    // file.
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    if (pHImageFile == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (!formatCanRead(*formatOf(hImageFormat))) return y::raise(Y_ERROR_NOT_SUPPORTED);
    return Y_OK;
}

// Opens an image file over a stream this library made; the stream is freed when the
// open fails.
YResult openOwnedStream(HYImageFormat hImageFormat, YResult streamResult, HYStream stream, HYImageFile* pHImageFile)
{
    // A failed creation is passed on as it is; there is no stream to free.
    if (streamResult < 0) return streamResult;
    // On success the image file owns the stream. On failure openImageFile has not taken it, so it
    // is freed here exactly once.
    const YResult result = openImageFile(hImageFormat, stream, Y_TRUE, pHImageFile);
    if (result < 0) YObjectFree(stream);
    return result;
}

// One body for narrow and wide names; the type of szFileName picks the openFileForReading
// overload.
template <typename Char>
YResult openFile(HYImageFormat hImageFormat, const Char* szFileName, HYImageFile* pHImageFile)
{
    Y_RETURN_IF_FAILED(checkOpen(hImageFormat, pHImageFile));
    Y_CHECK_NOT_NULL(szFileName);
    HYStream stream = nullptr;
    const YResult result = openFileForReading(szFileName, &stream);
    return openOwnedStream(hImageFormat, result, stream, pHImageFile);
}

template <typename Char>
YResult createFromFile(const Char* szFileName, HYImageFormat hImageFormat, HYImageFile* pHImageFile)
{
    YErrorClear();
    // Replaces only the local copy of the handle, and must come before openFile, which needs a
    // definite format.
    Y_RETURN_IF_FAILED(resolveFormat(szFileName, selectForReading, &hImageFormat));
    return openFile(hImageFormat, szFileName, pHImageFile);
}

} // namespace

// Names freeImageFile as the type's cleanup, through which YObjectFree reaches the state and an
// owned stream.
Y_DEFINE_TYPE(YImageFile, YObjectTypeDescriptor, Y_FALSE, YImageFile, freeImageFile, 0, nullptr, nullptr)

namespace y::images {

YResult openImageFile(HYImageFormat hImageFormat, HYStream hStream, YBool ownsStream, HYImageFile* pHImageFile)
{
    // Cleared before the other checks, so each failure below leaves the caller with NULL.
    if (pHImageFile != nullptr) *pHImageFile = nullptr;
    Y_RETURN_IF_FAILED(checkFormatHandle(hImageFormat));
    if (hStream == nullptr || pHImageFile == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    const YImageFormat& format = *formatOf(hImageFormat);
    if (!formatCanRead(format)) return raise(Y_ERROR_NOT_SUPPORTED);

    // Created before the state, so a failure here leaves no state to release.
    HYObject handle = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YImageFileTypeDescriptor(), &handle));
    void* state = nullptr;
    // A format without open-file gets a zeroed flag, meaning that its one image has not been read
    // yet.
    const YResult result =
        format.openFile != nullptr ? format.openFile(hStream, &state) : YMemAllocZeroed(sizeof(ReadFlag), &state);
    if (result < 0) {
        // Nothing of the format's to release: the state was not made.
        YObjectFreeInstance(handle);
        return result;
    }
    // The whole instance is assigned at once, with base copied from itself to keep what
    // YObjectCreateInstance put there. Any nonzero ownsStream is stored as Y_TRUE.
    YImageFile* file = imageFileOf(handle);
    *file = YImageFile{file->base, Y_TRUE, hImageFormat, hStream, ownsStream != Y_FALSE ? Y_TRUE : Y_FALSE, state};
    *pHImageFile = handle;
    return Y_OK;
}

YResult openImageFile(HYImageFormat hImageFormat, const char* szFileName, HYImageFile* pHImageFile)
{
    return openFile(hImageFormat, szFileName, pHImageFile);
}

YResult openImageFile(HYImageFormat hImageFormat, const YWChar* szFileName, HYImageFile* pHImageFile)
{
    return openFile(hImageFormat, szFileName, pHImageFile);
}

YResult readNextImage(HYImageFile hImageFile, HYImage* pHImage)
{
    YImageFile& file = *imageFileOf(hImageFile);
    if (!file.isOpen) return raise(Y_ERROR_INVALID_OPERATION);
    const YImageFormat& format = *formatOf(file.imageFormat);
    // With the flag, the first call sets it from 0 to 1 and reads; the second finds 1 and returns
    // NULL with Y_OK, without touching the stream.
    if (format.openFile == nullptr) {
        auto* flag = static_cast<ReadFlag*>(file.state);
        if (*flag != 0) {
            *pHImage = nullptr;
            return Y_OK;
        }
        // Set before reading: a failed read is not tried again.
        *flag = 1;
    }
    return format.read(file.stream, file.state, pHImage);
}

} // namespace y::images

extern "C" {

YResult YImageFormatOpenFileFromStream(HYImageFormat hImageFormat, HYStream hStream, YBool ownsStream,
                                       HYImageFile* pHImageFile)
{
    // Cleared here because openImageFile, shared with the registry's loads, leaves the error
    // record alone.
    YErrorClear();
    return openImageFile(hImageFormat, hStream, ownsStream, pHImageFile);
}

YResult YImageFormatOpenFileA(HYImageFormat hImageFormat, const char* szFileName, HYImageFile* pHImageFile)
{
    YErrorClear();
    return openFile(hImageFormat, szFileName, pHImageFile);
}

YResult YImageFormatOpenFileW(HYImageFormat hImageFormat, const YWChar* szFileName, HYImageFile* pHImageFile)
{
    YErrorClear();
    return openFile(hImageFormat, szFileName, pHImageFile);
}

YResult YImageFormatOpenFileFromMemory(HYImageFormat hImageFormat, const void* pBuffer, YSizeType bufferSize,
                                       HYImageFile* pHImageFile)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkOpen(hImageFormat, pHImageFile));
    HYStream stream = nullptr;
    // Read-only and not owning: the caller's buffer stays the caller's.
    const YResult result =
        YMemoryStreamCreateOnBuffer(const_cast<void*>(pBuffer), bufferSize, Y_FALSE, Y_FALSE, Y_FALSE, &stream);
    return openOwnedStream(hImageFormat, result, stream, pHImageFile);
}

YResult YImageFileCreateFromFileA(const char* szFileName, HYImageFormat hImageFormat, HYImageFile* pHImageFile)
{
    // No clearing here: createFromFile does it for both forms of the name.
    return createFromFile(szFileName, hImageFormat, pHImageFile);
}

YResult YImageFileCreateFromFileW(const YWChar* szFileName, HYImageFormat hImageFormat, HYImageFile* pHImageFile)
{
    return createFromFile(szFileName, hImageFormat, pHImageFile);
}

YResult YImageFileReadImage(HYImageFile hImageFile, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageFileCall(hImageFile));
    // readNextImage writes through pHImage without checking it, so the check has to be made here.
    Y_CHECK_NOT_NULL(pHImage);
    return readNextImage(hImageFile, pHImage);
}

YResult YImageFileClose(HYImageFile hImageFile)
{
    Y_RETURN_IF_FAILED(beginImageFileCall(hImageFile));
    YImageFile& file = *imageFileOf(hImageFile);
    if (!file.isOpen) return Y_OK;
    // Cleared before the stream is closed, so even if YStreamClose fails the file counts as closed
    // and a second call returns Y_OK without trying again.
    file.isOpen = Y_FALSE;
    // A stream the image file does not own is left open for the caller.
    return file.ownsStream ? YStreamClose(file.stream) : Y_OK;
}

YResult YImageFileIsOpen(HYImageFile hImageFile, YBool* pValue)
{
    Y_RETURN_IF_FAILED(beginImageFileCall(hImageFile));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = imageFileOf(hImageFile)->isOpen;
    return Y_OK;
}

// Works on a closed file too, since closing keeps the format. The handle is one of the registry's
// static objects, so the caller has nothing to free.
YResult YImageFileGetImageFormat(HYImageFile hImageFile, HYImageFormat* pValue)
{
    Y_RETURN_IF_FAILED(beginImageFileCall(hImageFile));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = imageFileOf(hImageFile)->imageFormat;
    return Y_OK;
}

} // extern "C"
