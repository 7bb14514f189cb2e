/* Start-up and shut-down of the core runtime, and the library information record
 * that every library reports about itself. */
#ifndef VIGILUX_CORE_YCORE_H
#define VIGILUX_CORE_YCORE_H

#include "core/YTypes.h"

typedef struct YLibraryInfoW_ {
    YWChar title[128];
    YWChar product[128];
    YWChar company[64];
    YWChar notice[192];
    YInt32 versionMajor;
    YInt32 versionMinor;
    YInt32 versionBuild;
    YInt32 versionRevision;
    YInt32 reserved; /* always 0 */
} YLibraryInfoW;

typedef struct YLibraryInfoA_ {
    char title[128];
    char product[128];
    char company[64];
    char notice[192];
    YInt32 versionMajor;
    YInt32 versionMinor;
    YInt32 versionBuild;
    YInt32 versionRevision;
    YInt32 reserved; /* always 0 */
} YLibraryInfoA;

Y_BEGIN_C_DECLS

/* Run once by the program before its first library call, and once after its last. */
void YCoreStartup(void);
void YCoreShutdown(void);
/* Run by a thread that used the libraries before it ends. */
void YCoreThreadExit(void);

YResult YCoreGetInfoW(YLibraryInfoW* pInfo);
YResult YCoreGetInfoA(YLibraryInfoA* pInfo);

/* 256 bytes: entry i is i with its eight bits reversed. */
const YByte* YGetBitReverseTable(void);

Y_END_C_DECLS

#endif
