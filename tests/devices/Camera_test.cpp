/*
 * Calls the camera functions on cameras of a scripted module and compares result codes, error
 * texts and the module's own call counts. A script name such as "failing:2" decides what a camera
 * delivers, so a test needs no device. Where a script can't produce a case, the test takes the
 * Camera struct behind the handle and swaps a slot or sets a flag by hand. Frames pass to the
 * caller, which hands them to a FrameHolder. Capturing has to be started before frames are asked
 * for and stopped before the video format may change.
 */
#include "devices/Camera.h"

#include "devices/CameraInternal.h"
#include "frames.h"
#include "images/YImage.h"
#include "images/formats/jpeg/YJpeg.h"
#include "images/formats/png/YPng.h"
#include "module_folder.h"
#include "scripted_camera.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using ytest::scriptedCamera;

namespace {

// The struct behind the handle, for swapping module slots and reading fields directly. The pointer
// is borrowed: it is good only while the OwnedCamera lives.
Camera* fieldsOf(const ytest::OwnedCamera& camera) { return y::devices::cameraOf(camera.get()); }

// Slots that fail, in place of a module's.
YResult failingCameraSlot(HCamera) { return -1; }

} // namespace

// Every camera function checks its handle first.
TEST(Camera, ChecksTheHandle)
{
    // These three outlive the lambdas that capture them by reference. They give the calls valid
    // output pointers, so the handle is the one argument that is wrong.
    VideoFormat format{};
    YBool flag = 0;
    HYImage frame = nullptr;
    // Wrapped to one signature so that one loop can run them all. A null buffer is a permitted
    // length or count query for the id and format list calls, so it can't be the cause of an error
    // here.
    const std::function<YResult(HCamera)> calls[] = {
        [](HCamera h) { return CameraGetIdW(h, nullptr); },
        [](HCamera h) { return CameraGetIdA(h, nullptr); },
        [](HCamera h) { return CameraGetVideoFormats(h, nullptr); },
        [&](HCamera h) { return CameraGetCurrentVideoFormat(h, &format); },
        [&](HCamera h) { return CameraSetCurrentVideoFormat(h, &format); },
        [&](HCamera h) { return CameraIsCapturing(h, &flag); },
        [](HCamera h) { return CameraStartCapturing(h); },
        [](HCamera h) { return CameraStopCapturing(h); },
        [&](HCamera h) { return CameraGetFrame(h, &frame); },
        [](HCamera h) { return CameraReset(h); },
    };
    // A live object of another type: it passes the null check and has to be caught by the type
    // check, hence -10 and not -11.
    HYImage image = nullptr;
    ASSERT_EQ(YImageCreate(ypfGrayscale, 1, 1, 0, 0, 0, &image), 0);
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Puts the index into a failure message, as the lambdas have no names: 0 is CameraGetIdW,
        // 9 is CameraReset.
        SCOPED_TRACE(i);
        EXPECT_Y_ERROR(calls[i](nullptr), -11, L"hCamera is NULL", L"hCamera");
        EXPECT_Y_ERROR(calls[i](image), -10, L"hCamera type is not the one that is expected", L"hCamera");
    }
    YObjectFree(image);
}

TEST(Camera, StartsAndStops)
{
    auto camera = scriptedCamera("numbered");
    fake::ScriptedCamera& module = fake::scriptOf(camera.get());
    // Neither 0 nor 1, so a call that returned success without writing the flag would show up.
    YBool capturing = -1;
    EXPECT_Y_ERROR(CameraIsCapturing(camera.get(), nullptr), -11, L"pValue is NULL", L"pValue");

    EXPECT_EQ(CameraStopCapturing(camera.get()), 0); // stopping a stopped camera tells the module nothing
    EXPECT_EQ(module.stopCalls, 0);
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    EXPECT_EQ(CameraIsCapturing(camera.get(), &capturing), 0);
    EXPECT_EQ(capturing, 1);
    // A second start is an error, unlike a second stop, which succeeds quietly. The module's count
    // of 1 below shows that the refusal came before its slot was called.
    EXPECT_Y_ERROR(CameraStartCapturing(camera.get()), -7, L"Attempted to execute operation that is not valid for the object");
    EXPECT_EQ(module.startCalls, 1);
    EXPECT_EQ(CameraStopCapturing(camera.get()), 0);
    EXPECT_EQ(CameraIsCapturing(camera.get(), &capturing), 0);
    EXPECT_EQ(capturing, 0);
    // One call for two successful stops: the one before the start never reached the module.
    EXPECT_EQ(module.stopCalls, 1);
}

