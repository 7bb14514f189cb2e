#include "platform/msgtarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const char* testClass = "vigiluxTestTarget";
constexpr uint32_t waitForGate = 98;
constexpr uint32_t destroyYourself = 99;

struct Delivered {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool onOwnThread;
};

// The procedure's record, reached through the target's user data.
struct Log {
    std::mutex lock;
    std::vector<Delivered> delivered;
    std::condition_variable gateOpened;
    bool gateOpen = false;
};

intptr_t recordingProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* log = reinterpret_cast<Log*>(platform::targetUserData(target));
    {
        std::lock_guard guard(log->lock);
        log->delivered.push_back({message, wParam, lParam, platform::onTargetThread(target)});
    }
    if (message == waitForGate) {
        std::unique_lock guard(log->lock);
        log->gateOpened.wait(guard, [log] { return log->gateOpen; });
    }
    if (message == destroyYourself) platform::destroyTarget(target);
    return 0;
}

// Registers the test class for one test.
struct TestClass {
    TestClass() { EXPECT_TRUE(platform::registerTargetClass(testClass, recordingProc)); }
    ~TestClass() { platform::unregisterTargetClass(testClass); }
};

} // namespace

// Posted messages run in order on the target's own thread; destroying the target runs
// what was posted before, and the system's table does what the functions do.
TEST(MessageTarget, RunsPostedMessagesInOrderOnItsOwnThread)
{
    TestClass registered;
    for (bool throughTable : {false, true}) {
        SCOPED_TRACE(throughTable);
        const ScanMsgTargetOps* system = ScanMsgTargetSystem();
        ScanMsgTarget* target = throughTable ? system->Create(testClass, "title") : platform::createTarget(testClass, "");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Ops, system);
        Log log;
        EXPECT_EQ(target->Ops->SetUserData(target, reinterpret_cast<intptr_t>(&log)), 0);
        EXPECT_EQ(target->Ops->GetUserData(target), reinterpret_cast<intptr_t>(&log));
        EXPECT_FALSE(platform::onTargetThread(target));
        for (uint32_t i = 1; i <= 50; ++i) {
            if (throughTable)
                EXPECT_NE(target->Ops->Post(target, 1000 + i, i, -static_cast<intptr_t>(i)), 0);
            else
                EXPECT_TRUE(platform::postMessage(target, 1000 + i, i, -static_cast<intptr_t>(i)));
        }
        throughTable ? system->Destroy(target) : platform::destroyTarget(target);

        ASSERT_EQ(log.delivered.size(), 50u);
        for (uint32_t i = 1; i <= 50; ++i) {
            const Delivered& d = log.delivered[i - 1];
            EXPECT_EQ(d.message, 1000 + i);
            EXPECT_EQ(d.wParam, i);
            EXPECT_EQ(d.lParam, -static_cast<intptr_t>(i));
            EXPECT_TRUE(d.onOwnThread);
        }
    }
}

// A procedure may destroy its own target: the thread finishes the queue, then frees the
// target and lets go of the class. The gate holds the thread until all is posted.
TEST(MessageTarget, DestroyedFromItsOwnProcedure)
{
    TestClass registered;
    ScanMsgTarget* target = platform::createTarget(testClass, "");
    ASSERT_NE(target, nullptr);
    Log log;
    platform::setTargetUserData(target, reinterpret_cast<intptr_t>(&log));
    ASSERT_TRUE(platform::postMessage(target, waitForGate, 0, 0));
    ASSERT_TRUE(platform::postMessage(target, destroyYourself, 0, 0));
    ASSERT_TRUE(platform::postMessage(target, 2, 0, 0));
    {
        std::lock_guard guard(log.lock);
        log.gateOpen = true;
    }
    log.gateOpened.notify_all();

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!platform::unregisterTargetClass(testClass) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard guard(log.lock);
    ASSERT_EQ(log.delivered.size(), 3u);
    EXPECT_EQ(log.delivered[2].message, 2u);
    EXPECT_TRUE(platform::registerTargetClass(testClass, recordingProc)); // it was unregistered
}

TEST(MessageTarget, Classes)
{
    EXPECT_EQ(platform::createTarget(testClass, ""), nullptr);
    EXPECT_EQ(ScanMsgTargetSystem()->Create(nullptr, ""), nullptr);
    EXPECT_FALSE(platform::registerTargetClass("", recordingProc));
    EXPECT_FALSE(platform::registerTargetClass(nullptr, recordingProc));
    EXPECT_FALSE(platform::registerTargetClass(testClass, nullptr));
    EXPECT_FALSE(platform::unregisterTargetClass(testClass));

    ASSERT_TRUE(platform::registerTargetClass(testClass, recordingProc));
    EXPECT_FALSE(platform::registerTargetClass(testClass, ScanMsgDefaultProc));
    ScanMsgTarget* target = platform::createTarget(testClass, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(platform::unregisterTargetClass(testClass)); // a target of it lives
    platform::destroyTarget(target);
    EXPECT_TRUE(platform::unregisterTargetClass(testClass));
    EXPECT_EQ(platform::createTarget(testClass, ""), nullptr);

    platform::destroyTarget(nullptr);
    EXPECT_FALSE(platform::postMessage(nullptr, 1, 0, 0));
    EXPECT_EQ(ScanMsgDefaultProc(nullptr, 1, 2, 3), 0);
}
