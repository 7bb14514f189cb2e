// The Prosilica cameras' listing and creation, and their free.
#include "prosilica_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

namespace fake = ytest::fake_pvapi;
using ProsilicaCameraTest = ytest::ProsilicaTest;

TEST_F(ProsilicaCameraTest, ListsTheCamerasOnTheNetwork)
{
    ASSERT_EQ(initialize({fake::standardCamera(7), fake::standardCamera(8)}), 0);
    ASSERT_EQ(host.devices()->Count, 2);
    Camera* camera = host.listed(0);
    // The Id starts with the place in the list, counted from 0, and its last digits carry the
    // camera's own number, here 7.
    EXPECT_STREQ(camera->Id, L"[0] GE680C 02-2110A-06007");
    EXPECT_STREQ(host.listed(1)->Id, L"[1] GE680C 02-2110A-06008");
    ASSERT_EQ(camera->VideoFormats.Count, 1);
    const VideoFormat format = Y_LIST_ITEMS(camera->VideoFormats, VideoFormat)[0];
    EXPECT_EQ(format.Width, 64);
    EXPECT_EQ(format.Height, 48);
    // The rate is -1 for this camera; one whose trigger mode is FixedRate shows its real rate, as
    // a later test checks.
    EXPECT_EQ(format.FrameRate, -1.0f);
    // The comparison covers every byte, padding included, so the current format has to be a plain
    // copy of the listed one.
    EXPECT_EQ(std::memcmp(&camera->CurrentVideoFormat, &format, sizeof format), 0);
    EXPECT_FALSE(camera->IsCapturing);
    // Listing leaves the camera open, but with monitor access only.
    EXPECT_EQ(fake::openAccess(7), uint32_t(PvAccessMonitor));
    // The function pointers have different types, so they are cast to void pointers to let one
    // loop check them all.
    const void* slots[] = {reinterpret_cast<void*>(camera->StartCapturing), reinterpret_cast<void*>(camera->StopCapturing),
                           reinterpret_cast<void*>(camera->GetFrame), reinterpret_cast<void*>(camera->FreeCamera),
                           reinterpret_cast<void*>(camera->GetAutomaticSettings), reinterpret_cast<void*>(camera->SetAutomaticSettings),
                           reinterpret_cast<void*>(camera->GetGain), reinterpret_cast<void*>(camera->SetGain),
                           reinterpret_cast<void*>(camera->GetGainMin), reinterpret_cast<void*>(camera->GetGainMax),
                           reinterpret_cast<void*>(camera->GetExposure), reinterpret_cast<void*>(camera->SetExposure),
                           reinterpret_cast<void*>(camera->GetExposureMin), reinterpret_cast<void*>(camera->GetExposureMax)};
    for (const void* slot : slots) EXPECT_NE(slot, nullptr);
}

TEST_F(ProsilicaCameraTest, OffersTheFirstTenOfTwelve)
{
    std::vector<fake::Camera> cameras;
    // The numbers start at 1, so place 9 holds camera 10. Its Id ends in 060010 because the number
    // is appended without padding.
    for (uint32_t id = 1; id <= 12; ++id) cameras.push_back(fake::standardCamera(id));
    ASSERT_EQ(initialize(cameras), 0);
    ASSERT_EQ(host.devices()->Count, 10);
    EXPECT_STREQ(host.listed(9)->Id, L"[9] GE680C 02-2110A-060010");
    // An access of 0 means not open: cameras beyond the tenth are not even opened.
    EXPECT_EQ(fake::openAccess(11), 0u);
}

TEST_F(ProsilicaCameraTest, NoCameraOnTheNetworkOffersNone)
{
    // An empty network is a success with an empty list, unlike a library that fails to start,
    // which gives -1.
    EXPECT_EQ(initialize({}), 0);
    EXPECT_EQ(host.devices()->Count, 0);
}

TEST_F(ProsilicaCameraTest, ALibraryThatCannotStartFailsInitialize)
{
    // The false makes the fake library refuse to start, so the camera given here must not show up
    // in the list.
    fake::reset({fake::standardCamera(1)}, false);
    EXPECT_Y_ERROR(y::prosilica::initializeModule(host.devices(), ytest::ModuleHost::createCamera,
                                                  std::chrono::milliseconds(0)),
                   -1, L"Prosilica SDK > PvInitialize() call failed");
    EXPECT_EQ(host.devices()->Count, 0);
}

TEST_F(ProsilicaCameraTest, AFixedRateCameraShowsItsFrameRate)
{
    fake::Camera fixed = fake::standardCamera(1);
    fixed.enums["FrameStartTriggerMode"] = "FixedRate";
    Camera* camera = initializeOne(fixed);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->CurrentVideoFormat.FrameRate, 25.0f);
}

