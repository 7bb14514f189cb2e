// FileCapturer: what it opens and what it refuses, its list by file index, and the
// grabber objects it gives a capturer.
#include "file_test_support.h"

#include "modules/capture/CaptureFactory.h"
#include "modules/capture/file/FileCapturer.h"
#include "support/loopback_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace filetest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Tests a file capturer through the object its create function hands out: which names it lists,
// what it answers for an index without an open file, and how a capturer attached to it opens a
// file and takes frames. Files get indexes from 0 up as they are added, and a listed file has no
// current record until a capturer's Setup opens it. The attached tests put a second object on top
// of the base fixture and go through attach, add, Setup, Start, grab, release, Stop and Teardown
// in that order.
class FileCapturerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = FileCapturerCreateObject("FileCapturer");
        ASSERT_NE(object, nullptr);
        files = interfaceOf<IFileCapturerConfig>(object, "IFileCapturerConfig");
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override { object->Release(); }

    // Returns the status of the call, not the index, which is dropped; tests that care about the
    // index call AddFileW or AddFileA themselves.
    int add(const std::string& name)
    {
        int index = -1;
        return files->AddFileW(wide(name).c_str(), &index, 0);
    }

    IBCommonObj* object = nullptr;
    IFileCapturerConfig* files = nullptr;
};

