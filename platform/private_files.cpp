/*
 * Creates directories and files with owner-only modes, setting the mode a second time after
 * creation because the umask can remove bits. Both file functions share one exclusive create and
 * differ in how they treat a file that is already there.
 */
#include "platform/private_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t privateDirectoryMode = S_IRWXU;
constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;

bool isDirectory(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates the file exclusively; the umask may take bits away, so the mode is set again
// on the open descriptor.
int createPrivateFile(const char* path)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFileMode);
    if (fd < 0) return errno;
    const int result = fchmod(fd, privateFileMode) == 0 ? 0 : errno;
    close(fd);
    return result;
}

} // namespace

int makePrivateDirectory(const char* path)
{
    if (mkdir(path, privateDirectoryMode) != 0) {
        // Saved because the stat in isDirectory may overwrite errno.
        const int error = errno;
        return error == EEXIST && isDirectory(path) ? 0 : error;
    }
    return chmod(path, privateDirectoryMode) == 0 ? 0 : errno;
}

int ensurePrivateFile(const char* path)
{
    const int result = createPrivateFile(path);
    return result == EEXIST ? 0 : result;
}

int replaceWithPrivateFile(const char* path)
{
    if (unlink(path) != 0 && errno != ENOENT) return errno;
    // If another file appears after the unlink, the exclusive create returns EEXIST instead of
    // using it.
    return createPrivateFile(path);
}

} // namespace platform