// Empty slots and failing modules.
TEST(Camera, StartAndStopThroughTheModulesSlots)
{
    auto camera = scriptedCamera("numbered");
    Camera* fields = fieldsOf(camera);
    YBool capturing = -1;

    // An empty slot means the module doesn't offer the operation. That gives -6, which sets it
    // apart from the -1 of a slot that ran and failed.
    fields->StartCapturing = nullptr;
    EXPECT_Y_ERROR(CameraStartCapturing(camera.get()), -6, L"Operation is not supported");
    fields->StartCapturing = failingCameraSlot;
    EXPECT_Y_ERROR(CameraStartCapturing(camera.get()), -1, L"Operation failed");
    // A start that failed in the module must not leave the camera marked as capturing, or the next
    // start would be refused with -7.
    EXPECT_EQ(CameraIsCapturing(camera.get(), &capturing), 0);
    EXPECT_EQ(capturing, 0);

    // Kept so that the module's own slot can be put back before the camera is released at the end
    // of the test.
    CameraProc stop = fields->StopCapturing;
    fields->StopCapturing = nullptr;
    EXPECT_Y_ERROR(CameraStopCapturing(camera.get()), -6, L"Operation is not supported"); // even while stopped
    // Marks the camera as capturing without a start, since the start slot in place fails. Without
    // the flag a stop through a filled slot would return 0 and never call it.
    fields->IsCapturing = Y_TRUE;
    EXPECT_Y_ERROR(CameraStopCapturing(camera.get()), -6, L"Operation is not supported");
    fields->StopCapturing = failingCameraSlot;
    // The -1 also proves that the stop refused with -6 left the flag set: on a stopped camera this
    // call would have returned 0.
    EXPECT_Y_ERROR(CameraStopCapturing(camera.get()), -1, L"Operation failed");
    EXPECT_EQ(CameraIsCapturing(camera.get(), &capturing), 0);
    EXPECT_EQ(capturing, 0); // stopped all the same
    fields->StopCapturing = stop;
}

// Several conditions are broken at once, and the error that comes back tells which is checked
// first: the output pointer (-11), then the slot (-6), then the capturing state (-7).
TEST(Camera, GetFrameChecksInOrder)
{
    auto camera = scriptedCamera("numbered");
    Camera* fields = fieldsOf(camera);
    HYImage frame = nullptr;
    EXPECT_Y_ERROR(CameraGetFrame(camera.get(), &frame), -7, L"Capturing is not started");
    CameraGetFrameProc getFrame = fields->GetFrame;
    fields->GetFrame = nullptr;
    // Pointer, slot and state are all wrong here, and the pointer wins. The next call mends only
    // the pointer, and the slot wins over the state.
    EXPECT_Y_ERROR(CameraGetFrame(camera.get(), nullptr), -11, L"pHImage is NULL", L"pHImage");
    EXPECT_Y_ERROR(CameraGetFrame(camera.get(), &frame), -6, L"Operation is not supported"); // even stopped
    fields->GetFrame = getFrame;
    EXPECT_EQ(frame, nullptr);
}

