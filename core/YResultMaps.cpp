// Maps from system error numbers to result codes.
#include "core/YErrors.h"

#include <cerrno>
#include <cstdint>

namespace {

// Returns the code unchanged, so a case can store the path and return in one expression. The
// pointer itself is stored, not a copy of the text, so *pOutPath is valid only as long as the
// caller's string.
template <typename Path>
YResult handBack(YResult code, Path path, Path* pOutPath)
{
    if (pOutPath != nullptr) *pOutPath = path;
    return code;
}

// The template lets the narrow and wide entry points share one table.
template <typename Path>
YResult fromWin32(YUInt32 error, Path path, Path* pOutPath)
{
    // Clearing first means only error 2 leaves a path behind: error 3 returns -19 with *pOutPath
    // NULL even when a path was given.
    if (pOutPath != nullptr) *pOutPath = nullptr;
    switch (error) {
    case 1: case 50: return -6;
    case 2: return handBack(-21, path, pOutPath);
    case 3: return -19;
    case 4: case 16: case 17: case 19: case 21: case 25: case 29: case 30: case 33: case 39: case 51: case 53:
    case 54: case 55: case 67: case 82: case 88: case 108: case 109: case 110: case 112: case 132: case 183:
    case 223:
        return -14;
    case 5: case 32: case 65: return -24;
    case 8: case 14: return -4;
    case 15: return -20;
    case 38: return -15;
    case 111: case 206: return -23;
    case 120: return -5;
    case 122: case 160: case 161: return -10;
    case 534: return -8;
    // Error 0 is not listed either and gives -91, so call this only after a failure.
    default: return -91;
    }
}

} // namespace

extern "C" {

YResult YResultFromWin32ErrorA(YUInt32 win32Error, const char* path, const char** pOutPath)
{
    return fromWin32(win32Error, path, pOutPath);
}

YResult YResultFromWin32ErrorW(YUInt32 win32Error, const YWChar* path, const YWChar** pOutPath)
{
    return fromWin32(win32Error, path, pOutPath);
}

// Matched by symbolic errno name: the numbers differ between C libraries.
YResult YResultFromErrno(int errnoValue, YBool isDirectory, const YWChar* path, const YWChar** pOutPath)
{
    if (pOutPath != nullptr) *pOutPath = nullptr;
    switch (errnoValue) {
    case EPERM: case EACCES: return -24;
    // ENOENT does not tell a missing file from a missing directory, so the caller's flag decides:
    // -19 without a path, or -21 with it.
    case ENOENT: return isDirectory ? -19 : handBack(-21, path, pOutPath);
    // Names that share a number on some platform cannot both be labels in this switch; check that
    // before adding one.
    case EIO: case ENXIO: case EBUSY: case EEXIST: case EXDEV: case ENODEV: case ENOTDIR: case EISDIR:
    case ENFILE: case EMFILE: case ENOTTY: case EFBIG: case ENOSPC: case ESPIPE: case EROFS: case EMLINK:
    case EPIPE: case EDEADLK: case ENOLCK: case ENOTEMPTY:
        return -14;
    case E2BIG: case EINVAL: return -10;
    case ENOMEM: return -4;
    case EDOM: return -12;
    case ERANGE: return -17;
    case ENAMETOOLONG: return -23;
    case ENOSYS: return -6;
    case EILSEQ: return -13;
    default: return -94;
    }
}

YResult YResultFromHResult(YInt32 hresult, const YWChar* path, const YWChar** pOutPath)
{
    if (pOutPath != nullptr) *pOutPath = nullptr;
    // Failure codes are negative as YInt32, while the labels are unsigned: -2147467259 becomes
    // 0x80004005 and returns -1.
    switch (static_cast<uint32_t>(hresult)) {
    case 0x80004001u: case 0x800300FEu: return -5;
    case 0x80004005u: return -1;
    case 0x80004021u: return -6;
    case 0x80030002u: return handBack(-21, path, pOutPath);
    case 0x80030003u: return -19;
    case 0x80030004u: case 0x80030013u: case 0x80030019u: case 0x8003001Du: case 0x8003001Eu: case 0x80030021u:
    case 0x80030050u: case 0x80030070u: case 0x80030100u: case 0x80030103u:
        return -14;
    case 0x80030005u: case 0x80030020u: case 0x80070005u: return -24;
    case 0x80030008u: case 0x8007000Eu: return -4;
    case 0x80030057u: case 0x800300FCu: case 0x80070057u: return -10;
    // Wrapped Win32 errors are not unpacked through fromWin32, so an unlisted one such as
    // 0x80070002 ends here.
    default: return -92;
    }
}

} // extern "C"
