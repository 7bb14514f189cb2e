// The program's own path, the process's working directory, sorted directory listings
// and the ownership check of files that the program runs: the operating-system piece
// under the device manager's module loader.
//
// Each call returns 0 on success or the errno value of the failing system call, whose
// name the comment gives, so that the caller can report it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The absolute path of the running program's file ("readlink" of /proc/self/exe).
int programPath(std::string* path);

// The directory part of an absolute path: everything before its last '/' ("/" for a
// file in the root).
std::string directoryOf(const std::string& path);

// The working directory as an absolute path ("getcwd").
int currentDirectory(std::string* path);

// Makes path the working directory ("chdir").
int changeDirectory(const char* path);

// The names of the entries of a directory, "." and ".." left out, sorted by their
// bytes ("opendir", then "readdir"; *failedCall names the one that failed).
int listDirectory(const char* path, std::vector<std::string>* names, const char** failedCall);

// Whether another user could change what runs from path ("stat"): true when it is not
// owned by the effective user or by root, or when its group or every user may write to
// it. *isRegularFile tells a plain file (after links) from anything else.
int writableByOthers(const char* path, bool* writable, bool* isRegularFile);

} // namespace platform
