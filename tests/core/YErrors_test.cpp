/*
 * Exercises the error records that failing calls leave behind: setters store a code, texts, frames
 * and system details, and getters read them back from the current thread's last record. A new
 * record replaces the previous one or, on request, keeps it as its inner record. The tests also
 * fix the default text of each listed code, the maps from Win32, errno and HRESULT values to
 * result codes, and the thread slots with their destructors. Since the last record outlives the
 * call that set it, a test that expects none must clear it or use a setter that leaves none.
 */
#include "core/YErrors.h"

#include "core/YCheck.h"
#include "support/error_assertions.h"

#include <cerrno>
#include <string>
#include <thread>

namespace {

// Reads a text in two calls: a null buffer asks for the length without the terminator, then a
// buffer one character longer receives the text. The final resize drops that terminator so the
// result compares equal to a plain literal. Use it only for codes that have a message, since a
// length of -1 would make the resize throw.
std::wstring defaultMessage(YResult code)
{
    YResult length = YErrorGetDefaultMessageW(code, nullptr);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    EXPECT_EQ(YErrorGetDefaultMessageW(code, text.data()), length);
    text.resize(static_cast<size_t>(length));
    return text;
}

TEST(YErrors, DefaultMessagesOfEveryCode)
{
    // Texts are compared letter for letter, so a change of wording must be made here too. The last
    // two rows, -55 and -25, have no text of their own and share the unknown-error one.
    const struct {
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {-1, L"Operation failed"},
        {-2, L"Core error occured"},
        {-3, L"Attemted to reference a NULL object"},
        {-4, L"Out of memory"},
        {-5, L"Operation is not implemented"},
        {-6, L"Operation is not supported"},
        {-7, L"Attempted to execute operation that is not valid for the object"},
        {-8, L"Overflow occured"},
        {-9, L"Access with index was out of range"},
        {-10, L"Invalid argument"},
        {-11, L"Argument is NULL"},
        {-12, L"Argument is out of range"},
        {-13, L"Argument is of invalid format"},
        {-14, L"IO error occured"},
        {-15, L"Unexpected end of stream"},
        {-16, L"Argument is an invalid enum value"},
        {-17, L"Arithmetic error occured"},
        {-18, L"The cast is invalid"},
        {-19, L"Directory not found"},
        {-20, L"Drive not found"},
        {-21, L"File not found"},
        {-22, L"Error loading module from file"},
        {-23, L"Path is too long"},
        {-24, L"Security error occured"},
        {-90, L"External error occured"},
        {-91, L"Win32 error occured"},
        {-92, L"COM error occured"},
        {-93, L"CLR error occured"},
        {-94, L"Sys error occured"},
        {-100, L"Invalid parameter Id"},
        {-101, L"Attempted to set read-only parameter"},
        {-55, L"Unknown error occured"},
        {-25, L"Unknown error occured"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultMessage(c.code), c.message) << c.code;
        // With no message given, the record must carry the same default text that the lookup
        // returned.
        YErrorSet(c.code, nullptr, nullptr, nullptr, nullptr, 0, Y_FALSE);
        EXPECT_TRUE(ytest::hasError(c.code, c.message)) << c.code;
    }
    // Codes of zero and above are not errors: the copying getters answer -1, while
    // YErrorDefaultMessage gives an empty text.
    EXPECT_EQ(YErrorGetDefaultMessageW(0, nullptr), -1);
    EXPECT_EQ(YErrorGetDefaultMessageA(5, nullptr), -1);
    EXPECT_STREQ(YErrorDefaultMessage(0), L"");
    char narrow[64];
    EXPECT_EQ(YErrorGetDefaultMessageA(-4, narrow), 13);
    EXPECT_STREQ(narrow, "Out of memory");
}

TEST(YErrors, ArgumentCheckShapes)
{
    // The code cannot be guessed from the wording: exceeding Y_INT_MAX gives -10 but exceeding
    // Y_UINT_MAX gives -12, so each row states its own. The first five raisers also store the
    // argument's name in the record.
    const struct {
        YResult (*raise)(const YWChar*);
        YResult code;
        const wchar_t* message;
        const wchar_t* param;
    } cases[] = {
        {y::raiseNull, -11, L"hImage is NULL", L"hImage"},
        {y::raiseWrongType, -10, L"hImage type is not the one that is expected", L"hImage"},
        {y::raiseLessThanZero, -12, L"hImage is less than zero", L"hImage"},
        {y::raiseOutOfRange, -12, L"hImage is out of range", L"hImage"},
        {y::raiseInvalid, -10, L"hImage is invalid", L"hImage"},
        {y::raiseZero, -12, L"hImage is zero", nullptr},
        {y::raiseNaN, -10, L"hImage is NaN", nullptr},
        {y::raiseNotPowerOf2, -10, L"hImage must be power of 2", nullptr},
        {y::raiseGreaterThanIntMax, -10, L"hImage is greater than Y_INT_MAX", nullptr},
        {y::raiseGreaterThanSizeTypeMax, -10, L"hImage is greater than Y_SIZE_TYPE_MAX", nullptr},
        {y::raiseGreaterThanUIntMax, -12, L"hImage is greater than Y_UINT_MAX", nullptr},
    };
    for (const auto& c : cases) {
        // Each raiser returns the code it has recorded, which lets a caller raise and return in
        // one statement.
        EXPECT_EQ(c.raise(L"hImage"), c.code);
        EXPECT_TRUE(ytest::hasError(c.code, c.message, c.param)) << ytest::lastMessage().c_str();
    }
}

TEST(YErrors, ClearLeavesNoRecord)
{
    y::raiseNull(L"x");
    ASSERT_NE(YErrorGetLast(), nullptr);
    EXPECT_EQ(YErrorClear(), 0);
    EXPECT_EQ(YErrorGetLast(), nullptr);
}

TEST(YErrors, GettersFollowTheTextOutRule)
{
    YErrorSet(-12, nullptr, L"count", "Caller", L"file.cpp", 42, Y_FALSE);
    const YErrorRecord* record = YErrorGetLast();
    ASSERT_NE(record, nullptr);
    YResult length = YErrorGetMessageW(record, nullptr);
    // Length of "Argument is out of range", not counting the terminator.
    ASSERT_EQ(length, 24);
    // The filler is not a null character, so the comparison of all 25 characters below proves that
    // the getter wrote the terminator itself.
    std::wstring text(static_cast<size_t>(length) + 1, L'#');
    EXPECT_EQ(YErrorGetMessageW(record, text.data()), length);
    EXPECT_EQ(text, std::wstring(L"Argument is out of range") + L'\0');

    // The function, file and line given to YErrorSet became the first frame. With a count of 1,
    // index 0 is valid, and both -1 and 1 are refused below.
    EXPECT_EQ(YErrorGetFrameCount(record), 1);
    wchar_t frame[32];
    EXPECT_EQ(YErrorGetFrameFunctionW(record, 0, frame), 6);
    EXPECT_STREQ(frame, L"Caller");
    EXPECT_EQ(YErrorGetFrameFileW(record, 0, frame), 8);
    EXPECT_EQ(YErrorGetFrameLine(record, 0), 42);
    EXPECT_EQ(YErrorGetFrameFunctionW(record, -1, frame), -1);
    EXPECT_EQ(YErrorGetFrameFunctionW(record, 1, frame), -1);
    EXPECT_EQ(YErrorGetExternalCallW(record, frame), 0); // absent: empty text
    EXPECT_STREQ(frame, L"");

    // A null record is accepted by these getters: lengths, counts and lines come back as -1, codes
    // as 0 and the inner record as null.
    EXPECT_EQ(YErrorGetFrameCount(nullptr), -1);
    EXPECT_EQ(YErrorGetCode(nullptr), 0);
    EXPECT_EQ(YErrorGetMessageW(nullptr, nullptr), -1);
    EXPECT_EQ(YErrorGetParamNameA(nullptr, nullptr), -1);
    EXPECT_EQ(YErrorGetFrameLine(nullptr, 0), -1);
    EXPECT_EQ(YErrorGetInner(nullptr), nullptr);
    EXPECT_EQ(YErrorGetExternalCode(nullptr), 0);
}

TEST(YErrors, KeepInnerChainsThePreviousRecord)
{
    YErrorSet(-14, L"first", nullptr, nullptr, nullptr, 0, Y_FALSE);
    // This pointer may be used after the next set only because that call passes Y_TRUE and chains
    // the record instead of replacing it.
    YErrorRecord* first = YErrorGetLast();
    YErrorSet(-1, L"second", nullptr, nullptr, nullptr, 0, Y_TRUE);
    YErrorRecord* second = YErrorGetLast();
    EXPECT_EQ(YErrorGetInner(second), first);
    EXPECT_EQ(YErrorGetInner(first), nullptr);
    // Frames go to the newest record. It had none before, as it was set without a function or file
    // name, so the count becomes 1.
    YErrorAppendFrame("Outer", nullptr, 7);
    EXPECT_EQ(YErrorGetFrameCount(second), 1);
    EXPECT_EQ(YErrorGetFrameFileW(second, 0, nullptr), -1); // frame without a file name
    // A frame with neither function nor file is ignored, and the count stays at 1.
    YErrorAppendFrame(nullptr, nullptr, 0);
    EXPECT_EQ(YErrorGetFrameCount(second), 1);
    YErrorClear();
}

TEST(YErrors, FullSetterTakesOverOrCopiesTexts)
{
    // Y_FALSE after the message below hands this block over to the record, so it comes from the
    // heap and the test does not free it. The size of the literal includes its terminator.
    auto* message = static_cast<YWChar*>(malloc(sizeof(L"taken")));
    wcscpy(message, L"taken");
    // The two literals are passed with Y_TRUE and copied, because they are not heap blocks that a
    // record could own.
    YErrorSetEx(-90, message, Y_FALSE, const_cast<YWChar*>(L"p"), Y_TRUE, const_cast<YWChar*>(L"call"), Y_TRUE,
                nullptr, nullptr, 0, 77, 5, Y_FALSE);
    EXPECT_TRUE(ytest::hasError(-90, L"taken", L"p"));
    EXPECT_EQ(ytest::lastExternalCall(), L"call");
    EXPECT_EQ(YErrorGetExternalValue(YErrorGetLast()), 77);
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), 5);

    YErrorSetEx(-7, nullptr, Y_TRUE, nullptr, Y_TRUE, nullptr, Y_TRUE, nullptr, nullptr, 0, 0, 0, Y_FALSE);
    EXPECT_TRUE(ytest::hasError(-7, L"Attempted to execute operation that is not valid for the object"));

    // The record for -7 set just above is gone as well, not merely left without a successor.
    YErrorSetStrings(-1, nullptr, L"p", nullptr, 0, 0, Y_FALSE); // no message: no record
    EXPECT_EQ(YErrorGetLast(), nullptr);
}

