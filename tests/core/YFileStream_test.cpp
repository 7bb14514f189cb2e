/*
 * Runs file streams against real files in a temporary directory that each test gets for itself. A
 * test prepares a file, opens it through one of the narrow or wide create functions, works on it
 * through the general YStream calls, frees the stream and then reads the file back with the
 * standard library. Failures must name the system call, such as open, lseek or write, and a
 * missing file must also name its path. The descriptor tests fix who closes what: a stream closes
 * a file it opened, but not a descriptor lent to it with Y_FALSE.
 */
#include "core/YFileStream.h"

#include "support/error_assertions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh directory under the build's test folder, removed after the test.
class YFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(VIGILUX_TEST_TMP_DIR);
        std::string pattern = std::string(VIGILUX_TEST_TMP_DIR) + "/filestream-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and
        // pattern holds the real name afterwards. dir is set only once this has worked, because
        // TearDown deletes whatever it names.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    std::wstring widePath(const char* name) const { return (dir / name).wstring(); }

    std::string make(const char* name, const std::string& content) const
    {
        // The temporary is destroyed at the end of the statement, so the content is written and
        // the file closed before a stream opens it.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

    std::string contentOf(const char* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

// Uses EXPECT because ASSERT needs a function that returns void. After a failed call the -1 is
// handed on and the caller's comparison fails too.
YInt64 positionOf(HYStream hStream)
{
    YInt64 value = -1;
    EXPECT_EQ(YStreamGetPosition(hStream, &value), 0);
    return value;
}

TEST_F(YFileStreamTest, ArgumentChecks)
{
    struct Case {
        YFileMode mode;
        YFileAccess access;
        YFileShare share;
        const wchar_t* message;
        const wchar_t* param;
    } cases[] = {
        {yfmAppend, yfaRead, yfsNone, L"mode yfmAppend specified with access yfaRead", nullptr},
        {yfmTruncate, yfaReadWrite, yfsNone, L"mode yfmTruncate specified with access other than yfaWrite", nullptr},
        {6, yfaRead, yfsNone, L"mode is invalid", L"mode"},
        {-1, yfaRead, yfsNone, L"mode is invalid", L"mode"},
        {yfmOpen, 0, yfsNone, L"access is invalid", L"access"},
        {yfmOpen, 4, yfsNone, L"access is invalid", L"access"},
        {yfmOpen, yfaRead, 4, L"share is invalid", L"share"},
    };
    std::wstring file = widePath("never");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        // A made-up non-null handle, to show that a refused call resets the result to null.
        HYStream h = reinterpret_cast<HYStream>(1);
        EXPECT_Y_ERROR(YFileStreamCreateW(file.c_str(), c.mode, c.access, c.share, &h), -10, c.message, c.param);
        EXPECT_EQ(h, nullptr);
    }
    // Append mode could have created the file, so its absence shows that the arguments are checked
    // before anything is opened.
    EXPECT_FALSE(fs::exists(file));
    HYStream h = nullptr;
    EXPECT_Y_ERROR(YFileStreamCreateA(nullptr, yfmOpen, yfaRead, yfsRead, &h), -11, L"szPath is NULL", L"szPath");
    EXPECT_Y_ERROR(YFileStreamOpenReadW(file.c_str(), nullptr), -11, L"pHStream is NULL", L"pHStream");
    // For descriptors -1 plays the part of null. The next call passes 0 and gets as far as the
    // access check.
    EXPECT_Y_ERROR(YFileStreamCreateFromHandle(-1, yfaRead, Y_FALSE, &h), -11, L"handle is NULL", L"handle");
    EXPECT_Y_ERROR(YFileStreamCreateFromHandle(0, 0, Y_FALSE, &h), -10, L"access is invalid", L"access");
}

TEST_F(YFileStreamTest, MissingFileNamesThePath)
{
    HYStream h = reinterpret_cast<HYStream>(1);
    std::wstring wide = widePath("missing.bmp");
    EXPECT_EQ(YFileStreamOpenReadW(wide.c_str(), &h), -21);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ytest::lastParamName(), wide);
    EXPECT_EQ(ytest::lastExternalCall(), L"open");

    std::string narrow = path("missing \xC3\xA9.bmp"); // UTF-8 path, named back as wide text
    EXPECT_EQ(YFileStreamOpenReadA(narrow.c_str(), &h), -21);
    // The accented letter is spelled out as a wide character, so the expected text does not depend
    // on the filesystem library decoding its two UTF-8 bytes.
    EXPECT_EQ(ytest::lastParamName(), dir.wstring() + L"/missing \u00e9.bmp");
    EXPECT_EQ(ytest::lastExternalCall(), L"open");
}

