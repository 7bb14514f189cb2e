// Directories and files that only their owner may read: the operating-system piece under
// the application's data directory, configuration and database.
//
// Each call returns 0 on success or the errno value of the failing system call, whose
// name the comment gives, so that the caller can report it.
#pragma once

namespace platform {

// Creates the directory with mode 0700 whatever the umask ("mkdir", then "chmod"). A
// directory that already exists is success and is left as it is; anything else at the
// path fails with EEXIST.
int makePrivateDirectory(const char* path);

// Creates the file empty with mode 0600 whatever the umask when it is missing ("open",
// then "fchmod"); an existing file is left as it is. A symbolic link at the path is
// not followed (ELOOP).
int ensurePrivateFile(const char* path);

// Replaces whatever file is at the path with a new empty one of mode 0600 ("unlink",
// then as ensurePrivateFile), so that nothing of an older file, its mode or a link
// placed there survives.
int replaceWithPrivateFile(const char* path);

} // namespace platform
