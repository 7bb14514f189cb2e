// The video file reader: one capturer with one file capturer holding the one file.
#include "modules/videofile/YVideoReader.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObjectInternal.h"
#include "core/YStrings.h"
#include "images/YImageCopy.h"
#include "modules/capture/CaptureFactory.h"
#include "modules/capture/MultipletCapabilities.h"
#include "modules/capture/file/FileCapturer.h"
#include "modules/videofile/YVideoReaderInternal.h"

#include <new>

using namespace capture;
using videofile::VideoReader;
using videofile::readerOf;

namespace {

// Stops playback before anything is released, then releases the file capturer, then the capturer
// it was attached to, and frees the instance last because all these pointers live in it. The null
// checks let it run on a reader whose opening failed partway, for instance when no file capturer
// could be created.
void freeReader(HYObject hObject)
{
    VideoReader* reader = readerOf(hObject);
    try {
        if (reader->capture != nullptr) reader->capture->Stop();
    } catch (...) {
        // Freeing goes on whatever stopping raised.
    }
    if (reader->fileCapturer != nullptr) reader->fileCapturer->Release();
    if (reader->capturer != nullptr) reader->capturer->Release();
    YObjectFreeInstance(hObject);
}

YResult failed(YResult code, const YWChar* message)
{
    return y::raise(code, message);
}

YResult checkReader(HYVideoReader hReader)
{
    return y::checkHandle(hReader, YVideoReaderTypeDescriptor(), L"hReader");
}

YResult checkReaderWithFile(HYVideoReader hReader)
{
    // The handle is checked first because readerOf is a plain cast and the next line reads through
    // its result.
    Y_RETURN_IF_FAILED(checkReader(hReader));
    if (readerOf(hReader)->files == nullptr) return failed(Y_ERROR_INVALID_OPERATION, L"Video file was not set");
    return Y_OK;
}

// Shared by start, which refuses a suspended reader, and by the step, which refuses a running one.
const YWChar* const inappropriateState = L"Video reader is in an inappropriate state";

// The name as the file layer takes it. Names are kept as given: the '/' to '\'
// replacement of Windows paths has no place in a Linux path.
YResult copyName(const YWChar* fileName, YWChar** pCopy)
{
    YInt32 length = 0;
    Y_RETURN_IF_FAILED(YStringGetLengthW(fileName, &length));
    void* block = nullptr;
    // One character more than the length leaves room for the terminator: a name of 5 characters
    // takes 6.
    Y_RETURN_IF_FAILED(YMemAlloc((static_cast<size_t>(length) + 1) * sizeof(YWChar), &block));
    YWChar* copy = static_cast<YWChar*>(block);
    YResult result = YStringCopyW(fileName, copy);
    if (result < 0) {
        // The caller receives the copy only on success, so a failed copy has to be freed here.
        YMemFree(copy);
        return result;
    }
    *pCopy = copy;
    return Y_OK;
}

// Fills in the four interface pointers of the reader. Whatever was created before a failure stays
// in the reader and is released by freeReader, so the early returns clean up nothing.
YResult createCaptureObjects(VideoReader* reader)
{
    reader->capturer = Capturer2CreateObject("Capturer2");
    if (reader->capturer == nullptr) return failed(Y_ERROR_FAILED, L"Could not create capturing object");
    reader->fileCapturer = FileCapturerCreateObject("FileCapturer");
    if (reader->fileCapturer != nullptr) {
        // Both interfaces are asked for only once both objects exist; the single test below then
        // covers a missing object and a missing interface alike.
        reader->capture = static_cast<ICapturer2*>(reader->capturer->QueryInterface("ICapturer2"));
        reader->files = static_cast<IFileCapturerConfig*>(reader->fileCapturer->QueryInterface("IFileCapturerConfig"));
    }
    if (reader->fileCapturer == nullptr || reader->capture == nullptr || reader->files == nullptr) {
        return failed(Y_ERROR_FAILED, L"Could not create file decoder object");
    }
    if (reader->files->AttachCapturer(reader->capture) != 0) return failed(Y_ERROR_FAILED, L"Failed initialising codec");
    return Y_OK;
}

YResult addFile(VideoReader* reader, const YWChar* name)
{
    // Besides its result the call fills in fileIndex, which every later call on this file passes
    // along. Results 1 to 4 become errors; any other value counts as success.
    switch (reader->files->AddFileW(name, &reader->fileIndex, 10000)) {
    case 1: return failed(Y_ERROR_FAILED, L"Direct Show error");
    case 2: return failed(Y_ERROR_FILE_NOT_FOUND, L"Video file either not found or invalid");
    case 3: return failed(Y_ERROR_FAILED, L"Could not obtain media file information");
    case 4: return failed(Y_ERROR_FAILED, L"Could not find sutable decoder");
    default: return Y_OK;
    }
}

// Sets the capturer up for the file and reads its size, rate and frame count; false
// when any of it fails.
bool readVideoProperties(VideoReader* reader)
{
    // Declared outside the try block so that the handler can release it too when a later call
    // throws.
    IMultipletCapabilities* caps = nullptr;
    try {
        reader->capture->Setup(1);
        // Opening always sets running mode here; YVideoReaderOpenSuspended switches it off
        // afterwards.
        reader->files->SetRunningMode(reader->fileIndex, true);
        caps = reader->capture->GetDeviceCapabilities(reader->fileIndex);
        bool ok = caps != nullptr && caps->GetFormatCount(0) != 0;
        float rate = 0.0f;
        if (ok) {
            caps->GetFormatSize(0, 0, &reader->width, &reader->height);
            caps->GetFormatFrameRate(0, 0, &rate);
            reader->frameRate = rate;
            // Only the count uses the snapped rate; frameRate keeps the reported one for
            // framePosition. For 10 s (100000000 units) at 25.0004 fps the snapped rate gives 250
            // frames, where the raw rate would give 250.004 and round up to 251.
            auto count = videofile::frameCountOf(reader->files->GetDuration(reader->fileIndex),
                                                 videofile::snapFrameRate(rate));
            ok = count.has_value();
            if (ok) reader->frameCount = *count;
            reader->nextFrame = 0;
        }
        if (caps != nullptr) caps->Release();
        return ok;
    } catch (...) {
        if (caps != nullptr) caps->Release();
        return false;
    }
}

// The order matters: adding the file needs the attached capturer, and reading the properties needs
// the fileIndex that adding yields.
YResult openReader(const YWChar* name, HYObject hReader)
{
    VideoReader* reader = readerOf(hReader);
    Y_RETURN_IF_FAILED(createCaptureObjects(reader));
    Y_RETURN_IF_FAILED(addFile(reader, name));
    if (!readVideoProperties(reader)) {
        return failed(Y_ERROR_FAILED, L"Failed opening file (probably no file or codec found)");
    }
    return Y_OK;
}

// Tells no frame yet (NULL image, success) from a stream that has stalled or ended.
YResult noFrameResult(VideoReader* reader, HYImage* pHImage)
{
    int64_t position = 0;
    int64_t duration = 0;
    try {
        position = reader->files->GetCurrentPosition(reader->fileIndex);
        duration = reader->files->GetDuration(reader->fileIndex);
    } catch (...) {
        return failed(Y_ERROR_IO, L"Timeout occoured while waiting for a frame");
    }
    // Position 0 means playback has not moved yet, so the missing frame is no error.
    if (position == 0) {
        *pHImage = nullptr;
        return Y_OK;
    }
    // A duration of 0 cannot mark an end, so without the first test every position would count as
    // past it. With a duration of 100000000, position 100000000 is the end, while 60000000 falls
    // through to the error below.
    if (duration > 0 && position >= duration) return failed(Y_ERROR_END_OF_STREAM, L"Reached the end of stream");
    return failed(Y_ERROR_IO, L"Could not retrieve a frame for unknown reason");
}

YResult readFrame(VideoReader* reader, HYImage* pHImage)
{
    // A true result means that no frame set was obtained.
    if (reader->capture->GrabFrameSet()) return noFrameResult(reader, pHImage);
    HYImage image = reader->capture->GetFrameImage(0, 0);
    HYImage clone = nullptr;
    // The caller gets a clone because YVideoReaderReadFrame releases the frame set right after
    // this function returns.
    Y_RETURN_IF_FAILED(YImageClone(image, &clone));
    *pHImage = clone;
    return Y_OK;
}

// Runs an operation that may raise; what it raises becomes -1 with the text, -4 when
// memory ran out.
template <class Operation>
YResult guarded(const YWChar* message, Operation operation)
{
    // An error that the operation returns passes through with its own code and text; only
    // exceptions are translated, so none reaches the C callers. The bad_alloc handler must stay
    // ahead of the general one, which would otherwise take it as well.
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    } catch (...) {
        return failed(Y_ERROR_FAILED, message);
    }
}

} // namespace

