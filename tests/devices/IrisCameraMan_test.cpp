/*
 * Exercises the iris camera manager and its cameras through modules placed in a test folder,
 * checking return codes, error texts and the state left behind. IrisModules fills the folder, then
 * takes a reference on the manager, and camera handles are used only while that object lives. In
 * push mode the module's thread calls Irises::record, which judges and frees the images and stores
 * the outcome under a lock for the waiting test thread. A callback has to be set before capturing
 * starts and can't be changed until it stops.
 */
#include "devices/IrisCameraMan.h"

#include "core/YParameters.h"
#include "images/YImage.h"
#include "module_folder.h"
#include "support/error_assertions.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using ytest::ModuleFolder;

namespace {

// A folder of iris camera modules and a reference on the manager while the test runs.
struct IrisModules {
    // Passing false for withFolder gives the "no folder" case, in which the manager still
    // initializes with 0 and lists no cameras. A failed initialization is reported by EXPECT_EQ
    // but does not stop the test.
    explicit IrisModules(std::initializer_list<const char*> builtModules, bool withFolder = true)
        : folder(withFolder, "IVidmod")
    {
        // The folder is filled before the manager is initialized, so the modules are already in
        // place when it looks for them.
        for (const char* module : builtModules) folder.addModule(module, std::string(module) + ".so");
        EXPECT_EQ(IrisCameraManInitialize(), 0);
    }
    // The destructor body runs before the members are destroyed, so the manager's reference is
    // given up while the folder still exists.
    ~IrisModules() { IrisCameraManUninitialize(); }

    HIrisCamera camera(const wchar_t* id) const
    {
        // An unknown id also returns 0, with a null handle, so the return code alone doesn't prove
        // a match; hence the second check.
        HIrisCamera hIrisCamera = nullptr;
        EXPECT_EQ(IrisCameraManGetCameraByIdW(id, &hIrisCamera), 0);
        EXPECT_NE(hIrisCamera, nullptr) << "no camera";
        return hIrisCamera;
    }

    ModuleFolder folder;
};

// What the push callback received.
struct Irises {
    // Guards calls, allGrey500 and lastCamera, which the module's thread writes and the test
    // thread reads.
    std::mutex lock;
    std::condition_variable arrived;
    int calls = 0;
    // Starts true and is only ever ANDed, so one bad delivery keeps it false. It is also true when
    // nothing arrived, which is why the test first waits for calls.
    bool allGrey500 = true;
    HIrisCamera lastCamera = nullptr;

    // Static so that it fits the plain function pointer of the callback; the object comes back
    // through the parameter.
    static void record(HIrisCamera hIrisCamera, const HYImage* images, YInt32 count, void* parameter)
    {
        auto* self = static_cast<Irises*>(parameter);
        // A delivery has to hold exactly one image. With two, this is false from the start, yet
        // the loop still runs to free both.
        bool grey500 = count == 1;
        for (YInt32 i = 0; i < count; ++i) {
            YPixelFormat format{};
            YSingle resolution = 0;
            // The && chain compares a format or resolution only after the call that fetches it has
            // succeeded.
            grey500 = grey500 && YImageGetPixelFormat(images[i], &format) >= 0 && format == ypfGrayscale &&
                      YImageGetHorzResolution(images[i], &resolution) >= 0 && resolution == 500;
            YObjectFree(images[i]); // the callback's own
        }
        {
            // Images are examined and freed before the lock is taken, and the waiter is notified
            // after it is released, so the test thread isn't woken just to block on the lock.
            std::lock_guard guard(self->lock);
            ++self->calls;
            self->allGrey500 = self->allGrey500 && grey500;
            self->lastCamera = hIrisCamera;
        }
        self->arrived.notify_all();
    }

    // Returns false if the count isn't reached within three seconds. The predicate also covers
    // calls made before the wait began, and >= is needed because the module may deliver more than
    // the number asked for.
    bool waitForCalls(int count)
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(3), [&] { return calls >= count; });
    }
};

// For tests that don't look at the images: it still has to free them, because the callback owns
// what it is given.
void ignoreIrises(HIrisCamera, const HYImage* images, YInt32 count, void*)
{
    for (YInt32 i = 0; i < count; ++i) YObjectFree(images[i]);
}

} // namespace