// A camera whose creation fails is skipped (and closed when the host frees it); the
// next one takes its place in the list.
TEST_F(ProsilicaCameraTest, ACameraThatFailsIsSkipped)
{
    // Each case breaks one PvAPI call made during creation and names the error that call must
    // leave behind.
    struct Case {
        const char* call;
        const wchar_t* message;
    } cases[] = {
        {"PvCameraOpen", L"Prosilica SDK > PvCameraOpen() call failed"},
        {"PvAttrUint32Get(Width)", L"Prosilica SDK > PvAttrUint32Get(Width) call failed"},
        {"PvAttrUint32Get(Height)", L"Prosilica SDK > PvAttrUint32Get(Height) call failed"},
        {"PvAttrFloat32Get(FrameRate)", L"Prosilica SDK > PvAttrFloat32Get(FrameRate) call failed"},
        {"PvAttrEnumGet(FrameStartTriggerMode)", L"Prosilica SDK > PvAttrEnumGet(FrameStartTriggerMode) call failed"},
    };
    for (const Case& c : cases) {
        // A fresh host for each case starts the list and the count of created cameras from
        // nothing, and its destruction ends the case.
        ytest::ModuleHost local;
        fake::reset({fake::standardCamera(1), fake::standardCamera(2)});
        fake::failCall(c.call);
        // One bad camera does not fail the module: the result is 0, though the error is still
        // reported.
        ASSERT_EQ(y::prosilica::initializeModule(local.devices(), ytest::ModuleHost::createCamera,
                                                 std::chrono::milliseconds(0)),
                  0);
        EXPECT_TRUE(ytest::hasError(-1, c.message)) << c.call;
        ASSERT_EQ(local.devices()->Count, 1) << c.call;
        // Camera 2 gets place 0, so the skipped one leaves no gap in the numbering.
        EXPECT_STREQ(local.listed(0)->Id, L"[0] GE680C 02-2110A-06002");
        // The host created an object for both cameras before the first one failed, so the count is
        // 2 while the list has 1.
        EXPECT_EQ(local.createdCount(), 2u);
    }
    // This is checked after the loop because the host has to be gone first. The last case fails
    // late, on reading the trigger mode, not on opening the camera.
    EXPECT_EQ(fake::openAccess(1), 0u);
}

TEST_F(ProsilicaCameraTest, CreationChecksItsOutArgument)
{
    // The info can stay zeroed, as the missing out argument alone must lead to -11 and the name of
    // the parameter.
    PvCameraInfo info{};
    EXPECT_Y_ERROR(y::prosilica::ProsilicaCreateCamera(&info, ytest::ModuleHost::createCamera, 0, nullptr), -11,
                   L"pHCamera is NULL", L"pHCamera");
}

TEST_F(ProsilicaCameraTest, FreeingANeverStartedCameraClosesItWithoutTouchingThePixelFormat)
{
    Camera* camera = initializeOne(fake::standardCamera(1));
    ASSERT_NE(camera, nullptr);
    host.free(camera);
    EXPECT_EQ(fake::openAccess(1), 0u);
    const std::vector<std::string> calls = fake::calls();
    // The count covers the camera's whole life: without a start there is no changed pixel format
    // to put back, so freeing must not write one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PvAttrEnumSet(PixelFormat)"), 0);
    EXPECT_EQ(calls.back(), "PvCameraClose");
}

// Whatever PvAPI answers, the free releases everything (LSan and ASan watch the buffer,
// which the library writes into when the camera finally closes).
TEST_F(ProsilicaCameraTest, FreeReleasesEverythingWhateverPvApiAnswers)
{
    fake::Camera mono16 = fake::standardCamera(1);
    mono16.enums["PixelFormat"] = "Mono16";
    Camera* camera = initializeOne(mono16);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(start(camera), 0);
    HYImage image = nullptr;
    ASSERT_EQ(frame(camera, &image), 0);
    // The image belongs to the caller and is freed separately from the camera.
    YObjectFree(image);
    // The failures are set only after the start and the frame have succeeded, so they strike the
    // calls made while freeing.
    fake::failCall("PvCaptureQueueClear");
    fake::failCall("PvAttrEnumSet(PixelFormat)");
    // The slot is called directly to see its result: -1 reports the failed calls, yet the checks
    // below find everything released and the pointers cleared.
    EXPECT_EQ(camera->FreeCamera(handle(camera)), -1);
    EXPECT_EQ(camera->ModuleData, nullptr);
    EXPECT_EQ(camera->Id, nullptr);
    EXPECT_EQ(camera->VideoFormats.Items, nullptr);
    // Clearing the queue failed, so the frame must have left it another way before its buffer
    // could go.
    EXPECT_FALSE(fake::frameQueued(1));
}

TEST_F(ProsilicaCameraTest, UninitializeStopsTheLibrary)
{
    // No camera is needed here; starting the library is enough to see it stop.
    ASSERT_EQ(initialize({}), 0);
    EXPECT_TRUE(fake::initialized());
    EXPECT_EQ(y::prosilica::uninitializeModule(), 0);
    EXPECT_FALSE(fake::initialized());
}

} // namespace
