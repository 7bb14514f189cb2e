// The file stream: the stream operations over a file descriptor, and its creators.
#include "core/YFileStream.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObjectInternal.h"
#include "core/YStreamInternal.h"
#include "core/YStrings.h"
#include "platform/file.h"

#include <type_traits>

namespace {

// Implements a stream over a file descriptor and the functions that create one. Creators that take
// a path go through create, which checks the arguments, and openFile, which opens the descriptor;
// wrapHandle then ties it to a new stream object, and creation from an existing descriptor enters
// at that last step. From then on the functions in operations recover the FileStream from the
// stream handle and work on its descriptor. Platform calls return an error number, 0 for success,
// which is raised together with the name of the system call.
struct FileStream {
    YStream base;
    YFileHandle handle; // platform::noFile after Close
    YBool ownsHandle;   // Close closes the descriptor
};

// The cast works because base is the first member, so a stream handle and its FileStream share one
// address. base must stay first.
FileStream* fileOf(HYStream hStream) { return reinterpret_cast<FileStream*>(hStream); }

namespace operations {

void close(HYStream hStream)
{
    FileStream* stream = fileOf(hStream);
    // A descriptor that was only lent to the stream stays open for its owner; the stream just
    // forgets it below.
    if (stream->ownsHandle) platform::fileClose(stream->handle);
    stream->handle = platform::noFile;
    stream->base.isOpen = Y_FALSE;
}

// Nothing to release: a FileStream holds no memory of its own, and its descriptor is dealt with in
// close.
void free(HYStream) {}

YResult flush(HYStream hStream)
{
    int error = platform::fileSync(fileOf(hStream)->handle);
    return error != 0 ? y::raiseErrno(error, "fsync") : Y_OK;
}

YResult getLength(HYStream hStream, YInt64* pValue)
{
    int error = platform::fileSize(fileOf(hStream)->handle, pValue);
    return error != 0 ? y::raiseErrno(error, "fstat") : Y_OK;
}

// Cuts or extends the file; the position is left at the new end.
YResult setLength(HYStream hStream, YInt64 value)
{
    YFileHandle handle = fileOf(hStream)->handle;
    int error = platform::fileTruncate(handle, value);
    if (error != 0) return y::raiseErrno(error, "ftruncate");
    // ftruncate does not move the position, so it is set separately. Cutting a 250-byte file to
    // 100 while at position 200 ends at 100. If this step fails, the length has already changed.
    error = platform::fileSeek(handle, value, platform::FileOrigin::begin, nullptr);
    return error != 0 ? y::raiseErrno(error, "lseek") : Y_OK;
}

YResult getPosition(HYStream hStream, YInt64* pValue)
{
    // Moving by 0 from the current position reports the position without changing it.
    int error = platform::fileSeek(fileOf(hStream)->handle, 0, platform::FileOrigin::current, pValue);
    return error != 0 ? y::raiseErrno(error, "lseek") : Y_OK;
}

YResult setPosition(HYStream hStream, YInt64 value)
{
    int error = platform::fileSeek(fileOf(hStream)->handle, value, platform::FileOrigin::begin, nullptr);
    return error != 0 ? y::raiseErrno(error, "lseek") : Y_OK;
}

// From the end the target is the length plus offset; every origin but the start and
// the end counts from the current position. A target before the start is refused by
// the system.
YResult seek(HYStream hStream, YInt64 offset, YSeekOrigin origin)
{
    // With a length of 100, ysoEnd and offset -10 lead to position 90; from position 40,
    // ysoCurrent-style counting with offset -10 leads to 30.
    platform::FileOrigin from = origin == ysoBegin ? platform::FileOrigin::begin
        : origin == ysoEnd                         ? platform::FileOrigin::end
                                                   : platform::FileOrigin::current;
    int error = platform::fileSeek(fileOf(hStream)->handle, offset, from, nullptr);
    return error != 0 ? y::raiseErrno(error, "lseek") : Y_OK;
}

// Reading fewer bytes than asked is not an error here, so callers have to look at *pCountRead.
YResult read(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead)
{
    int error = platform::fileRead(fileOf(hStream)->handle, pBuffer, count, pCountRead);
    return error != 0 ? y::raiseErrno(error, "read") : Y_OK;
}

YResult readByte(HYStream hStream, YInt32* pValue)
{
    YByte value = 0;
    YUInt32 countRead = 0;
    // On failure this returns before *pValue is written. A successful read of 0 bytes means the
    // end of the file and becomes -1, which the wider result type keeps apart from byte values.
    Y_RETURN_IF_FAILED(read(hStream, &value, 1, &countRead));
    *pValue = countRead == 1 ? value : -1;
    return Y_OK;
}

// Writes all bytes or fails; a short write is -14 with the given message.
YResult writeAll(HYStream hStream, const void* pBuffer, YUInt32 count, const YWChar* shortWriteMessage)
{
    YUInt32 written = 0;
    int error = platform::fileWrite(fileOf(hStream)->handle, pBuffer, count, &written);
    // A system error is raised before the count is compared, so the short-write message is used
    // only when the system reported no error. With count 0 the comparison is 0 < 0 and the call
    // succeeds.
    if (error != 0) return y::raiseErrno(error, "write");
    return written < count ? y::raise(Y_ERROR_IO, shortWriteMessage) : Y_OK;
}

YResult writeByte(HYStream hStream, YByte value)
{
    return writeAll(hStream, &value, 1, L"Byte was not written to a file");
}

YResult write(HYStream hStream, const void* pBuffer, YUInt32 count)
{
    return writeAll(hStream, pBuffer, count, L"Not all bytes were written to the file");
}

} // namespace operations

} // namespace

