/*
 * Wraps readlink, getcwd, chdir, the directory calls and stat, turning their failures into errno
 * values and filling the results only on success. The length of the program path and of the
 * working directory is not known in advance, so both start with 256 bytes and double the buffer
 * until the answer fits.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

int programPath(std::string* path)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return errno;
        // readlink cuts a long path silently, so a full buffer proves nothing: a result of 256 in
        // 256 bytes leads to another try with 512.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            *path = std::move(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2); // the link may have been cut short: read again
    }
}

// A path without a slash gives an empty string; /a/b gives /a.
std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int currentDirectory(std::string* path)
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            *path = std::move(buffer);
            return 0;
        }
        if (errno != ERANGE) return errno;
        buffer.resize(buffer.size() * 2);
    }
}

int changeDirectory(const char* path)
{
    return ::chdir(path) == 0 ? 0 : errno;
}

int listDirectory(const char* path, std::vector<std::string>* names, const char** failedCall)
{
    std::unique_ptr<DIR, DirectoryClose> directory(::opendir(path));
    if (!directory) {
        *failedCall = "opendir";
        return errno;
    }
    std::vector<std::string> found;
    for (;;) {
        // readdir returns NULL both at the end and on failure, and only errno tells them apart. It
        // is cleared before each call because the work in between may have changed it.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) break;
        if (!isDotEntry(entry->d_name)) found.emplace_back(entry->d_name);
    }
    if (errno != 0) {
        *failedCall = "readdir";
        return errno;
    }
    std::sort(found.begin(), found.end());
    *names = std::move(found);
    return 0;
}

int writableByOthers(const char* path, bool* writable, bool* isRegularFile)
{
    struct stat status {};
    if (::stat(path, &status) != 0) return errno;
    // Mode 0664 counts as writable through its group bit; 0755 does so only when the owner is
    // neither root nor the effective user.
    bool foreignOwner = status.st_uid != ::geteuid() && status.st_uid != 0;
    *writable = foreignOwner || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    *isRegularFile = S_ISREG(status.st_mode);
    return 0;
}

} // namespace platform
