/*
 * Turns each operation into one or more POSIX calls and hands back errno as the result. Reads and
 * writes loop over partial transfers, and calls that a signal interrupted are repeated, except for
 * close and fsync. The descriptor's own file offset links the calls: fileRead and fileWrite move
 * it, and fileSeek sets it.
 */
#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int openFlags(bool read, bool write, FileDisposition disposition)
{
    // With neither read nor write asked for, the file is opened read-only.
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case FileDisposition::openAlways: return flags | O_CREAT;
    case FileDisposition::createAlways: return flags | O_CREAT | O_TRUNC;
    // O_EXCL joins the check and the creation in one step, so two processes cannot both create the
    // file.
    case FileDisposition::createNew: return flags | O_CREAT | O_EXCL;
    case FileDisposition::openExisting: return flags;
    case FileDisposition::truncateExisting: return flags | O_TRUNC;
    }
    return flags;
}

int whence(FileOrigin origin)
{
    switch (origin) {
    case FileOrigin::begin: return SEEK_SET;
    case FileOrigin::end: return SEEK_END;
    case FileOrigin::current: break;
    }
    return SEEK_CUR;
}

} // namespace

int fileOpen(const char* path, bool read, bool write, FileDisposition disposition, FileHandle* handle)
{
    int descriptor;
    do {
        descriptor = ::open(path, openFlags(read, write, disposition), 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return errno;
    *handle = descriptor;
    return 0;
}

void fileClose(FileHandle handle)
{
    // Not retried on EINTR: on Linux the descriptor is released whatever close reports.
    ::close(handle);
}

int fileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t* countRead)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            // Nothing was transferred, so the same range is asked for again. Any other error still
            // reports the bytes that arrived before it.
            if (errno == EINTR) continue;
            *countRead = done;
            return errno;
        }
        // The end of the file is a success with a short count; callers must compare countRead with
        // count to notice it.
        if (n == 0) break; // end of file
        done += static_cast<uint32_t>(n);
    }
    *countRead = done;
    return 0;
}

int fileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t* countWritten)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            *countWritten = done;
            return errno;
        }
        // This also returns 0, so a short countWritten is the only sign that bytes are left over.
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    *countWritten = done;
    return 0;
}

int fileSeek(FileHandle handle, int64_t offset, FileOrigin origin, int64_t* position)
{
    off_t result = ::lseek(handle, static_cast<off_t>(offset), whence(origin));
    if (result < 0) return errno;
    if (position != nullptr) *position = result;
    return 0;
}

int fileTruncate(FileHandle handle, int64_t length)
{
    int result;
    do {
        result = ::ftruncate(handle, static_cast<off_t>(length));
    } while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}

int fileSync(FileHandle handle)
{
    return ::fsync(handle) < 0 ? errno : 0;
}

int fileSize(FileHandle handle, int64_t* size)
{
    struct stat status;
    if (::fstat(handle, &status) < 0) return errno;
    *size = status.st_size;
    return 0;
}

} // namespace platform