// What the scripted cameras deliver, call after call: a frame, the end of the stream,
// or a failure.
TEST(Camera, DeliversFramesEndsAndFailures)
{
    // An end is a success with a null image, so a caller has to look at both the result and the
    // handle to tell it from a frame.
    enum Step { frame, end, failure };
    // The number in a script counts calls: "failing:2" fails twice and then delivers, "ending:2"
    // delivers twice and then ends. The doubled end checks that the stream stays ended, and
    // "ending:0" that it may end before any frame.
    const struct {
        const char* script;
        std::vector<Step> steps;
    } cases[] = {
        {"numbered", {frame, frame, frame}},
        {"failing:2", {failure, failure, frame, frame}},
        {"ending:2", {frame, frame, end, end}},
        {"ending:0", {end}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto camera = scriptedCamera(c.script);
        ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
        for (Step step : c.steps) {
            // A non-null marker that is no image. At the end of the stream the call itself must
            // write null; a handle that started as null would hide a missing write.
            HYImage image = reinterpret_cast<HYImage>(1);
            YResult result = CameraGetFrame(camera.get(), &image);
            // Takes the handle only after a success. After a failure it may still hold the marker,
            // which must never be freed.
            ytest::FrameHolder holder(result >= 0 ? image : nullptr);
            switch (step) {
            case frame:
                // Stops the test here on failure, because the next line reads the pixels of the
                // image.
                ASSERT_EQ(result, 0);
                EXPECT_EQ(ytest::orientationOf(image), ytest::Orientation::plain);
                break;
            case end:
                EXPECT_EQ(result, 0);
                EXPECT_EQ(image, nullptr);
                break;
            case failure: EXPECT_Y_ERROR(result, -1, L"Operation failed"); break;
            }
        }
        EXPECT_EQ(CameraStopCapturing(camera.get()), 0);
    }
}

// Left-right first, then top-bottom: both together turn the frame by half a turn.
TEST(Camera, MirrorsFramesAsTheFlagsSay)
{
    // The order of the rows matters, as one camera runs through them all. The third row has to
    // clear the left-right flag that the second one set, so flags that piled up would give a half
    // turn there.
    const struct {
        YBool horizontal;
        YBool vertical;
        ytest::Orientation expected;
    } cases[] = {
        {0, 0, ytest::Orientation::plain},
        {1, 0, ytest::Orientation::leftRight},
        {0, 1, ytest::Orientation::topBottom},
        {1, 1, ytest::Orientation::halfTurn},
    };
    auto camera = scriptedCamera("numbered");
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        // Set while the camera captures: the new flags have to count for the very next frame,
        // without a restart.
        ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_MIRROR_HORIZONTAL, &c.horizontal), 0);
        ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_MIRROR_VERTICAL, &c.vertical), 0);
        HYImage image = nullptr;
        ASSERT_EQ(CameraGetFrame(camera.get(), &image), 0);
        ytest::FrameHolder holder(image);
        EXPECT_EQ(ytest::orientationOf(image), c.expected);
    }
}

// The picture camera reads the file with the module's own image library; the host's
// copy of its pixels is what the file holds.
TEST(Camera, DeliversThePictureOfVideoFileName)
{
    const std::string folder = std::string(VIGILUX_TEST_TMP_DIR) + "/devices/picture";
    std::filesystem::create_directories(folder);
    for (YPixelFormat format : {ypfRgb, ypfGrayscale}) {
        SCOPED_TRACE(format);
        HYImage picture = nullptr;
        ASSERT_EQ(YImageCreate(format, 5, 3, 0, 0, 0, &picture), 0);
        ytest::FrameHolder pictureHolder(picture);
        auto* fields = reinterpret_cast<YImage*>(picture);
        // Fills whole rows, stride included, with values that change from byte to byte: 11, 48, 85
        // and so on, wrapping from 233 at byte 6 to 14 at byte 7. As 37 is odd, no value returns
        // within 256 bytes, so shifted or swapped pixels don't compare equal.
        for (YUInt32 i = 0; i < fields->stride * fields->height; ++i)
            static_cast<YByte*>(fields->planes[0])[i] = static_cast<YByte>(i * 37 + 11);
        std::wstring fileName(folder.begin(), folder.end());
        fileName += format == ypfRgb ? L"/rgb.png" : L"/gray.png";
        // PNG is lossless, which the exact pixel comparison below depends on; a JPEG would change
        // the values.
        ASSERT_EQ(YPngSaveImageToFileW(picture, 6, fileName.c_str()), 0);

        auto camera = scriptedCamera("picture");
        ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_VIDEO_FILE_NAME, fileName.c_str()), 0);
        ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
        HYImage frame = nullptr;
        ASSERT_EQ(CameraGetFrame(camera.get(), &frame), 0);
        ytest::FrameHolder frameHolder(frame);
        EXPECT_TRUE(ytest::samePixels(frame, picture));
    }
}

