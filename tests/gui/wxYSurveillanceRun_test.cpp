// The engine wrapper around a running engine whose source is one of the suite's scripted
// cameras (test_cameras.h): running-state handlers, frame events, and handlers added
// from another thread while events are dispatched.
#include "gui/wxYSurveillance.h"

#include "exception_assertions.h"
#include "gui/wxCameraMan.h"
#include "gui/wxYParameters.h"
#include "images/formats/png/YPng.h"
#include "images/images.h"
#include "test_cameras.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Surveillance;
using DeviceManager::wxCamera;
using DeviceManager::wxCameraMan;

namespace {

// What the handlers saw, with a way to wait for it.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<YBool> runningStates;
    std::vector<wxSize> frameSizes;

    template <typename Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), condition);
    }
};

class wxYSurveillanceRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxCameraMan::Initialize();
        surveillance = std::make_unique<wxYSurveillance>();
    }
    void TearDown() override
    {
        surveillance.reset(); // stops the engine
        wxCameraMan::Uninitialize();
    }

    void start(wxCamera* source)
    {
        surveillance->GetSources()->Add(source);
        ASSERT_EQ(YSurveillanceStart(surveillance->GetHandle()), 0);
    }
    bool running()
    {
        YBool value = Y_FALSE;
        EXPECT_EQ(YSurveillanceIsRunning(surveillance->GetHandle(), &value), 0);
        return value != Y_FALSE;
    }

    std::unique_ptr<wxYSurveillance> surveillance;
};

void noteRunningState(wxYSurveillance* sender, void* userData)
{
    Seen& seen = *static_cast<Seen*>(userData);
    YBool value = Y_FALSE;
    EXPECT_EQ(YSurveillanceIsRunning(sender->GetHandle(), &value), 0);
    std::lock_guard lock(seen.mutex);
    seen.runningStates.push_back(value);
    seen.changed.notify_all();
}

void noteFrame(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData)
{
    Seen& seen = *static_cast<Seen*>(userData);
    const wxImage image = details->GetImage()->ToImage(); // a copy that outlives the event
    std::lock_guard lock(seen.mutex);
    seen.frameSizes.push_back(image.GetSize());
    seen.changed.notify_all();
}

} // namespace

// The stills camera plays three stills and ends its stream: the engine stops by itself,
// and the running-state handlers hear of the start and of that stop.
TEST_F(wxYSurveillanceRunTest, AStreamThatEndsStopsTheEngine)
{
    const std::string folder = guitest::stillsFolder("three");
    for (YUInt32 width : {5u, 6u, 7u}) {
        const ytest::Image still = ytest::makeImage(ypfRgb, width, 4);
        const std::wstring name = wxString(folder + "/still" + std::to_string(width) + ".png").ToStdWstring();
        ASSERT_EQ(YPngSaveImageToFileW(still.get(), 6, name.c_str()), 0);
    }
    Seen seen;
    surveillance->AddIsRunningHandler(noteRunningState, &seen);
    surveillance->AddEventHandler(ysekFrameCaptured, noteFrame, &seen);
    wxCamera* stills = guitest::testCamera(L"picture#stills");
    wxYParameters::SetString(stills, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(folder));
    start(stills);

    ASSERT_TRUE(seen.waitFor([&] { return seen.runningStates.size() == 2; }));
    EXPECT_EQ(seen.runningStates[0], Y_TRUE);
    EXPECT_EQ(seen.runningStates[1], Y_FALSE);
    EXPECT_FALSE(running());
    const std::vector<wxSize> expected = {{5, 4}, {6, 4}, {7, 4}};
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.frameSizes, expected);
}

namespace {

// 1,000 handlers of kind 1, each of which notes the frames it was called for.
constexpr int handlerCount = 1000;

struct Crowd {
    YInt32 currentFrame = 0; // set by the first handler of every frame event
    std::atomic<int> duplicates{0};
    std::atomic<int> lastHandlerCalls{0};
    struct Slot {
        Crowd* crowd;
        YInt32 lastFrame;
    };
    std::vector<Slot> slots;
};

void noteCurrentFrame(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData)
{
    wxYException::CheckResult(YsedGetFrameIndex(details->GetHandle(), &static_cast<Crowd*>(userData)->currentFrame));
}

// Event handlers run one at a time under the engine's dispatcher lock, so the slots need
// no lock of their own.
void crowdMember(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails*, void* userData)
{
    Crowd::Slot& slot = *static_cast<Crowd::Slot*>(userData);
    if (slot.lastFrame == slot.crowd->currentFrame) ++slot.crowd->duplicates;
    slot.lastFrame = slot.crowd->currentFrame;
    if (&slot == &slot.crowd->slots.back()) ++slot.crowd->lastHandlerCalls;
}

void throwingHandler(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails*, void*)
{
    wxYException::RaiseInvalidOperation(L"handler failed");
}

} // namespace

TEST_F(wxYSurveillanceRunTest, HandlersAddedWhileEventsAreDispatched)
{
    Crowd crowd;
    crowd.slots.assign(handlerCount, Crowd::Slot{&crowd, 0});
    surveillance->AddEventHandler(ysekFrameCaptured, noteCurrentFrame, &crowd);
    start(guitest::testCamera(L"numbered#1"));

    ::testing::internal::CaptureStderr();
    std::thread adder([&] {
        for (Crowd::Slot& slot : crowd.slots) surveillance->AddEventHandler(ysekFrameCaptured, crowdMember, &slot);
        // Last, so that every event reaches the others before it throws.
        surveillance->AddEventHandler(ysekFrameCaptured, throwingHandler, nullptr);
    });
    adder.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (crowd.lastHandlerCalls < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(running()); // the throwing handler did not stop the engine
    ASSERT_EQ(YSurveillanceStop(surveillance->GetHandle()), 0);
    const std::string reported = ::testing::internal::GetCapturedStderr();

    EXPECT_GE(crowd.lastHandlerCalls, 5);
    EXPECT_EQ(crowd.duplicates, 0);
    EXPECT_NE(reported.find("wxYSurveillance: an event handler failed: handler failed\n"), std::string::npos);
}