TEST(YErrors, SystemSettersKeepExternalCodeOnlyForTheirOwnCode)
{
    // -91 is the Win32 setter's own code, so the system value 5 is kept. The same value under -24
    // below is dropped and reads back as 0.
    YErrorSetWin32W(-91, 5, L"path", "CreateFileW");
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), 5);
    EXPECT_EQ(ytest::lastExternalCall(), L"CreateFileW");
    EXPECT_EQ(ytest::lastParamName(), L"path");
    YErrorSetWin32A(-24, 5, "path", "CreateFileA");
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), 0);
    EXPECT_EQ(ytest::lastMessage(), L"Security error occured");

    YErrorSetSys(-94, ENOENT, nullptr, "open");
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), ENOENT);
    EXPECT_EQ(ytest::lastMessage(), L"No such file or directory");
    YErrorSetSys(-94, 999999, nullptr, "open"); // no text for the value: no record
    EXPECT_EQ(YErrorGetLast(), nullptr);

    YErrorSetFromCom(-92, static_cast<YInt32>(0x80004005u), nullptr, "CoCreateInstance");
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), static_cast<YInt32>(0x80004005u));
    EXPECT_EQ(ytest::lastMessage(), L"COM error occured");
    YErrorClear();

    wchar_t text[128];
    EXPECT_GT(YErrorGetSysMessageW(EACCES, text), 0);
    EXPECT_STREQ(text, L"Permission denied");
    EXPECT_EQ(YErrorGetSysMessageA(999999, nullptr), -1);
}