// Aimed at a folder, the picture camera serves its PNG and JPEG stills in name order at
// 25 frames a second, then ends the stream; other files are passed over.
TEST(Camera, ServesAFolderOfStillsInNameOrderThenEnds)
{
    const std::filesystem::path folder = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "devices" / "stills";
    // Stills left by an earlier run would be served as well and upset the expected order and
    // count.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Written out of name order, so serving them in order of creation would fail. Each width is
    // used once and so identifies its file, and the capital ending checks that case doesn't
    // matter.
    const struct {
        const wchar_t* name;
        YUInt32 width;
    } stills[] = {{L"b.JPG", 6}, {L"a.png", 4}, {L"c.png", 8}};
    for (const auto& still : stills) {
        HYImage picture = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, still.width, 2, 0, 0, 0, &picture), 0);
        ytest::FrameHolder holder(picture);
        const std::wstring fileName = (folder / still.name).wstring();
        // Looks at the last letter only: "b.JPG" ends in a capital G, the PNG names in a small
        // one. A new still has to keep to that.
        const bool jpeg = fileName.back() == L'G';
        ASSERT_EQ(jpeg ? YJpegSaveImageToFileW(picture, 90, fileName.c_str())
                       : YPngSaveImageToFileW(picture, 6, fileName.c_str()),
                  0);
    }
    // Would break the sequence of widths or cause a failure if it were taken for a still.
    std::ofstream(folder / "notes.txt") << "not a still\n";

    auto camera = scriptedCamera("picture");
    const std::wstring folderName = folder.wstring();
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_VIDEO_FILE_NAME, folderName.c_str()), 0);
    for (int pass = 0; pass < 2; ++pass) { // every start begins the folder again
        ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
        const auto started = std::chrono::steady_clock::now();
        // The widths in name order: 4 is a.png, 6 is b.JPG, 8 is c.png.
        for (YUInt32 width : {4u, 6u, 8u}) {
            HYImage frame = nullptr;
            ASSERT_EQ(CameraGetFrame(camera.get(), &frame), 0);
            ASSERT_NE(frame, nullptr);
            ytest::FrameHolder holder(frame);
            EXPECT_EQ(reinterpret_cast<YImage*>(frame)->width, width);
        }
        // At 25 frames a second they are 40 ms apart. The first comes at once, so three frames
        // span two gaps, or 80 ms. There is no upper limit, as a busy machine may take longer.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(80));
        HYImage end = nullptr;
        EXPECT_EQ(CameraGetFrame(camera.get(), &end), 0);
        EXPECT_EQ(end, nullptr);
        ASSERT_EQ(CameraStopCapturing(camera.get()), 0);
    }
}

// A camera that never delivers still returns: after about a second on its own, at once
// when it is stopped meanwhile from another thread.
TEST(Camera, SilentCameraReturnsWithoutFrame)
{
    auto camera = scriptedCamera("silent");
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    HYImage image = nullptr;
    // Nobody stops the camera during this call, so it has to give up by itself, and with a
    // failure: a 0 with a null image would mean the end of the stream.
    EXPECT_LT(CameraGetFrame(camera.get(), &image), 0);
    EXPECT_EQ(image, nullptr);

    // Starts as a success, so the last check passes only if the reader stored a failure. It needs
    // no lock, because it is read after the join.
    YResult waited = 0;
    std::thread reader([&] {
        HYImage frame = nullptr;
        waited = CameraGetFrame(camera.get(), &frame);
        YObjectFree(frame);
    });
    // Gives the reader time to be inside its wait when the stop comes. Should it be late, its call
    // finds capturing stopped and fails too, so the check below holds either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(CameraStopCapturing(camera.get()), 0);
    reader.join();
    EXPECT_LT(waited, 0);
}

