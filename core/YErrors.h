/* Result codes, the per-thread error record and the thread-local slots that hold it.
 *
 * A failing function fills the calling thread's record and returns a negative code;
 * callers pass the code up unchanged. Setters never fail visibly: when a record cannot
 * be built the thread is simply left without one. */
#ifndef VIGILUX_CORE_YERRORS_H
#define VIGILUX_CORE_YERRORS_H

#include "core/YTypes.h"

#define Y_OK 0
#define Y_ERROR_FAILED -1
#define Y_ERROR_CORE -2
#define Y_ERROR_NULL_REFERENCE -3
#define Y_ERROR_OUT_OF_MEMORY -4
#define Y_ERROR_NOT_IMPLEMENTED -5
#define Y_ERROR_NOT_SUPPORTED -6
#define Y_ERROR_INVALID_OPERATION -7
#define Y_ERROR_OVERFLOW -8
#define Y_ERROR_INDEX_OUT_OF_RANGE -9
#define Y_ERROR_ARGUMENT -10
#define Y_ERROR_ARGUMENT_NULL -11
#define Y_ERROR_ARGUMENT_OUT_OF_RANGE -12
#define Y_ERROR_FORMAT -13
#define Y_ERROR_IO -14
#define Y_ERROR_END_OF_STREAM -15
#define Y_ERROR_INVALID_ENUM_ARGUMENT -16
#define Y_ERROR_ARITHMETIC -17
#define Y_ERROR_INVALID_CAST -18
#define Y_ERROR_DIRECTORY_NOT_FOUND -19
#define Y_ERROR_DRIVE_NOT_FOUND -20
#define Y_ERROR_FILE_NOT_FOUND -21
#define Y_ERROR_FILE_LOAD -22
#define Y_ERROR_PATH_TOO_LONG -23
#define Y_ERROR_SECURITY -24
#define Y_ERROR_EXTERNAL -90
#define Y_ERROR_WIN32 -91
#define Y_ERROR_COM -92
#define Y_ERROR_CLR -93
#define Y_ERROR_SYS -94
#define Y_ERROR_PARAMETER -100
#define Y_ERROR_PARAMETER_READ_ONLY -101

/* One call frame of a record: call-site information given by a caller. */
typedef struct YErrorFrame_ {
    YWChar* functionName;
    YWChar* fileName; /* may be NULL */
    YInt32 line;
} YErrorFrame;

/* The calling thread's last error. Owned by the thread (or by the record whose
 * inner record it is); read it through the getters below. */
typedef struct YErrorRecord_ {
    YResult code;
    YWChar* message;      /* never NULL in a kept record */
    YWChar* paramName;    /* NULL when no argument was named */
    YWChar* externalCall; /* failing system call, or NULL */
    YInt32 frameCount;
    YErrorFrame* frames;
    struct YErrorRecord_* inner;
    YInt32 externalValue;
    YInt32 externalCode; /* errno for -94, Win32 error for -91, HRESULT for -92 */
} YErrorRecord;

/* A thread-local slot with a destructor that runs for a thread's non-NULL value
 * when the thread ends or detaches. */
typedef struct YTlsSlot_ YTlsSlot;
typedef void (*YTlsDestructor)(void* value);

Y_BEGIN_C_DECLS

YBool YTlsAlloc(YTlsDestructor destructor, YTlsSlot** ppSlot);
void YTlsFree(YTlsSlot* slot);
void* YTlsGetValue(YTlsSlot* slot);
YBool YTlsSetValue(YTlsSlot* slot, void* value);
void YTlsThreadDetach(void);

YBool YErrorStartup(void);
void YErrorShutdown(void);

/* Reading and clearing the calling thread's record. */
YResult YErrorClear(void);
YErrorRecord* YErrorGetLast(void);
void YErrorFree(YErrorRecord* record);

/* Setting the record. */
void YErrorSet(YResult code, const YWChar* message, const YWChar* paramName, const char* functionName,
               const YWChar* fileName, YInt32 line, YBool keepInner);
void YErrorSetEx(YResult code, YWChar* message, YBool copyMessage, YWChar* paramName, YBool copyParamName,
                 YWChar* externalCall, YBool copyExternalCall, const char* functionName,
                 const YWChar* fileName, YInt32 line, YInt32 externalValue, YInt32 externalCode,
                 YBool keepInner);
void YErrorSetStrings(YResult code, const YWChar* message, const YWChar* paramName,
                      const YWChar* externalCall, YInt32 externalValue, YInt32 externalCode,
                      YBool keepInner);
void YErrorSetWin32A(YResult code, YUInt32 win32Error, const char* paramName, const char* externalCall);
void YErrorSetWin32W(YResult code, YUInt32 win32Error, const YWChar* paramName, const char* externalCall);
void YErrorSetSys(YResult code, int errnoValue, const char* paramName, const char* externalCall);
void YErrorSetFromCom(YResult code, YInt32 hresult, const YWChar* paramName, const char* externalCall);
void YErrorAppendFrame(const char* functionName, const YWChar* fileName, YInt32 line);

/* Reading a record; narrow forms use the system code page. */
YResult YErrorGetCode(const YErrorRecord* record);
YResult YErrorGetMessageA(const YErrorRecord* record, char* szValue);
YResult YErrorGetMessageW(const YErrorRecord* record, YWChar* szValue);
YResult YErrorGetParamNameA(const YErrorRecord* record, char* szValue);
YResult YErrorGetParamNameW(const YErrorRecord* record, YWChar* szValue);
YResult YErrorGetExternalCallA(const YErrorRecord* record, char* szValue);
YResult YErrorGetExternalCallW(const YErrorRecord* record, YWChar* szValue);
YInt32 YErrorGetFrameCount(const YErrorRecord* record);
YResult YErrorGetFrameFunctionA(const YErrorRecord* record, YInt32 index, char* szValue);
YResult YErrorGetFrameFunctionW(const YErrorRecord* record, YInt32 index, YWChar* szValue);
YResult YErrorGetFrameFileA(const YErrorRecord* record, YInt32 index, char* szValue);
YResult YErrorGetFrameFileW(const YErrorRecord* record, YInt32 index, YWChar* szValue);
YInt32 YErrorGetFrameLine(const YErrorRecord* record, YInt32 index);
YErrorRecord* YErrorGetInner(const YErrorRecord* record);
YInt32 YErrorGetExternalValue(const YErrorRecord* record);
YInt32 YErrorGetExternalCode(const YErrorRecord* record);

/* Default messages and run-time library texts. */
const YWChar* YErrorDefaultMessage(YResult code);
YResult YErrorGetDefaultMessageA(YResult code, char* szValue);
YResult YErrorGetDefaultMessageW(YResult code, YWChar* szValue);
YResult YErrorGetSysMessageA(int errnoValue, char* szValue);
YResult YErrorGetSysMessageW(int errnoValue, YWChar* szValue);

/* Maps from system error numbers to result codes. The path is handed back through
 * the out-argument only by the entries that report it (file not found). */
YResult YResultFromWin32ErrorA(YUInt32 win32Error, const char* path, const char** pOutPath);
YResult YResultFromWin32ErrorW(YUInt32 win32Error, const YWChar* path, const YWChar** pOutPath);
YResult YResultFromErrno(int errnoValue, YBool isDirectory, const YWChar* path, const YWChar** pOutPath);
YResult YResultFromHResult(YInt32 hresult, const YWChar* path, const YWChar** pOutPath);

Y_END_C_DECLS

#endif