TEST(YErrors, ErrnoRouteReportsPathAndCall)
{
    // ENOENT means a missing file by default and a missing directory when the last argument is
    // true. The path is named only in the file case.
    EXPECT_EQ(y::raiseErrno(ENOENT, "open", L"/no/such/file"), -21);
    EXPECT_TRUE(ytest::hasError(-21, L"No such file or directory", L"/no/such/file"));
    EXPECT_EQ(ytest::lastExternalCall(), L"open");
    EXPECT_EQ(y::raiseErrno(ENOENT, "opendir", L"/no/dir", true), -19);
    EXPECT_EQ(ytest::lastParamName(), L"");
    // This value has no code of its own, so it falls back to -94 and the errno value survives as
    // the external code.
    EXPECT_EQ(y::raiseErrno(EOWNERDEAD, "read"), -94);
    EXPECT_EQ(YErrorGetExternalCode(YErrorGetLast()), EOWNERDEAD);
}

TEST(YErrors, ResultMaps)
{
    const YWChar* path = L"C:/x";
    // Starts as a third value, so both possible writes can be told apart: the path for a missing
    // file, null for the other results.
    const YWChar* out = L"unset";
    EXPECT_EQ(YResultFromWin32ErrorW(2, path, &out), -21);
    EXPECT_EQ(out, path);
    EXPECT_EQ(YResultFromWin32ErrorW(3, path, &out), -19);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(YResultFromWin32ErrorW(12345, path, &out), -91);
    const struct {
        YUInt32 error;
        YResult code;
    } win32[] = {{1, -6}, {50, -6}, {4, -14}, {223, -14}, {5, -24}, {8, -4}, {15, -20}, {38, -15},
                 {111, -23}, {120, -5}, {122, -10}, {534, -8}};
    for (const auto& c : win32) EXPECT_EQ(YResultFromWin32ErrorA(c.error, nullptr, nullptr), c.code) << c.error;

    // The flag picks between missing directory and missing file, and with it whether the path is
    // handed back.
    EXPECT_EQ(YResultFromErrno(ENOENT, Y_TRUE, path, &out), -19);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(YResultFromErrno(ENOENT, Y_FALSE, path, &out), -21);
    EXPECT_EQ(out, path);
    const struct {
        int value;
        YResult code;
    } errnos[] = {{EPERM, -24}, {EACCES, -24}, {EIO, -14}, {ENOTEMPTY, -14}, {EDEADLK, -14}, {EINVAL, -10},
                  {E2BIG, -10}, {ENOMEM, -4},  {EDOM, -12},  {ERANGE, -17},  {ENAMETOOLONG, -23},
                  {ENOSYS, -6}, {EILSEQ, -13}, {EAGAIN, -94}};
    for (const auto& c : errnos) EXPECT_EQ(YResultFromErrno(c.value, Y_FALSE, nullptr, nullptr), c.code) << c.value;

    // The low half is 5, and the result is the same -24 that Win32 error 5 gives in the table
    // above.
    EXPECT_EQ(YResultFromHResult(static_cast<YInt32>(0x80070005u), nullptr, nullptr), -24);
    EXPECT_EQ(YResultFromHResult(static_cast<YInt32>(0x80004005u), nullptr, nullptr), -1);
    EXPECT_EQ(YResultFromHResult(static_cast<YInt32>(0x80030002u), path, &out), -21);
    EXPECT_EQ(out, path);
    // A value that is no failure code still yields an error, the general COM one.
    EXPECT_EQ(YResultFromHResult(1, nullptr, nullptr), -92);
}