TEST_F(FileCapturerTest, AddsMediaFilesAndRefusesTheRest)
{
    int index = -1;
    EXPECT_EQ(files->AddFileW(wide(ytest::countingVideo()).c_str(), &index, 0), 0);
    EXPECT_EQ(index, 0);
    // The same file may be listed twice: the second entry gets its own index, 1. The refused names
    // below add no entry, so the count stays at 2.
    EXPECT_EQ(files->AddFileA(ytest::countingVideo().c_str(), &index, 0), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(add(ytest::mediaFilePath("missing.mp4")), mediaFileRefused);
    EXPECT_EQ(add(ytest::audioOnlyFile()), mediaFileCallFailed);
    EXPECT_EQ(add(std::string(VIGILUX_SOURCE_DIR) + "/tests/fuzz/corpus"), mediaFileRefused); // a folder
    EXPECT_EQ(files->GetFileCount(), 2);
}

TEST_F(FileCapturerTest, NamesThatAreNotRegularFilesGoNowhere)
{
    // The server is there only to notice a connection; the http name must be turned down before
    // one is made.
    ytest::LoopbackServer server([](const std::string&, size_t) { return ytest::Reply{}; });
    std::string fifo = ytest::mediaFilePath("fifo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(std::filesystem::path(fifo).parent_path());
    // mkfifo fails when the name exists, so a leftover from an earlier process with the same id
    // has to go first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string names[] = {
        "http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mp4",
        "concat:" + ytest::countingVideo() + "|" + ytest::countingVideo(),
        "pipe:0",
        "file:" + fifo,
        fifo,
        "/dev/zero",
    };
    // Opening a FIFO for reading normally waits for a writer, and none exists here; /dev/zero
    // never ends. The time limit shows that such names are turned down without waiting on them.
    for (const std::string& name : names) {
        auto start = Clock::now();
        EXPECT_EQ(add(name), mediaFileRefused) << name;
        EXPECT_LT(Clock::now() - start, 1s) << name;
    }
    EXPECT_FALSE(server.waitForRequests(1, 50ms));
    EXPECT_EQ(files->GetFileCount(), 0);
    std::filesystem::remove(fifo);
}

TEST_F(FileCapturerTest, PassesEachFilesOperationsOnByIndex)
{
    ASSERT_EQ(add(ytest::countingVideo()), 0);
    // With one file listed, 1 is just past the end and -1 just before the start. Both raise the
    // same code as a listed file that is not open yet.
    EXPECT_EQ(raisedCode([&] { files->SetPosition(1, 0, 0); }), mediaFileNotReady);
    EXPECT_EQ(raisedCode([&] { files->GetDuration(-1); }), mediaFileNotReady);
    // Before a capturer opened it, the file has no current record.
    EXPECT_EQ(raisedCode([&] { files->GetDuration(0); }), mediaFileNotReady);
    wchar_t name[256];
    EXPECT_EQ(files->GetFileNameW(0, name), -1);
}

TEST_F(FileCapturerTest, DescribesItselfAndItsLibrary)
{
    EXPECT_STREQ(files->GetName(), "IFileCapturerConfig");
    EXPECT_STREQ(files->GetLastErrorDescription(), "Error retreaving error description");
    EXPECT_EQ(files->Reserved(), -1);
    EXPECT_NE(object->QueryInterface("Enumerator"), nullptr);
    EXPECT_EQ(object->QueryInterface("IVideoGrabber2"), nullptr);
    EXPECT_EQ(FileCapturerCreateObject("filecapturer"), nullptr);
    IBCommonObj* library = FileCapturerCreateObject("Enumerator");
    ASSERT_NE(library, nullptr);
    auto* names = interfaceOf<IBEnumerator>(library, "Enumerator");
    EXPECT_STREQ(names->GetName(), "FileCapturer.dll");
    int size = 0;
    ASSERT_EQ(names->Reset("*"), 0);
    // A null buffer of length 0 is accepted and still reports the size.
    EXPECT_EQ(names->GetCurrent(nullptr, &size, 0), 0);
    EXPECT_EQ(size, 13);
    EXPECT_EQ(names->Next(), 1);
    library->Release();
}

class AttachedCapturerTest : public FileCapturerTest {
protected:
    void SetUp() override
    {
        FileCapturerTest::SetUp();
        capturerObject = Capturer2CreateObject("Capturer2");
        capturer = interfaceOf<ICapturer2>(capturerObject, "ICapturer2");
        EXPECT_EQ(files->AttachCapturer(capturer), 0);
    }
    void TearDown() override
    {
        capturerObject->Release(); // before the file capturer, which owns the grabbers
        FileCapturerTest::TearDown();
    }

    IBCommonObj* capturerObject = nullptr;
    ICapturer2* capturer = nullptr;
};

TEST_F(AttachedCapturerTest, OnlyTheFirstFileOpensThroughACapturer)
{
    ASSERT_EQ(add(ytest::countingVideo()), 0);
    ASSERT_EQ(add(ytest::countingVideo()), 0);
    // Two files are listed, so id 1 names a real entry and id 2 is one past the end; both throw.
    // The last Setup also shows that failed attempts leave the capturer usable.
    int deviceId = 1;
    EXPECT_THROW(capturer->Setup(1, &deviceId, 25.0f, 160, 120), Capturer2SetupError);
    deviceId = 2;
    EXPECT_THROW(capturer->Setup(1, &deviceId, 25.0f, 160, 120), Capturer2SetupError);
    deviceId = 0;
    EXPECT_NO_THROW(capturer->Setup(1, &deviceId, 25.0f, 160, 120));
    EXPECT_EQ(capturer->GetDeviceCount(), 1);
    capturer->Teardown();
}

TEST_F(AttachedCapturerTest, TheCapturerTakesSteppedFrames)
{
    ASSERT_EQ(add(ytest::countingVideo()), 0);
    int deviceId = 0;
    ASSERT_NO_THROW(capturer->Setup(1, &deviceId, 25.0f, 160, 120));
    // Turned off before Start, so that frames come from the seek and the step below and not from
    // playback.
    files->SetRunningMode(0, false);
    // Starts as true so that the false below must have been written by the call.
    bool running = true;
    EXPECT_FALSE(files->GetRunningMode(0, &running));
    EXPECT_FALSE(running);
    ASSERT_FALSE(capturer->Start());
    EXPECT_EQ(files->SetPosition(0, 12 * ytest::countingFrameTime, mediaFileSeekAbsolute), 0);
    // The capturer's calls return false on success. This one takes the frame the seek to number 12
    // produced.
    ASSERT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
    const FramePlaneFormat* format = capturer->GetFrameFormat(0, 0);
    ASSERT_NE(format, nullptr);
    // The capturer stores its frames top-down.
    EXPECT_EQ(ytest::countingFrameNumber(capturer->GetFramePlane(0, 0), format->stride, false), 12);
    capturer->ReleaseFrameSet();
    // One step from frame 12 leads to 13, so the position reads 13 frame times.
    EXPECT_EQ(files->StepForward(0, 1), 0);
    EXPECT_EQ(files->GetCurrentPosition(0), 13 * ytest::countingFrameTime);
    capturer->Stop();
    capturer->Teardown();
}

} // namespace