// The operations are matched by position, and readByte stands before read and writeByte before
// write.
Y_DEFINE_STREAM_TYPE(YFileStream, FileStream, operations::close, operations::free, operations::flush,
                     operations::getLength, operations::setLength, operations::getPosition, operations::setPosition,
                     operations::seek, operations::readByte, operations::read, operations::writeByte,
                     operations::write)

namespace {

bool isValidAccess(YFileAccess access) { return access >= yfaRead && access <= yfaReadWrite; }
// Tests a bit instead of comparing values, so an access that combines reading and writing passes
// both this test and canWrite.
bool canRead(YFileAccess access) { return (access & yfaRead) != 0; }
bool canWrite(YFileAccess access) { return (access & yfaWrite) != 0; }

// A stream over an open descriptor; the caller closes the descriptor when this fails.
YResult wrapHandle(YFileHandle handle, YFileAccess access, YBool ownsHandle, HYStream* pHStream)
{
    HYStream hStream = nullptr;
    // This is the only step that can fail, so a failure leaves *pHStream unwritten and the
    // descriptor untouched. Once the fields below are set, the stream closes the descriptor itself
    // if ownsHandle is set.
    Y_RETURN_IF_FAILED(YStreamCreateInstance(YFileStreamTypeDescriptor(), canRead(access), canWrite(access), Y_TRUE,
                                             &hStream));
    FileStream* stream = fileOf(hStream);
    stream->handle = handle;
    stream->ownsHandle = ownsHandle;
    *pHStream = hStream;
    return Y_OK;
}

platform::FileDisposition dispositionOf(YFileMode mode)
{
    switch (mode) {
    case yfmCreate: return platform::FileDisposition::createAlways;
    case yfmCreateNew: return platform::FileDisposition::createNew;
    case yfmOpen: return platform::FileDisposition::openExisting;
    case yfmTruncate: return platform::FileDisposition::truncateExisting;
    // create has already refused modes outside the enum's range, so a stray value does not end up
    // being opened as openAlways.
    default: return platform::FileDisposition::openAlways; // yfmAppend, yfmOpenOrCreate
    }
}

// The failure of open, with the path as the caller gave it (the parameter name of -21).
YResult raiseOpenFailure(int error, const char* utf8Path, const YWChar* widePath)
{
    // The wide creators pass their original path, which needs no conversion back from UTF-8.
    if (widePath != nullptr) return y::raiseErrno(error, "open", widePath);
    YWChar* converted = nullptr;
    // Any failed conversion leaves converted NULL, so the open error is still raised, only without
    // a path.
    if (YStringUtf8ToWDup(utf8Path, &converted) < 0) converted = nullptr; // not UTF-8: no path to name
    YResult code = y::raiseErrno(error, "open", converted);
    // Freed only after raiseErrno has used the path.
    YMemFree(converted);
    return code;
}

YResult openFile(const char* utf8Path, const YWChar* widePath, YFileMode mode, YFileAccess access,
                 HYStream* pHStream)
{
    platform::FileHandle handle = platform::noFile;
    int error = platform::fileOpen(utf8Path, canRead(access), canWrite(access), dispositionOf(mode), &handle);
    if (error != 0) return raiseOpenFailure(error, utf8Path, widePath);
    // Appending starts at the end once; later writes go wherever the position is.
    if (mode == yfmAppend && access == yfaWrite) {
        error = platform::fileSeek(handle, 0, platform::FileOrigin::end, nullptr);
        if (error != 0) {
            // No stream exists yet to own the descriptor, so it is closed here once the error has
            // been raised.
            YResult code = y::raiseErrno(error, "lseek");
            platform::fileClose(handle);
            return code;
        }
    }
    YResult result = wrapHandle(handle, access, Y_TRUE, pHStream);
    // wrapHandle does not close the descriptor when it fails, so without this line it would leak.
    // On success the stream owns it, since Y_TRUE was passed.
    if (result < 0) platform::fileClose(handle);
    return result;
}

// The full creator for either path width; the share flags are checked, then ignored.
template <typename Char>
YResult create(const Char* szPath, YFileMode mode, YFileAccess access, YFileShare share, HYStream* pHStream)
{
    // Cleared before the checks, so a caller that passed a valid pointer finds NULL after any
    // failure below.
    if (pHStream != nullptr) *pHStream = nullptr;
    Y_CHECK_NOT_NULL(szPath);
    Y_CHECK_NOT_NULL(pHStream);
    if (!isValidAccess(access)) return y::raiseInvalid(L"access");
    if (share < yfsNone || share > yfsReadWrite) return y::raiseInvalid(L"share");
    if (mode == yfmAppend && access == yfaRead)
        return y::raise(Y_ERROR_ARGUMENT, L"mode yfmAppend specified with access yfaRead");
    // Truncating needs write access alone; even yfaReadWrite is refused, which is why
    // accessForMode picks yfaWrite for this mode.
    if (mode == yfmTruncate && access != yfaWrite)
        return y::raise(Y_ERROR_ARGUMENT, L"mode yfmTruncate specified with access other than yfaWrite");
    // An out-of-range mode matches neither combination above, so it still reaches this check. The
    // bounds rely on yfmAppend being the lowest mode and yfmTruncate the highest.
    if (mode < yfmAppend || mode > yfmTruncate) return y::raiseInvalid(L"mode");
    if constexpr (std::is_same_v<Char, char>) {
        // A narrow path is used as UTF-8 without conversion; the NULL tells raiseOpenFailure that
        // there is no wide original.
        return openFile(szPath, nullptr, mode, access, pHStream);
    } else {
        char* utf8Path = nullptr;
        Y_RETURN_IF_FAILED(YStringWToUtf8Dup(szPath, &utf8Path));
        // The UTF-8 copy is for opening the file, while szPath goes along so that an error can
        // name the path as given. The copy is freed on both outcomes.
        YResult result = openFile(utf8Path, szPath, mode, access, pHStream);
        YMemFree(utf8Path);
        return result;
    }
}

// Picks an access that create accepts for the mode: yfmAppend and yfmTruncate get yfaWrite, and
// the others get yfaReadWrite.
YFileAccess accessForMode(YFileMode mode)
{
    return mode == yfmAppend || mode == yfmTruncate ? yfaWrite : yfaReadWrite;
}

// The result only has to pass the range check in create, since sharing has no further effect
// there.
YFileShare shareForAccess(YFileAccess access) { return access == yfaRead ? yfsRead : yfsNone; }

} // namespace