TEST(YErrors, RecordsArePerThreadAndFreedAtThreadExit)
{
    YErrorSet(-1, L"main", nullptr, nullptr, nullptr, 0, Y_FALSE);
    std::thread worker([] {
        // The main thread's record must not show up here, nor may the worker's replace it; the
        // check after join covers the second half.
        EXPECT_EQ(YErrorGetLast(), nullptr);
        y::raiseNull(L"worker");
        EXPECT_TRUE(ytest::hasError(-11, L"worker is NULL", L"worker"));
        // Ends without clearing: the slot's destructor frees the record (LeakSanitizer checks).
    });
    worker.join();
    EXPECT_TRUE(ytest::hasError(-1, L"main"));
    YErrorClear();
}

TEST(YErrors, SlotsRunDestructorsOnDetach)
{
    // The callback is a plain function pointer, so the lambda cannot capture. A static counter is
    // reachable without capturing.
    static int destroyed = 0;
    YTlsSlot* slot = nullptr;
    ASSERT_TRUE(YTlsAlloc([](void*) { ++destroyed; }, &slot));
    EXPECT_FALSE(YTlsAlloc(nullptr, nullptr));
    int value = 0;
    ASSERT_TRUE(YTlsSetValue(slot, &value));
    EXPECT_EQ(YTlsGetValue(slot), &value);
    // Detaching runs the destructor once for the stored value and empties the slot, so the later
    // read gives null although the slot itself still exists.
    YTlsThreadDetach();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(YTlsGetValue(slot), nullptr);
    YTlsFree(slot);
    EXPECT_EQ(YTlsGetValue(nullptr), nullptr);
    EXPECT_FALSE(YTlsSetValue(nullptr, &value));
}

} // namespace