TEST_F(YFileStreamTest, ModesOpenCreateAndTruncate)
{
    // Create and truncate empty an existing file, while open and the refused create-new leave its
    // ten bytes alone. The two -21 rows must not leave a new file behind.
    struct Case {
        const char* name;
        bool exists;
        YFileMode mode;
        YFileAccess access;
        YResult result;
        const char* contentAfter; // NULL: the file is missing afterwards
    } cases[] = {
        {"create-over", true, yfmCreate, yfaWrite, 0, ""},
        {"create-missing", false, yfmCreate, yfaReadWrite, 0, ""},
        {"new-over", true, yfmCreateNew, yfaWrite, -14, "0123456789"},
        {"new-missing", false, yfmCreateNew, yfaWrite, 0, ""},
        {"open-over", true, yfmOpen, yfaReadWrite, 0, "0123456789"},
        {"open-missing", false, yfmOpen, yfaRead, -21, nullptr},
        {"openorcreate-missing", false, yfmOpenOrCreate, yfaReadWrite, 0, ""},
        {"truncate-over", true, yfmTruncate, yfaWrite, 0, ""},
        {"truncate-missing", false, yfmTruncate, yfaWrite, -21, nullptr},
        {"append-missing", false, yfmAppend, yfaWrite, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) make(c.name, "0123456789");
        HYStream h = nullptr;
        EXPECT_EQ(YFileStreamCreateWithAccessA(path(c.name).c_str(), c.mode, c.access, &h), c.result);
        if (c.result < 0) {
            EXPECT_EQ(ytest::lastExternalCall(), L"open");
        }
        // Failed rows arrive here with a null handle. The stream is freed before the file is
        // looked at, so the check sees its final state.
        YObjectFree(h);
        if (c.contentAfter == nullptr) {
            EXPECT_FALSE(fs::exists(path(c.name)));
        } else {
            EXPECT_EQ(contentOf(c.name), c.contentAfter);
        }
    }
}

TEST_F(YFileStreamTest, AppendStartsAtTheEndOnlyForWriteAccess)
{
    make("w", "0123456789");
    HYStream h = nullptr;
    ASSERT_EQ(YFileStreamCreateW(widePath("w").c_str(), yfmAppend, yfaWrite, yfsNone, &h), 0);
    EXPECT_EQ(positionOf(h), 10);
    ASSERT_EQ(YStreamWrite(h, "ab", 2), 0);
    YObjectFree(h);
    EXPECT_EQ(contentOf("w"), "0123456789ab");

    make("rw", "0123456789");
    ASSERT_EQ(YFileStreamCreateW(widePath("rw").c_str(), yfmAppend, yfaReadWrite, yfsReadWrite, &h), 0);
    // With read-write access, append starts at 0, so the two bytes written next replace "01" and
    // the length stays ten.
    EXPECT_EQ(positionOf(h), 0);
    ASSERT_EQ(YStreamWrite(h, "ab", 2), 0);
    YObjectFree(h);
    EXPECT_EQ(contentOf("rw"), "ab23456789");
}

TEST_F(YFileStreamTest, LengthPositionAndSeeking)
{
    make("f", "0123456789");
    HYStream h = nullptr;
    ASSERT_EQ(YFileStreamCreateWithModeA(path("f").c_str(), yfmOpen, &h), 0);
    YInt64 length = 0;
    ASSERT_EQ(YStreamGetLength(h, &length), 0);
    EXPECT_EQ(length, 10);

    // Two before the end of ten bytes is 8; three back from there is 5. The refused seek that
    // follows must leave 5 unchanged.
    ASSERT_EQ(YStreamSeek(h, -2, ysoEnd), 0);
    EXPECT_EQ(positionOf(h), 8);
    ASSERT_EQ(YStreamSeek(h, -3, 7), 0); // any other origin counts from the current position
    EXPECT_EQ(positionOf(h), 5);
    EXPECT_EQ(YStreamSeek(h, -1, ysoBegin), -10); // EINVAL from the system
    EXPECT_EQ(ytest::lastExternalCall(), L"lseek");
    EXPECT_EQ(positionOf(h), 5);

    // Setting the length also moves the position to the new end, whether the file shrinks to 4 or
    // grows to 20. Growing fills bytes 4 to 19 with zeros.
    ASSERT_EQ(YStreamSetLength(h, 4), 0);
    EXPECT_EQ(fs::file_size(path("f")), 4u);
    EXPECT_EQ(positionOf(h), 4);
    ASSERT_EQ(YStreamSetLength(h, 20), 0);
    EXPECT_EQ(fs::file_size(path("f")), 20u);
    EXPECT_EQ(positionOf(h), 20);
    EXPECT_EQ(contentOf("f"), std::string("0123") + std::string(16, '\0'));

    ASSERT_EQ(YStreamSetPosition(h, 2), 0);
    YInt32 byte = 0;
    ASSERT_EQ(YStreamReadByte(h, &byte), 0);
    EXPECT_EQ(byte, '2');
    char buffer[30] = {};
    YUInt32 countRead = 0;
    // Reading one byte at position 2 moved it to 3, so 17 of the 20 bytes remain although 30 are
    // asked for.
    ASSERT_EQ(YStreamRead(h, buffer, 30, &countRead), 0); // a short read at the end is no error
    EXPECT_EQ(countRead, 17u);
    // The end of the file is reported as the value -1 with a result of 0, not as an error.
    ASSERT_EQ(YStreamReadByte(h, &byte), 0);
    EXPECT_EQ(byte, -1);
    EXPECT_EQ(YStreamFlush(h), 0);
    YObjectFree(h);
}

