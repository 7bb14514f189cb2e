// The engine object: creation, the handle checks every entry point makes, and the
// public watch-list functions.
#include "counted_object.h"
#include "support/error_assertions.h"
#include "support/library_info_assertions.h"
#include "surveillance/SurveillanceInternal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Ids serve only as values to compare here, so no object stands behind the pointer.
void* id(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// The user data is the counter to raise. It may be null, because the handle test passes this
// callback with no counter.
YResult countEvent(HYSurveillance, YInt32, HYSurveillanceEventDetails, void* userData)
{
    if (userData != nullptr) ++*static_cast<int*>(userData);
    return 0;
}

void countRunning(HYSurveillance, void* userData)
{
    if (userData != nullptr) ++*static_cast<int*>(userData);
}

class SurveillanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(YSurveillanceCreate(&engine), 0); }
    void TearDown() override { YObjectFree(engine); }

    // Asks for the count with no buffer, then fills a vector of that size. The second call has to
    // return the same count, so nothing may change the list in between.
    std::vector<void*> templateIds()
    {
        const YResult count = YSurveillanceGetTemplateIds(engine, nullptr);
        std::vector<void*> ids(static_cast<size_t>(count));
        EXPECT_EQ(YSurveillanceGetTemplateIds(engine, ids.data()), count);
        return ids;
    }

    SurveillanceEngine& parts() { return *surveillanceOf(engine)->engine; }

    // Starts at -1, which is no possible count, so a call that returns 0 without writing its
    // result is noticed.
    YInt32 sourceCount()
    {
        YInt32 count = -1;
        EXPECT_EQ(YSurveillanceGetSourceCount(engine, &count), 0);
        return count;
    }

    HYSurveillance engine = nullptr;
    // Arbitrary bytes will do: the tests here only store and list templates, and adding one does
    // not depend on a matcher being able to read it.
    const unsigned char bytes[4] = {1, 2, 3, 4};
};

// Uses no fixture, because the call has to fail before there is an engine.
TEST(SurveillanceCreateTest, NullOutArgumentIsRefused)
{
    EXPECT_Y_ERROR(YSurveillanceCreate(nullptr), Y_ERROR_ARGUMENT_NULL, L"pHSurveillance is NULL", L"pHSurveillance");
}

TEST(SurveillanceInfoTest, LibraryInformation)
{
    ytest::expectLibraryInfo(YSurveillanceGetInfo, YSurveillanceGetInfoA,
                             {L"Yarvelle Surveillance 1.1", L"Yarvelle Surveillance", 1, 1, 0, 1});
}

