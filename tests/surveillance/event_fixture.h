// A dispatcher bound to a stand-in engine, and a way to look at an event's details from
// inside its callback.
#pragma once

#include "pipeline_records.h"
#include "surveillance/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>

namespace ytest {

class EventDispatcherFixture : public ::testing::Test {
protected:
    using Probe = std::function<void(HYSurveillanceEventDetails)>;

    void SetUp() override
    {
        resetCountedObjectFrees();
        engine = makeCountedObject();
        ASSERT_EQ(EventDispatcherInit(&dispatcher, engine, &enrollmentSize, &identificationSize), 0);
    }

    void TearDown() override
    {
        EventDispatcherFree(&dispatcher);
        YObjectFree(engine);
    }

    // Raises kind for record with probe as the only callback, and gives the raise's result.
    YResult inEvent(YInt32 kind, void* record, const Probe& probe)
    {
        EXPECT_EQ(EventDispatcherAddEventCallback(&dispatcher, runProbe, kind, const_cast<Probe*>(&probe)), 0);
        const YResult result = EventDispatcherRaise(&dispatcher, kind, record);
        EventDispatcherRemoveEventCallback(&dispatcher, runProbe, kind, const_cast<Probe*>(&probe));
        return result;
    }

    YInt32 enrollmentSize = 64;
    YInt32 identificationSize = 64;
    HYSurveillance engine = nullptr;
    EventDispatcher dispatcher;

private:
    static YResult runProbe(HYSurveillance, YInt32, HYSurveillanceEventDetails hDetails, void* userData)
    {
        (*static_cast<Probe*>(userData))(hDetails);
        return 0;
    }
};

} // namespace ytest
