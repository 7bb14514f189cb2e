/* The file stream: a stream over an open file descriptor, readable and writable as
 * its access says and always seekable.
 *
 * Narrow paths (functions ending in A) are UTF-8 and reach the system as they are;
 * wide paths are converted to UTF-8. The share flags are checked and accepted but
 * have no effect: POSIX has no sharing modes, so other openers are never locked out.
 * Files are opened close-on-exec. Failures of system calls are recorded with the
 * call's name (open, read, write, lseek, ftruncate, fsync, fstat) and the C
 * library's text; a missing file is -21 with the path as the parameter name. */
#ifndef VIGILUX_CORE_YFILESTREAM_H
#define VIGILUX_CORE_YFILESTREAM_H

#include "core/YStream.h"

/* How the file is opened or created. */
typedef YInt32 YFileMode;
enum {
    yfmAppend = 0,      /* open or create; with yfaWrite the position starts at the end */
    yfmCreate = 1,      /* create or overwrite */
    yfmCreateNew = 2,   /* create; fails when the file exists */
    yfmOpen = 3,        /* open an existing file */
    yfmOpenOrCreate = 4,/* open or create */
    yfmTruncate = 5     /* open an existing file and empty it; yfaWrite only */
};

typedef YInt32 YFileAccess;
enum {
    yfaRead = 1,
    yfaWrite = 2,
    yfaReadWrite = 3
};

/* What others may do while the file is open (no effect on this platform). */
typedef YInt32 YFileShare;
enum {
    yfsNone = 0,
    yfsRead = 1,
    yfsWrite = 2,
    yfsReadWrite = 3
};

/* A file descriptor; negative means none. */
typedef YInt32 YFileHandle;

Y_BEGIN_C_DECLS

HYType YFileStreamTypeDescriptor(void);

YResult YFileStreamCreateA(const char* szPath, YFileMode mode, YFileAccess access, YFileShare share,
                           HYStream* pHStream);
YResult YFileStreamCreateW(const YWChar* szPath, YFileMode mode, YFileAccess access, YFileShare share,
                           HYStream* pHStream);
/* yfmOpen, yfaRead, yfsRead. */
YResult YFileStreamOpenReadA(const char* szPath, HYStream* pHStream);
YResult YFileStreamOpenReadW(const YWChar* szPath, HYStream* pHStream);
/* yfaWrite for yfmAppend and yfmTruncate, yfaReadWrite otherwise; yfsNone. */
YResult YFileStreamCreateWithModeA(const char* szPath, YFileMode mode, HYStream* pHStream);
YResult YFileStreamCreateWithModeW(const YWChar* szPath, YFileMode mode, HYStream* pHStream);
/* yfsRead with yfaRead, yfsNone otherwise. */
YResult YFileStreamCreateWithAccessA(const char* szPath, YFileMode mode, YFileAccess access, HYStream* pHStream);
YResult YFileStreamCreateWithAccessW(const YWChar* szPath, YFileMode mode, YFileAccess access, HYStream* pHStream);
/* Wraps an open descriptor at its current position; closes it on Close only with
 * ownsHandle. */
YResult YFileStreamCreateFromHandle(YFileHandle handle, YFileAccess access, YBool ownsHandle, HYStream* pHStream);

/* The descriptor, which stays the stream's. */
YResult YFileStreamGetHandle(HYStream hStream, YFileHandle* pValue);

Y_END_C_DECLS

#endif