// Relies on no other test leaving a reference behind, which the destructor of IrisModules takes
// care of.
TEST(IrisCameraMan, WithoutReferenceTheQueriesAreRefused)
{
    HIrisCamera hIrisCamera = nullptr;
    YInt32 count = 0;
    const std::wstring message = L"IrisCameraMan is not initialized";
    EXPECT_Y_ERROR(IrisCameraManGetCameraCount(&count), -7, message);
    EXPECT_Y_ERROR(IrisCameraManGetCamera(0, &hIrisCamera), -7, message);
    EXPECT_Y_ERROR(IrisCameraManGetCameraByIdW(L"FakeIris", &hIrisCamera), -7, message);
    EXPECT_Y_ERROR(IrisCameraManGetCameraByIdA("FakeIris", &hIrisCamera), -7, message);
}

TEST(IrisCameraMan, ListsTheCamerasOfItsModules)
{
    const struct {
        const char* name;
        bool withFolder;
        std::initializer_list<const char*> modules;
        YInt32 count;
    } cases[] = {
        {"no folder", false, {}, 0},
        {"empty folder", true, {}, 0},
        {"two modules", true, {"IVidmodFake", "IVidmodEmptySlots"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IrisModules modules(c.modules, c.withFolder);
        // Starts at -1, so that an expected 0 proves the call wrote the count.
        YInt32 count = -1;
        EXPECT_EQ(IrisCameraManGetCameraCount(&count), 0);
        EXPECT_EQ(count, c.count);
        HIrisCamera hIrisCamera = nullptr;
        // The count itself is the first index past the end: with two cameras 0 and 1 are valid and
        // 2 is refused, with none already 0 is.
        EXPECT_Y_ERROR(IrisCameraManGetCamera(c.count, &hIrisCamera), -12,
                       L"index is greater than or equal to YList.Count");
        EXPECT_Y_ERROR(IrisCameraManGetCameraCount(nullptr), -11, L"pValue is NULL", L"pValue");
        // The null pointer is reported before the index is judged: in the two cases without
        // cameras index 0 is out of range as well, yet the result is -11 and not -12.
        EXPECT_Y_ERROR(IrisCameraManGetCamera(0, nullptr), -11, L"pHIrisCamera is NULL", L"pHIrisCamera");
    }
}

TEST(IrisCameraMan, FindsCamerasByIdAndReportsTheirIds)
{
    IrisModules modules({"IVidmodEmptySlots", "IVidmodFake"});
    HIrisCamera first = nullptr, byNarrowId = nullptr;
    // Any non-null address will do here. The lookup must overwrite it with null, which a handle
    // starting as null could not show.
    YObject placeholder{};
    HIrisCamera unknown = &placeholder;
    ASSERT_EQ(IrisCameraManGetCamera(0, &first), 0);
    ASSERT_EQ(IrisCameraManGetCameraByIdA("EmptyIris", &byNarrowId), 0);
    EXPECT_EQ(byNarrowId, first); // load order is name order
    // Ids are matched with regard to letter case: "emptyiris" does not find "EmptyIris", and
    // finding nothing is a success with a null handle.
    EXPECT_EQ(IrisCameraManGetCameraByIdW(L"emptyiris", &unknown), 0);
    EXPECT_EQ(unknown, nullptr);

    HIrisCamera fake = modules.camera(L"FakeIris");
    YWChar wide[16] = {};
    char narrow[16] = {};
    // A null buffer only asks for the length, 8 characters for "FakeIris" without the terminator.
    // The buffers of 16 leave room for both.
    EXPECT_EQ(IrisCameraGetIdW(fake, nullptr), 8);
    EXPECT_EQ(IrisCameraGetIdW(fake, wide), 8);
    EXPECT_EQ(IrisCameraGetIdA(fake, narrow), 8);
    EXPECT_EQ(std::wstring(wide), L"FakeIris");
    EXPECT_EQ(std::string(narrow), "FakeIris");
    YObjectFree(fake); // its own owner: nothing happens
    EXPECT_EQ(IrisCameraGetIdW(fake, nullptr), 8);

    YBool capturing = 1;
    EXPECT_Y_ERROR(IrisCameraIsCapturing(nullptr, &capturing), -11, L"hIrisCamera is NULL", L"hIrisCamera");
    HYObject notACamera = nullptr;
    // An image is a valid object of another type, so it gets past the null check (-11) and fails
    // the type check (-10).
    ASSERT_EQ(YImageCreate(ypfGrayscale, 2, 2, 0, 500, 500, &notACamera), 0);
    EXPECT_Y_ERROR(IrisCameraStartCapturing(notACamera), -10, L"hIrisCamera type is not the one that is expected",
                   L"hIrisCamera");
    YObjectFree(notACamera);
}

// Push mode from the module's own thread, and the checks around start and stop.
TEST(IrisCamera, DeliversIrisesWhileCapturing)
{
    // Taken before the manager is initialized, so the comparison at the end covers any thread
    // started by the modules.
    int threadsBefore = ytest::threadCount();
    {
        IrisModules modules({"IVidmodFake", "IVidmodEmptySlots"});
        HIrisCamera fake = modules.camera(L"FakeIris"), empty = modules.camera(L"EmptyIris");
        // The missing callback is named before the missing slot or the capturing state.
        EXPECT_Y_ERROR(IrisCameraStartCapturing(empty), -7, L"IrisesAcquiredCallback is not set");
        EXPECT_Y_ERROR(IrisCameraStartCapturing(fake), -7, L"IrisesAcquiredCallback is not set");
        // With a callback in place the start gets past the first check and reaches the module's
        // missing slot, which gives -5.
        ASSERT_EQ(IrisCameraSetIrisesAcquiredCallback(empty, ignoreIrises, nullptr), 0);
        EXPECT_EQ(IrisCameraStartCapturing(empty), -5);
        EXPECT_EQ(IrisCameraStopCapturing(empty), -5);

        Irises irises;
        ASSERT_EQ(IrisCameraSetIrisesAcquiredCallback(fake, Irises::record, &irises), 0);
        EXPECT_EQ(IrisCameraStopCapturing(fake), 0); // not capturing
        ASSERT_EQ(IrisCameraStartCapturing(fake), 0);
        YBool capturing = 0;
        EXPECT_EQ(IrisCameraIsCapturing(fake, &capturing), 0);
        EXPECT_EQ(capturing, 1);
        EXPECT_Y_ERROR(IrisCameraStartCapturing(fake), -7, L"Device is already capturing");
        // Even clearing the callback is refused while the module's thread may be calling it.
        EXPECT_Y_ERROR(IrisCameraSetIrisesAcquiredCallback(fake, nullptr, nullptr), -7,
                       L"Cannot set IrisesAcquiredCallback while iris camera is capturing");
        EXPECT_TRUE(irises.waitForCalls(3));
        EXPECT_EQ(IrisCameraStopCapturing(fake), 0);
        EXPECT_EQ(IrisCameraIsCapturing(fake, &capturing), 0);
        EXPECT_EQ(capturing, 0);

        // The count is copied under the lock and compared again after a pause; a delivery arriving
        // after the stop would make the two differ.
        int callsAtStop = 0;
        {
            std::lock_guard guard(irises.lock);
            callsAtStop = irises.calls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the module's thread ended with the stop
        {
            std::lock_guard guard(irises.lock);
            EXPECT_EQ(irises.calls, callsAtStop);
            EXPECT_TRUE(irises.allGrey500);
            EXPECT_EQ(irises.lastCamera, fake);
        }

        // Freed while capturing: the module's thread ends with the camera.
        ASSERT_EQ(IrisCameraSetIrisesAcquiredCallback(fake, ignoreIrises, nullptr), 0);
        // The callback is now ignoreIrises with a null parameter. This matters because irises,
        // declared after modules, is destroyed first: a capture still delivering into it would use
        // a dead object.
        ASSERT_EQ(IrisCameraStartCapturing(fake), 0);
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

TEST(IrisCamera, SynchronousCaptureWithholdsTheCallback)
{
    IrisModules modules({"IVidmodFake", "IVidmodEmptySlots"});
    HIrisCamera fake = modules.camera(L"FakeIris"), empty = modules.camera(L"EmptyIris");
    // Views the handle as the camera's own structure, to read the stored callback and the module's
    // word directly.
    auto* fields = reinterpret_cast<IrisCamera*>(fake);
    // Only its address counts: a recognizable callback parameter, to tell whether the same pointer
    // is put back after a capture.
    int marker = 0;
    ASSERT_EQ(IrisCameraSetIrisesAcquiredCallback(fake, ignoreIrises, &marker), 0);

    HYImage image = nullptr;
    int other = 0;
    EXPECT_EQ(IrisCameraCapture(fake, &image, nullptr), 0);
    ASSERT_NE(image, nullptr);
    YObjectFree(image);
    EXPECT_EQ(fields->ModuleWord1, 1); // the module saw no callback
    EXPECT_EQ(fields->IrisesAcquiredCallback, ignoreIrises);
    EXPECT_EQ(fields->CallbackParameter, &marker);

    // The module fails: the callback still comes back, and the module's code is returned.
    EXPECT_EQ(IrisCameraCapture(fake, nullptr, &other), -13);
    EXPECT_EQ(fields->IrisesAcquiredCallback, ignoreIrises);
    EXPECT_EQ(fields->CallbackParameter, &marker);

    // The direct entry runs as it stands, callback included.
    EXPECT_EQ(IrisCameraCaptureDirect(fake, &image, nullptr), 0);
    YObjectFree(image);
    // Was 1 after the synchronous capture, where the callback had been taken out for the call; 2
    // shows that the module found it in place this time.
    EXPECT_EQ(fields->ModuleWord1, 2);

    // Cleared so that the 0 checked further down proves neither refused nor empty request reached
    // the module.
    fields->ModuleWord1 = 0;
    ASSERT_EQ(IrisCameraStartCapturing(fake), 0);
    // The check for an empty request comes before the one for a running capture, so this succeeds
    // while the next call, which wants an image, gets -7.
    EXPECT_EQ(IrisCameraCapture(fake, nullptr, nullptr), 0); // nothing asked: the module is not called
    EXPECT_Y_ERROR(IrisCameraCapture(fake, &image, nullptr), -7, L"Iris camera is already capturing");
    EXPECT_EQ(fields->ModuleWord1, 0);
    EXPECT_EQ(IrisCameraStopCapturing(fake), 0);

    // The same order holds for a module without the slot: with nothing asked the result is 0, and
    // only a wanted image runs into -5.
    EXPECT_EQ(IrisCameraCapture(empty, nullptr, nullptr), 0);
    EXPECT_EQ(IrisCameraCapture(empty, &image, nullptr), -5);
    EXPECT_EQ(IrisCameraCaptureDirect(empty, &image, nullptr), -5);
}

TEST(IrisCamera, DummyParameterIsReadOnly)
{
    IrisModules modules({"IVidmodFake"});
    HIrisCamera fake = modules.camera(L"FakeIris");
    const YParameterId dummy = Y_PARAMETER_ID(IRIS_CAMERA_PARAMETER_DUMMY, 0, ypcValue);
    YWChar text[8] = {};
    EXPECT_EQ(YObjectGetParameterW(fake, dummy, text), 5);
    EXPECT_EQ(std::wstring(text), L"Dummy");
    // The code for a read-only parameter shows up only while the camera is idle. During a capture
    // the same call fails earlier, with -7.
    EXPECT_EQ(YObjectSetParameterW(fake, dummy, L"Other"), -101);

    ASSERT_EQ(IrisCameraSetIrisesAcquiredCallback(fake, ignoreIrises, nullptr), 0);
    ASSERT_EQ(IrisCameraStartCapturing(fake), 0);
    EXPECT_Y_ERROR(YObjectSetParameterW(fake, dummy, L"Other"), -7,
                   L"Cannot set parameter while iris camera is capturing");
    // A reset stops the camera.
    EXPECT_EQ(YObjectResetParameters(fake), 0);
    // Starts at 1, so that the 0 below must have come from the call.
    YBool capturing = 1;
    EXPECT_EQ(IrisCameraIsCapturing(fake, &capturing), 0);
    EXPECT_EQ(capturing, 0);
}