TEST(Camera, IdAndVideoFormats)
{
    auto camera = scriptedCamera("numbered#7");
    // A null buffer asks for the length, which leaves out the terminator: "numbered#7" has 10
    // characters, so the buffers below hold 11.
    EXPECT_EQ(CameraGetIdW(camera.get(), nullptr), 10);
    wchar_t wide[11] = {};
    EXPECT_EQ(CameraGetIdW(camera.get(), wide), 10);
    EXPECT_STREQ(wide, L"numbered#7");
    char narrow[11] = {};
    EXPECT_EQ(CameraGetIdA(camera.get(), narrow), 10);
    EXPECT_STREQ(narrow, "numbered#7");

    // The usual pair of calls: the first, without a buffer, gives the count, the second fills an
    // array of that size.
    const YResult count = CameraGetVideoFormats(camera.get(), nullptr);
    ASSERT_EQ(count, static_cast<YResult>(std::size(fake::scriptedFormats)));
    std::vector<VideoFormat> formats(static_cast<size_t>(count));
    EXPECT_EQ(CameraGetVideoFormats(camera.get(), formats.data()), count);
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(std::memcmp(&formats[i], &fake::scriptedFormats[i], sizeof(VideoFormat)), 0) << i;

    VideoFormat current{};
    EXPECT_Y_ERROR(CameraGetCurrentVideoFormat(camera.get(), nullptr), -11, L"pVideoFormat is NULL", L"pVideoFormat");
    EXPECT_EQ(CameraGetCurrentVideoFormat(camera.get(), &current), 0);
    // Until a format is chosen, the first one listed is the current one.
    EXPECT_EQ(std::memcmp(&current, &fake::scriptedFormats[0], sizeof current), 0);
    // One refresh is counted for the whole test up to here, although the format list was asked for
    // twice.
    EXPECT_EQ(fake::scriptOf(camera.get()).refreshCalls, 1);
}

// Only a listed format, byte for byte; the current one again tells the module nothing.
TEST(Camera, ChoosesListedVideoFormats)
{
    const VideoFormat listed = fake::scriptedFormats[1];
    // The nearest other float to the listed rate, which a comparison with a tolerance would
    // accept. The listed rate must not be 100 itself, or nextafter would return it unchanged.
    const VideoFormat lastBitOff{listed.Width, listed.Height, std::nextafter(listed.FrameRate, 100.0f)};
    const wchar_t* notListed = L"Selecting a video format that is not present in available video formats is not supported";
    const struct {
        const char* name;
        VideoFormat format;
        YResult result;
        // A running total over the steps, since one camera serves them all: a refused or repeated
        // choice leaves it where it was.
        int formatChanges;  // calls of CurrentVideoFormatChanged so far
        VideoFormat current; // afterwards
    } steps[] = {
        {"the current one", fake::scriptedFormats[0], 0, 0, fake::scriptedFormats[0]},
        {"another listed one", listed, 0, 1, listed},
        {"a frame rate off by its last bit", lastBitOff, -6, 1, listed},
        {"one not listed", {1, 1, 1.0f}, -6, 1, listed},
        {"the stream's own", fake::scriptedFormats[2], 0, 2, fake::scriptedFormats[2]},
        {"the same again", fake::scriptedFormats[2], 0, 2, fake::scriptedFormats[2]},
    };
    auto camera = scriptedCamera("numbered");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(CameraSetCurrentVideoFormat(camera.get(), &step.format), step.result);
        // The error text is compared for refused steps only; a success isn't expected to leave
        // one.
        if (step.result < 0) {
            EXPECT_TRUE(ytest::hasError(step.result, notListed));
        }
        EXPECT_EQ(fake::scriptOf(camera.get()).formatChangeCalls, step.formatChanges);
        EXPECT_EQ(std::memcmp(&fieldsOf(camera)->CurrentVideoFormat, &step.current, sizeof(VideoFormat)), 0);
    }

    EXPECT_Y_ERROR(CameraSetCurrentVideoFormat(camera.get(), nullptr), -11, L"pVideoFormat is NULL", L"pVideoFormat");
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    // The camera is on the third format by now, so this asks for a real change to a listed one.
    // Capturing alone is the reason for the refusal.
    EXPECT_Y_ERROR(CameraSetCurrentVideoFormat(camera.get(), &listed), -7,
                   L"Cannot change camera video format while capturing");
    ASSERT_EQ(CameraStopCapturing(camera.get()), 0);

    // A module that refuses the change: its result comes back, the format stays chosen.
    fieldsOf(camera)->CurrentVideoFormatChanged = failingCameraSlot;
    // Differs from the current format, as it must: choosing the current one again would return 0
    // without calling the failing slot.
    EXPECT_Y_ERROR(CameraSetCurrentVideoFormat(camera.get(), &listed), -1, L"Operation failed");
    EXPECT_EQ(std::memcmp(&fieldsOf(camera)->CurrentVideoFormat, &listed, sizeof(VideoFormat)), 0);
}