Y_DEFINE_TYPE(YVideoReader, YObjectTypeDescriptor, Y_FALSE, VideoReader, freeReader, 0, nullptr, nullptr)

extern "C" {

YResult YVideoReaderOpen(const YWChar* fileName, HYVideoReader* pHReader)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(fileName);
    Y_CHECK_NOT_NULL(pHReader);
    *pHReader = nullptr;
    YWChar* name = nullptr;
    Y_RETURN_IF_FAILED(copyName(fileName, &name));
    HYObject hReader = nullptr;
    YResult result = YObjectCreateInstance(YVideoReaderTypeDescriptor(), &hReader);
    if (result >= 0) {
        result = guarded(L"Failed opening file (probably no file or codec found)",
                         [&] { return openReader(name, hReader); });
    }
    // Reached on success and failure alike, since guarded lets no exception past.
    YMemFree(name);
    if (result < 0) {
        // Runs freeReader, which copes with however far the opening got.
        if (hReader != nullptr) YObjectFree(hReader);
        return result;
    }
    *pHReader = hReader;
    return Y_OK;
}

YResult YVideoReaderOpenSuspended(const YWChar* fileName, HYVideoReader* pHReader)
{
    // On failure the open has already freed its reader, so nothing is left to undo here.
    Y_RETURN_IF_FAILED(YVideoReaderOpen(fileName, pHReader));
    VideoReader* reader = readerOf(*pHReader);
    YResult result = guarded(L"Failed starting decoder in suspended mode", [&] {
        // The mode is switched before the capturer starts, so the file does not begin by playing
        // in real time.
        reader->files->SetRunningMode(reader->fileIndex, false);
        reader->capture->Start();
        return Y_OK;
    });
    if (result < 0) {
        YObjectFree(*pHReader);
        *pHReader = nullptr;
    }
    return result;
}

