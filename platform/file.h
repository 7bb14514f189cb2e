// Files through POSIX descriptors: the operating-system piece under the core's file
// stream. Each call returns 0 on success or the errno value of the failure, so the
// caller can report it with the failing call's name.
#pragma once

#include <cstdint>

namespace platform {

// A file descriptor; 0 is a valid one, negative means none.
using FileHandle = int;
constexpr FileHandle noFile = -1;

// What opening does when the file exists or is missing.
enum class FileDisposition {
    openAlways,       // open, or create when missing
    createAlways,     // create, or truncate when present
    createNew,        // create; fail when present
    openExisting,     // open; fail when missing
    truncateExisting, // open and truncate; fail when missing
};

enum class FileOrigin { begin, current, end };

// Opens path (bytes as they are, UTF-8 by convention) close-on-exec; new files get
// mode 0666 less the umask. The external call is "open".
int fileOpen(const char* path, bool read, bool write, FileDisposition disposition, FileHandle* handle);
void fileClose(FileHandle handle);
// Reads until count bytes or the end of the file; "read".
int fileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t* countRead);
// Writes until count bytes are written or the system writes none; "write".
int fileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t* countWritten);
// "lseek"; the new position from the start goes to *position when given.
int fileSeek(FileHandle handle, int64_t offset, FileOrigin origin, int64_t* position);
// Cuts or extends the file at length; "ftruncate".
int fileTruncate(FileHandle handle, int64_t length);
// "fsync".
int fileSync(FileHandle handle);
// "fstat".
int fileSize(FileHandle handle, int64_t* size);

} // namespace platform