extern "C" {

YResult YFileStreamCreateA(const char* szPath, YFileMode mode, YFileAccess access, YFileShare share,
                           HYStream* pHStream)
{
    return create(szPath, mode, access, share, pHStream);
}

YResult YFileStreamCreateW(const YWChar* szPath, YFileMode mode, YFileAccess access, YFileShare share,
                           HYStream* pHStream)
{
    return create(szPath, mode, access, share, pHStream);
}

YResult YFileStreamOpenReadA(const char* szPath, HYStream* pHStream)
{
    // yfmOpen maps to openExisting, so a missing file is an error and is not created.
    return create(szPath, yfmOpen, yfaRead, yfsRead, pHStream);
}

YResult YFileStreamOpenReadW(const YWChar* szPath, HYStream* pHStream)
{
    return create(szPath, yfmOpen, yfaRead, yfsRead, pHStream);
}

YResult YFileStreamCreateWithModeA(const char* szPath, YFileMode mode, HYStream* pHStream)
{
    return create(szPath, mode, accessForMode(mode), yfsNone, pHStream);
}

YResult YFileStreamCreateWithModeW(const YWChar* szPath, YFileMode mode, HYStream* pHStream)
{
    return create(szPath, mode, accessForMode(mode), yfsNone, pHStream);
}

YResult YFileStreamCreateWithAccessA(const char* szPath, YFileMode mode, YFileAccess access, HYStream* pHStream)
{
    return create(szPath, mode, access, shareForAccess(access), pHStream);
}

YResult YFileStreamCreateWithAccessW(const YWChar* szPath, YFileMode mode, YFileAccess access, HYStream* pHStream)
{
    return create(szPath, mode, access, shareForAccess(access), pHStream);
}

// Wraps a descriptor the caller already has. If this fails the caller still owns it, even when
// ownsHandle is set. The access is taken as stated and not compared with how the descriptor was
// opened.
YResult YFileStreamCreateFromHandle(YFileHandle handle, YFileAccess access, YBool ownsHandle, HYStream* pHStream)
{
    if (pHStream != nullptr) *pHStream = nullptr;
    if (handle < 0) return y::raiseNull(L"handle"); // 0 is a valid descriptor
    Y_CHECK_NOT_NULL(pHStream);
    if (!isValidAccess(access)) return y::raiseInvalid(L"access");
    return wrapHandle(handle, access, ownsHandle, pHStream);
}

// Hands out the stream's own descriptor, not a duplicate. When the stream owns it, the caller must
// not close it, and it stops being valid once the stream is closed.
YResult YFileStreamGetHandle(HYStream hStream, YFileHandle* pValue)
{
    Y_CHECK_HANDLE(hStream, YFileStreamTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(y::stream::checkOpen(hStream));
    *pValue = fileOf(hStream)->handle;
    return Y_OK;
}

} // extern "C"