TEST_F(SurveillanceTest, NewEngineIsStoppedWithEmptyWatchListAndBuiltStages)
{
    // Starts as true so that the false below must have been written by the call.
    YBool running = Y_TRUE;
    EXPECT_EQ(YSurveillanceIsRunning(engine, &running), 0);
    EXPECT_EQ(running, Y_FALSE);
    EXPECT_EQ(YSurveillanceGetTemplateIds(engine, nullptr), 0);
    HYType type = nullptr;
    EXPECT_EQ(YObjectGetType(engine, &type), 0);
    EXPECT_EQ(type, YSurveillanceGetType());

    SurveillanceEngine& parts = *surveillanceOf(engine)->engine;
    ASSERT_TRUE(parts.tracking && parts.identification);
    EXPECT_EQ(parts.identification->threadCount, 2);
    // The stage works on the engine's own list, so templates added through the public functions
    // are the ones it searches.
    EXPECT_EQ(parts.identification->watchList, &parts.watchList);
    // Tracking and identification are linked both ways: tracking takes results from
    // identification's queue, and identification takes its input from tracking's. The other links
    // run one way, from capturing through detection and extraction to tracking.
    EXPECT_EQ(parts.tracking->identified.queue, &parts.identification->queue);
    EXPECT_EQ(parts.identification->previous.queue, &parts.tracking->queue);
    EXPECT_EQ(parts.dispatcher.engine, engine);
    ASSERT_TRUE(parts.detection && parts.extraction);
    EXPECT_EQ(parts.detection->extractors.size(), 2u);
    EXPECT_EQ(parts.detection->bestMatchCapacity, 10);
    EXPECT_EQ(parts.extraction->extractors.size(), 2u);
    EXPECT_EQ(parts.detection->previous.queue, &parts.capturing->queue);
    EXPECT_EQ(parts.extraction->previous.queue, &parts.detection->queue);
    EXPECT_EQ(parts.tracking->previous.queue, &parts.extraction->queue);
    // The handle is valid here, so the null output pointer is what gets refused, and the error
    // must name pValue.
    EXPECT_EQ(YSurveillanceIsRunning(engine, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue"));
}

// Every entry point checks its handle first, the running-state query included.
TEST(SurveillanceHandleTest, NullAndForeignHandlesAreRefused)
{
    // Each entry makes one public call and passes on the handle under test. AddSource gets the
    // same bad handle as its camera too, and GetTemplateIds gets a null buffer; the error must
    // still name hSurveillance, which shows that the handle is checked before the other arguments.
    const std::vector<std::function<YResult(HYSurveillance)>> calls = {
        [](HYSurveillance h) {
            YBool running = 0;
            return YSurveillanceIsRunning(h, &running);
        },
        [](HYSurveillance h) { return YSurveillanceAddTemplate(h, "x", 1, id(1)); },
        [](HYSurveillance h) { return YSurveillanceRemoveTemplate(h, id(1)); },
        [](HYSurveillance h) { return YSurveillanceRemoveAllTemplates(h); },
        [](HYSurveillance h) { return YSurveillanceGetTemplateIds(h, nullptr); },
        [](HYSurveillance h) {
            YInt32 count = 0;
            return YSurveillanceGetSourceCount(h, &count);
        },
        [](HYSurveillance h) { return YSurveillanceAddSource(h, h); },
        [](HYSurveillance h) { return YSurveillanceRemoveSource(h, 0); },
        [](HYSurveillance h) {
            HCamera camera = nullptr;
            return YSurveillanceGetSource(h, 0, &camera);
        },
        [](HYSurveillance h) { return YSurveillanceRemoveAllSources(h); },
        [](HYSurveillance h) { return YSurveillanceAddEventCallback(h, countEvent, 0, nullptr); },
        [](HYSurveillance h) { return YSurveillanceRemoveEventCallback(h, countEvent, 0, nullptr); },
        [](HYSurveillance h) { return YSurveillanceAddIsRunningCallback(h, countRunning, nullptr); },
        [](HYSurveillance h) { return YSurveillanceRemoveIsRunningCallback(h, countRunning, nullptr); },
    };
    // A live object of another type passes the null check and can only fail on its type, which has
    // its own code and message.
    HYObject foreign = ytest::makeCountedObject();
    for (size_t index = 0; index < calls.size(); ++index) {
        // The index is the position in the list of calls and tells which of them failed.
        SCOPED_TRACE(index);
        EXPECT_Y_ERROR(calls[index](nullptr), Y_ERROR_ARGUMENT_NULL, L"hSurveillance is NULL", L"hSurveillance");
        EXPECT_Y_ERROR(calls[index](foreign), Y_ERROR_ARGUMENT, L"hSurveillance type is not the one that is expected",
                       L"hSurveillance");
    }
    YObjectFree(foreign);
}

TEST_F(SurveillanceTest, TemplateIdsComeBackInInsertionOrderAndRemovalKeepsTheRest)
{
    // The order 30, 10, 20 is neither rising nor falling, so a sorted list would not pass.
    for (std::uintptr_t value : {30u, 10u, 20u}) EXPECT_EQ(YSurveillanceAddTemplate(engine, bytes, 4, id(value)), 0);
    EXPECT_EQ(templateIds(), (std::vector<void*>{id(30), id(10), id(20)}));

    // Takes out the middle entry, so the ones on both sides must survive and keep their order.
    EXPECT_EQ(YSurveillanceRemoveTemplate(engine, id(10)), 0);
    EXPECT_EQ(templateIds(), (std::vector<void*>{id(30), id(20)}));
    // A second removal, like NULL, finds nothing: -10 with no message of its own.
    EXPECT_EQ(YSurveillanceRemoveTemplate(engine, id(10)), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YSurveillanceRemoveTemplate(engine, nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(ytest::lastCode(), 0);

    EXPECT_EQ(YSurveillanceRemoveAllTemplates(engine), 0);
    EXPECT_EQ(YSurveillanceGetTemplateIds(engine, nullptr), 0);
    EXPECT_EQ(YSurveillanceAddTemplate(engine, bytes, 4, id(30)), 0); // ids are free again
}

TEST_F(SurveillanceTest, RefusedAddsChangeNothing)
{
    // Id 1 is taken from here on. The refusals about size and bytes use the free id 2, so a
    // duplicate cannot be their cause, and the accepted add of id 2 at the end shows that none of
    // them left it behind.
    ASSERT_EQ(YSurveillanceAddTemplate(engine, bytes, 4, id(1)), 0);
    EXPECT_Y_ERROR(YSurveillanceAddTemplate(engine, bytes, 4, id(1)), Y_ERROR_INVALID_OPERATION,
                   L"Template with the specified templateId already exists");
    EXPECT_Y_ERROR(YSurveillanceAddTemplate(engine, bytes, 4, nullptr), Y_ERROR_ARGUMENT_NULL,
                   L"templateId cannot be NULL");
    // The size decides how many bytes are copied, so it must describe the bytes given.
    EXPECT_Y_ERROR(YSurveillanceAddTemplate(engine, bytes, -1, id(2)), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"size is less than zero", L"size");
    EXPECT_Y_ERROR(YSurveillanceAddTemplate(engine, nullptr, 4, id(2)), Y_ERROR_ARGUMENT_NULL, L"pTemplate is NULL",
                   L"pTemplate");
    EXPECT_EQ(templateIds(), (std::vector<void*>{id(1)}));

    // No bytes at all is a template the matcher will score 0, not an error.
    EXPECT_EQ(YSurveillanceAddTemplate(engine, nullptr, 0, id(2)), 0);
    EXPECT_EQ(ytest::lastCode(), 0);
}

// The engine holds one camera without owning it; a stand-in object serves as the camera.
class SurveillanceSourceTest : public SurveillanceTest {
protected:
    void SetUp() override
    {
        // The base creates the engine and must run first, since the tests hand the camera to that
        // engine.
        SurveillanceTest::SetUp();
        camera = ytest::makeCountedObject();
    }
    void TearDown() override
    {
        // The order matters. The engine goes first, while the camera is still alive, and the count
        // is read before the camera is freed, because that free would be counted as well.
        SurveillanceTest::TearDown();
        EXPECT_EQ(ytest::countedObjectFrees(), 0); // not the engine's to free
        YObjectFree(camera);
    }
    HCamera camera = nullptr;
};

TEST_F(SurveillanceSourceTest, OneCameraIsSetReadAndRemoved)
{
    // The count of frees outlives a single test, and the previous TearDown frees its camera after
    // checking it. Without this reset that free would fail the check in this test's TearDown.
    ytest::resetCountedObjectFrees();
    EXPECT_EQ(sourceCount(), 0);
    // Starts as the camera, so the null read below proves that the call wrote its result.
    HCamera read = camera;
    // Index 0 is valid even with no source set: the call succeeds and gives a null camera.
    EXPECT_EQ(YSurveillanceGetSource(engine, 0, &read), 0);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(YSurveillanceRemoveSource(engine, 0), 0); // nothing set: still fine

    ASSERT_EQ(YSurveillanceAddSource(engine, camera), 0);
    EXPECT_EQ(sourceCount(), 1);
    EXPECT_EQ(YSurveillanceGetSource(engine, 0, &read), 0);
    EXPECT_EQ(read, camera);
    // Adding the very camera that is already set is refused too. The slot has to be emptied first,
    // whichever camera comes next.
    EXPECT_Y_ERROR(YSurveillanceAddSource(engine, camera), Y_ERROR_INVALID_OPERATION,
                   L"Cannot add more than one source. Remove previously added source");

    // Both ways of removing are tried, and the add between them shows that the slot is free again
    // after the first.
    EXPECT_EQ(YSurveillanceRemoveAllSources(engine), 0);
    EXPECT_EQ(sourceCount(), 0);
    EXPECT_EQ(YSurveillanceAddSource(engine, camera), 0);
    EXPECT_EQ(YSurveillanceRemoveSource(engine, 0), 0);
    EXPECT_EQ(sourceCount(), 0);
}

TEST_F(SurveillanceSourceTest, BadArgumentsAndRemovalWhileStartedAreRefused)
{
    ytest::resetCountedObjectFrees();
    HCamera read = nullptr;
    EXPECT_Y_ERROR(YSurveillanceAddSource(engine, nullptr), Y_ERROR_ARGUMENT_NULL, L"hCamera is NULL", L"hCamera");
    EXPECT_Y_ERROR(YSurveillanceGetSourceCount(engine, nullptr), Y_ERROR_ARGUMENT_NULL, L"pCount is NULL", L"pCount");
    EXPECT_Y_ERROR(YSurveillanceGetSource(engine, 0, nullptr), Y_ERROR_ARGUMENT_NULL, L"pHCamera is NULL", L"pHCamera");
    // Index 0 is the only one accepted, and -1 and 1 are its neighbours. No source is set at this
    // point, so the range does not depend on the source count.
    for (YInt32 index : {-1, 1}) {
        EXPECT_Y_ERROR(YSurveillanceGetSource(engine, index, &read), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                       L"index is out of range", L"index");
        EXPECT_Y_ERROR(YSurveillanceRemoveSource(engine, index), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                       L"index is out of range", L"index");
    }

    // A camera must be in place, so that the count of 1 at the end shows that neither refused
    // removal took it out.
    ASSERT_EQ(YSurveillanceAddSource(engine, camera), 0);
    parts().started = true; // as Start leaves it
    EXPECT_Y_ERROR(YSurveillanceRemoveSource(engine, 0), Y_ERROR_INVALID_OPERATION,
                   L"Cannot remove source while surveillance is started and not stoped");
    EXPECT_Y_ERROR(YSurveillanceRemoveAllSources(engine), Y_ERROR_INVALID_OPERATION,
                   L"Cannot remove source while surveillance is started and not stoped");
    // Back to stopped before TearDown frees the engine.
    parts().started = false;
    EXPECT_EQ(sourceCount(), 1);
}

// Rebuilding the stages drops the source with the capturing stage; the current sum
// again rebuilds nothing and keeps it.
TEST_F(SurveillanceSourceTest, AThreadCountRebuildLeavesNoSource)
{
    ytest::resetCountedObjectFrees();
    ASSERT_EQ(YSurveillanceAddSource(engine, camera), 0);
    // This equals the default sum of 2 + 2 + 2, so the stages, and the source with them, stay.
    YInt32 threads = 6;
    ASSERT_EQ(YObjectSetParameterW(engine, Y_PARAMETER_ID(YSURV_PARAMETER_MAX_THREAD_COUNT, 0, 0), &threads), 0);
    EXPECT_EQ(sourceCount(), 1);
    // This differs from the sum of 6, so the stages are rebuilt with 3 threads each. The source is
    // then gone and has to be added again, but the camera itself is not freed, as TearDown checks.
    threads = 9;
    ASSERT_EQ(YObjectSetParameterW(engine, Y_PARAMETER_ID(YSURV_PARAMETER_MAX_THREAD_COUNT, 0, 0), &threads), 0);
    EXPECT_EQ(sourceCount(), 0);
}

TEST_F(SurveillanceTest, CallbacksRegisterWithTheDispatcher)
{
    // The callbacks receive the addresses of these locals, so they may be called only while this
    // test runs.
    int events = 0;
    int notices = 0;
    ASSERT_EQ(YSurveillanceAddEventCallback(engine, countEvent, ysekSubjectAppeared, &events), 0);
    // The dispatcher keeps a separate row of callbacks for each event kind, and the first one
    // registered for a kind takes slot 0.
    EXPECT_EQ(parts().dispatcher.eventCallbacks[ysekSubjectAppeared][0].callback, countEvent);
    EXPECT_Y_ERROR(YSurveillanceAddEventCallback(engine, countEvent, 32, &events), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"kind is out of range", L"kind");
    ASSERT_EQ(YSurveillanceAddIsRunningCallback(engine, countRunning, &notices), 0);
    // Calls the dispatcher directly, so the notice arrives without starting the engine.
    EventDispatcherNotifyRunningState(&parts().dispatcher);
    EXPECT_EQ(notices, 1);

    // The removals keep whatever the caller's error record holds.
    EXPECT_EQ(YSurveillanceAddTemplate(engine, nullptr, -1, id(1)), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // Removing an event callback a second time still returns 0. The running-state callback behaves
    // differently: its second removal below gives Y_ERROR_INVALID_OPERATION.
    EXPECT_EQ(YSurveillanceRemoveEventCallback(engine, countEvent, ysekSubjectAppeared, &events), 0);
    EXPECT_EQ(YSurveillanceRemoveEventCallback(engine, countEvent, ysekSubjectAppeared, &events), 0);
    EXPECT_EQ(YSurveillanceRemoveIsRunningCallback(engine, countRunning, &notices), 0);
    // The size error recorded by the refused add has come through three removals unchanged.
    EXPECT_TRUE(ytest::hasError(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"size is less than zero", L"size"));
    EXPECT_EQ(parts().dispatcher.eventCallbacks[ysekSubjectAppeared][0].callback, nullptr);
    EXPECT_EQ(YSurveillanceRemoveIsRunningCallback(engine, countRunning, &notices), Y_ERROR_INVALID_OPERATION);
    // Notifies again after the removal. The counter stays at 1, so the callback is really gone
    // from the dispatcher.
    EventDispatcherNotifyRunningState(&parts().dispatcher);
    EXPECT_EQ(notices, 1);
}

} // namespace
