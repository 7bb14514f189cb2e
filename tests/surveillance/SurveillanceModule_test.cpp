// The engine on a camera of a loaded camera module: the fake module of the device tests,
// copied into a program folder of the test's own, offers one camera whose stream ends
// after five frames.
#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"
#include "surveillance/SurveillanceInternal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Shared between the engine's callback threads and the test body. The mutex guards both the
// indexes and the count, and only a running-state change signals the condition variable, so a
// waiter must not wait on frames alone.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<YInt32> frameIndexes;
    int runningStates = 0;
};

YResult recordFrame(HYSurveillance, YInt32, HYSurveillanceEventDetails details, void* userData)
{
    auto& seen = *static_cast<Seen*>(userData);
    YInt32 index = 0;
    YsedGetFrameIndex(details, &index);
    std::lock_guard guard(seen.mutex);
    seen.frameIndexes.push_back(index);
    return 0;
}

void recordRunningState(HYSurveillance, void* userData)
{
    auto& seen = *static_cast<Seen*>(userData);
    {
        std::lock_guard guard(seen.mutex);
        ++seen.runningStates;
    }
    // Signalled after the lock is released, so the woken test does not block at once on a mutex
    // still held here.
    seen.changed.notify_all();
}

// Must exist before the engine is created, because creating the engine loads the modules found in
// the program folder.
class ModuleProgramFolder {
public:
    ModuleProgramFolder()
    {
        // Leftovers of an aborted run go first: copy_file with its default options fails when the
        // target already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Vidmod");
        fs::copy_file(VIGILUX_SCRIPTED_MODULE, root_ / "Vidmod" / "VidmodScripted.so");
        std::ofstream(root_ / "Vidmod" / "scripted-cameras.txt") << "ending:5\n";
        y::devices::setProgramDirectoryForTesting(root_.string());
    }
    ~ModuleProgramFolder()
    {
        // Back to the suite's empty program folder.
        y::devices::setProgramDirectoryForTesting((fs::path(VIGILUX_TEST_TMP_DIR) / "surveillance-program").string());
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    fs::path root_ = fs::path(VIGILUX_TEST_TMP_DIR) / "surveillance-module";
};

TEST(SurveillanceModuleTest, ACameraOfALoadedModuleRunsUntilItsStreamEnds)
{
    ModuleProgramFolder folder;
    HYSurveillance engine = nullptr;
    ASSERT_EQ(YSurveillanceCreate(&engine), 0); // loads the module
    YInt32 count = 0;
    ASSERT_EQ(CameraManGetCameraCount(&count), 0);
    ASSERT_EQ(count, 1);
    HCamera camera = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &camera), 0);

    Seen seen;
    ASSERT_EQ(YSurveillanceAddSource(engine, camera), 0);
    ASSERT_EQ(YSurveillanceAddEventCallback(engine, recordFrame, ysekFrameCaptured, &seen), 0);
    ASSERT_EQ(YSurveillanceAddIsRunningCallback(engine, recordRunningState, &seen), 0);
    ASSERT_EQ(YSurveillanceStart(engine), 0);
    {
        std::unique_lock guard(seen.mutex);
        // The first state is the start and the second the engine's own stop at the end of the
        // stream. The predicate runs with the mutex held, so the indexes can be compared under the
        // same guard.
        EXPECT_TRUE(seen.changed.wait_for(guard, 20s, [&] { return seen.runningStates >= 2; }));
        EXPECT_EQ(seen.frameIndexes, (std::vector<YInt32>{1, 2, 3, 4, 5}));
    }
    YBool running = Y_TRUE;
    EXPECT_EQ(YSurveillanceIsRunning(engine, &running), 0);
    EXPECT_EQ(running, Y_FALSE);
    EXPECT_EQ(YSurveillanceRemoveSource(engine, 0), 0);
    YObjectFree(engine); // the last reference: the module is unloaded
    // Freeing an engine that has already stopped itself must not report a third state.
    EXPECT_EQ(seen.runningStates, 2);
}

} // namespace