TEST_F(YFileStreamTest, ReadOnlyStreamAndHandles)
{
    make("r", "abc");
    HYStream h = nullptr;
    ASSERT_EQ(YFileStreamOpenReadA(path("r").c_str(), &h), 0);
    EXPECT_Y_ERROR(YStreamWrite(h, "x", 1), -6, L"The specified stream does not support writing");
    YFileHandle handle = -1;
    // Fetched while the stream is open, because a closed stream refuses to give its handle and the
    // number is needed to check the close.
    ASSERT_EQ(YFileStreamGetHandle(h, &handle), 0);
    EXPECT_TRUE(fcntl(handle, F_GETFD) & FD_CLOEXEC);
    ASSERT_EQ(YStreamClose(h), 0);
    // Nothing may open a file between the close and this check, since the system could hand out
    // the same number again.
    EXPECT_EQ(fcntl(handle, F_GETFD), -1); // the stream's own descriptor is closed
    EXPECT_Y_ERROR(YFileStreamGetHandle(h, &handle), -7, L"Can not perform the operation on a closed stream");
    YObjectFree(h);

    int descriptor = open(path("r").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(lseek(descriptor, 1, SEEK_SET), 1);
    // Y_FALSE leaves the descriptor with the test. Both share one file offset, so the stream
    // starts at 1 and the read after its close still finds "bc".
    ASSERT_EQ(YFileStreamCreateFromHandle(descriptor, yfaRead, Y_FALSE, &h), 0);
    EXPECT_EQ(positionOf(h), 1); // the descriptor's position is the stream's
    ASSERT_EQ(YStreamClose(h), 0);
    YObjectFree(h);
    char rest[2] = {};
    EXPECT_EQ(read(descriptor, rest, 2), 2); // still open for its owner
    EXPECT_EQ(std::string(rest, 2), "bc");
    close(descriptor);

    ASSERT_EQ(YFileStreamCreateFromHandle(0, yfaRead, Y_FALSE, &h), 0); // descriptor 0 is valid
    ASSERT_EQ(YFileStreamGetHandle(h, &handle), 0);
    EXPECT_EQ(handle, 0);
    YObjectFree(h);

    HYStream hNull = nullptr;
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    EXPECT_Y_ERROR(YFileStreamGetHandle(hNull, &handle), -10, L"hStream type is not the one that is expected",
                   L"hStream");
}

TEST_F(YFileStreamTest, SystemFailureOnWrite)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    HYStream h = nullptr;
    ASSERT_EQ(YFileStreamCreateWithModeA("/dev/full", yfmOpen, &h), 0);
    // /dev/full accepts an open but fails each write for lack of space. The error must come from
    // the write call itself, not from a later flush or close.
    EXPECT_EQ(YStreamWrite(h, "abc", 3), -14); // ENOSPC
    EXPECT_EQ(ytest::lastExternalCall(), L"write");
    EXPECT_EQ(YStreamWriteByte(h, 1), -14);
    YObjectFree(h);
}

TEST_F(YFileStreamTest, WidePathsAreUtf8OnDisk)
{
    // An empty name makes widePath end in a separator, so the file name can simply be appended.
    std::wstring wide = widePath("") + L"gr\u00fc\u00dfe \u20ac.dat";
    HYStream h = nullptr;
    ASSERT_EQ(YFileStreamCreateWithModeW(wide.c_str(), yfmCreateNew, &h), 0);
    ASSERT_EQ(YStreamWrite(h, "x", 1), 0);
    YObjectFree(h);
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    EXPECT_EQ(contentOf("gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.dat"), "x");
}

} // namespace