YResult YVideoReaderStart(HYVideoReader hReader)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkReaderWithFile(hReader));
    VideoReader* reader = readerOf(hReader);
    return guarded(L"Failed switching to automatic playback and/or starting", [&] {
        // A reader opened in suspended mode is turned away here, before the capturer is touched.
        if (!reader->files->GetRunningMode(reader->fileIndex, nullptr)) {
            return failed(Y_ERROR_INVALID_OPERATION, inappropriateState);
        }
        reader->capture->Start();
        return Y_OK;
    });
}

YResult YVideoReaderStop(HYVideoReader hReader)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkReaderWithFile(hReader));
    VideoReader* reader = readerOf(hReader);
    return guarded(L"Failed switching to manual playback and/or stopping", [&] {
        reader->capture->Stop();
        return Y_OK;
    });
}

YResult YVideoReaderSeekNextFrame(HYVideoReader hReader)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkReader(hReader));
    VideoReader* reader = readerOf(hReader);
    // The end of the stream is told before whether a file is set.
    if (reader->nextFrame >= reader->frameCount) return failed(Y_ERROR_END_OF_STREAM, L"Reached the end of stream");
    // Comes before the lambda because that uses files without a check of its own.
    Y_RETURN_IF_FAILED(checkReaderWithFile(hReader));
    return guarded(L"Could not set position", [&] {
        if (reader->files->GetRunningMode(reader->fileIndex, nullptr)) {
            return failed(Y_ERROR_INVALID_OPERATION, inappropriateState);
        }
        // Frame 0 is at 0 and, at 25 fps, frame 3 at 1200000. A rate of 0 never reaches this
        // division: it gives a frame count of 0, so the end of the stream is reported first.
        reader->files->SetPosition(reader->fileIndex, videofile::framePosition(reader->nextFrame, reader->frameRate),
                                   mediaFileSeekAbsolute);
        // Counted only after the position was set; if that throws, the next call tries the same
        // frame again.
        ++reader->nextFrame;
        return Y_OK;
    });
}

YResult YVideoReaderReadFrame(HYVideoReader hReader, HYImage* pHImage)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkReaderWithFile(hReader));
    Y_CHECK_NOT_NULL(pHImage);
    VideoReader* reader = readerOf(hReader);
    YResult result = guarded(L"Timeout occoured while waiting for a frame", [&] { return readFrame(reader, pHImage); });
    // Runs whether or not a frame was read, and only after readFrame has made its clone. The
    // result of the read is kept even when the release throws.
    try {
        reader->capture->ReleaseFrameSet();
    } catch (...) {
        // A refused release leaves the frame set to the next grab.
    }
    return result;
}

} // extern "C"
