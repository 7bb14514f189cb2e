// The filter graph: filters by name, connections, states and the event queue.
#include "platform/media/filter_graph.h"
#include "platform/media/pin_helpers.h"
#include "support/media_test_graph.h"
#include "support/media_test_source.h"

#include <gtest/gtest.h>

#include <thread>

using namespace media;
using ytest::TestGraph;
using ytest::TestSource;
using ytest::TestStream;

namespace {

// QueryFilterInfo hands out a counted reference in pGraph, so adopt takes it over without adding
// another; it is released here unless the caller asked for it.
std::wstring nameOf(IBaseFilter* filter, ComPtr<IFilterGraph>* graph = nullptr)
{
    FILTER_INFO info{};
    EXPECT_EQ(filter->QueryFilterInfo(&info), S_OK);
    auto held = ComPtr<IFilterGraph>::adopt(info.pGraph);
    // Assigned even when it is null, so a pointer that a caller uses again is cleared once the
    // filter has left its graph.
    if (graph != nullptr) *graph = held;
    return info.achName;
}

} // namespace

// A taken name is made unique by a space and a four-digit number: the second "render" becomes
// "render 0001", the third "render 0002". The filters are listed in the order they were added.
TEST(FilterGraph, KeepsFiltersByNameInTheOrderAdded)
{
    TestGraph graph;
    ASSERT_TRUE(graph.builder);
    auto source = TestSource::create({});
    EXPECT_EQ(nameOf(source.get()), L"Test Source"); // its own name outside a graph

    EXPECT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    auto first = graph.addNullRenderer(L"render");
    auto second = graph.addNullRenderer(L"render");
    ASSERT_TRUE(first && second);
    auto third = graph.addNullRenderer(L"render");
    EXPECT_EQ(graph.filterNames(), (std::vector<std::wstring>{L"source", L"render", L"render 0001", L"render 0002"}));
    // A filter already in the graph is refused whatever name is given, and it keeps the name it
    // has: the query below still finds "render 0001".
    EXPECT_EQ(graph.builder->AddFilter(second.get(), L"again"), E_INVALIDARG);

    ComPtr<IFilterGraph> joined;
    EXPECT_EQ(nameOf(second.get(), &joined), L"render 0001");
    EXPECT_EQ(joined.get(), static_cast<IFilterGraph*>(graph.builder.get()));

    ComPtr<IBaseFilter> found;
    EXPECT_EQ(graph.builder->FindFilterByName(L"render 0001", found.put()), S_OK);
    EXPECT_EQ(found, second);
    // The lookup respects case. The pointer still held the second renderer from the call before,
    // so this also shows that a failed lookup leaves nothing in it.
    EXPECT_EQ(graph.builder->FindFilterByName(L"Render", found.put()), VFW_E_NOT_FOUND);
    EXPECT_FALSE(found);

    EXPECT_EQ(graph.builder->RemoveFilter(second.get()), S_OK);
    EXPECT_EQ(graph.builder->RemoveFilter(second.get()), VFW_E_NOT_FOUND);
    // Out of the graph the filter goes back to its own name and reports no graph.
    EXPECT_EQ(nameOf(second.get(), &joined), L"Null Renderer");
    EXPECT_FALSE(joined);
    // Removing a filter does not renumber the rest: "render 0002" keeps its name although 0001 is
    // free again.
    EXPECT_EQ(graph.filterNames(), (std::vector<std::wstring>{L"source", L"render", L"render 0002"}));
}

TEST(FilterGraph, AddingAnExistingNameReportsTheNumberedOne)
{
    TestGraph graph;
    ASSERT_TRUE(graph.addNullRenderer(L"x"));
    ComPtr<IBaseFilter> renderer;
    // Created by hand, not through addNullRenderer, so that the test can see what AddFilter itself
    // returns.
    ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, 0, IID_IBaseFilter, reinterpret_cast<void**>(renderer.put())),
              S_OK);
    // This is a success code: the filter has joined, under a changed name. A caller comparing with
    // S_OK alone would take it for a failure.
    EXPECT_EQ(graph.builder->AddFilter(renderer.get(), L"x"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(nameOf(renderer.get()), L"x 0001");
}

// Render connects to a free input pin of a filter in the graph, with the type the
// source offers; removing a filter breaks its connections at both ends.
TEST(FilterGraph, RendersOntoAFreeInputAndRemovingDisconnects)
{
    TestGraph graph;
    auto source = TestSource::create({});
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    // The source is alone in the graph, so there is no input pin to connect to. The failed attempt
    // must leave the output free for the Render below.
    EXPECT_EQ(graph.builder->Render(source->output()), VFW_E_CANNOT_RENDER);
    auto renderer = graph.addNullRenderer();
    ASSERT_EQ(graph.builder->Render(source->output()), S_OK);
    EXPECT_EQ(graph.builder->Render(source->output()), VFW_E_ALREADY_CONNECTED);

    // Holding the pin itself lets the test question it after the renderer has been removed.
    ComPtr<IPin> input = ytest::pinAt(renderer.get(), 0);
    EXPECT_EQ(connectedPinOf(source->output()), input);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(type == source->mediaType());
    // ConnectionMediaType fills in a copy with a format block of its own. AM_MEDIA_TYPE has no
    // destructor, so the caller must free that block.
    FreeMediaType(type);

    EXPECT_EQ(graph.builder->RemoveFilter(renderer.get()), S_OK);
    EXPECT_FALSE(ytest::isConnected(source->output()));
    EXPECT_FALSE(ytest::isConnected(input.get()));
}

TEST(FilterGraph, ConnectionsRefuseWrongDirectionsAndTypes)
{
    TestGraph graph;
    auto source = TestSource::create({});
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    auto renderer = graph.addNullRenderer();
    ComPtr<IPin> input = ytest::pinAt(renderer.get(), 0);

    // The output pin comes first and the input second; both ways of connecting refuse the swapped
    // order before anything is joined.
    EXPECT_EQ(graph.builder->ConnectDirect(input.get(), source->output(), nullptr), VFW_E_INVALID_DIRECTION);
    EXPECT_EQ(graph.builder->Connect(input.get(), source->output()), VFW_E_INVALID_DIRECTION);
    // A copy of the source's type with another subtype, so the refusal comes from that one field.
    CMediaType other = source->mediaType();
    other.subtype = MEDIASUBTYPE_RGB32;
    EXPECT_EQ(graph.builder->ConnectDirect(source->output(), input.get(), &other), VFW_E_TYPE_NOT_ACCEPTED);
    // A refused type must leave the input unconnected, or the next ConnectDirect could not
    // succeed.
    EXPECT_FALSE(ytest::isConnected(input.get()));
    EXPECT_EQ(graph.builder->ConnectDirect(source->output(), input.get(), &source->mediaType()), S_OK);
    EXPECT_EQ(graph.builder->Connect(source->output(), input.get()), VFW_E_ALREADY_CONNECTED);

    // Disconnect on the graph breaks one end. Repeating it on the input gives S_FALSE, while the
    // output still counts as connected and gives S_OK, so a caller has to disconnect both pins.
    EXPECT_EQ(graph.builder->Disconnect(input.get()), S_OK);
    EXPECT_EQ(graph.builder->Disconnect(input.get()), S_FALSE);
    EXPECT_EQ(graph.builder->Disconnect(source->output()), S_OK);
}

TEST(FilterGraph, StatesAndNoChangesWhileActive)
{
    TestGraph graph;
    // The frame count of -1 keeps the source from running out: the test streams through many
    // cycles and expects no completion event at the end.
    auto source = TestSource::create(ytest::unpacedStream(-1));
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    auto renderer = graph.addNullRenderer();
    ASSERT_EQ(graph.builder->Render(source->output()), S_OK);

    // Starts with a wrong value, so the check fails if GetState does not write its result.
    FILTER_STATE state = State_Running;
    EXPECT_EQ(graph.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    // Goes from stopped to paused, running, paused and running again. The graph and the renderer
    // are both asked after each change, since the graph has to pass its state on to its filters.
    for (auto [change, expected] : {std::pair{&IMediaControl::Pause, State_Paused}, {&IMediaControl::Run, State_Running},
                                    {&IMediaControl::Pause, State_Paused}, {&IMediaControl::Run, State_Running}}) {
        ASSERT_EQ((graph.control.get()->*change)(), S_OK);
        EXPECT_EQ(graph.control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, expected);
        EXPECT_EQ(renderer->GetState(0, &state), S_OK);
        EXPECT_EQ(state, expected);
    }
    // The loop above ended in the running state. Changes to filters, connections and the clock are
    // refused there, also when the pin is asked directly and not through the graph.
    EXPECT_EQ(graph.builder->AddFilter(renderer.get(), L"x"), VFW_E_NOT_STOPPED);
    EXPECT_EQ(graph.builder->RemoveFilter(renderer.get()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(graph.builder->Disconnect(source->output()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(source->output()->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_EQ(graph.clock->SetSyncSource(nullptr), VFW_E_NOT_STOPPED);

    EXPECT_EQ(graph.control->StopWhenReady(), S_OK);
    EXPECT_EQ(graph.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    // Stopping is no error and no end of the stream, however often it comes.
    for (int cycle = 0; cycle < 20; ++cycle) {
        // Counting from the present number makes each cycle wait for five new samples, so Stop
        // meets a thread that is really delivering.
        int delivered = source->delivered();
        ASSERT_EQ(graph.control->Run(), S_OK);
        while (source->delivered() < delivered + 5) std::this_thread::yield();
        ASSERT_EQ(graph.control->Stop(), S_OK);
    }
    int32_t code = 0;
    intptr_t param1 = 0, param2 = 0;
    // A timeout of 0 only looks into the queue, and E_ABORT means that it was empty. If an event
    // was there, its code is printed.
    EXPECT_EQ(graph.events->GetEvent(&code, &param1, &param2, 0), E_ABORT) << code;
}

// The graph takes the system clock unless it was told to run without one.
TEST(FilterGraph, ChoosesADefaultClockUnlessToldOtherwise)
{
    TestGraph graph;
    auto renderer = graph.addNullRenderer();
    ComPtr<IReferenceClock> clock;
    // Before the graph first leaves the stopped state it has no clock. That is a success with a
    // null pointer, so callers must check the pointer too.
    EXPECT_EQ(graph.clock->GetSyncSource(clock.put()), S_OK);
    EXPECT_FALSE(clock);
    // Pausing is enough to choose the clock, and the same object is handed to the filters, as the
    // comparison with the renderer's clock shows.
    ASSERT_EQ(graph.control->Pause(), S_OK);
    EXPECT_EQ(graph.clock->GetSyncSource(clock.put()), S_OK);
    ASSERT_TRUE(clock);
    ComPtr<IReferenceClock> filterClock;
    EXPECT_EQ(renderer->GetSyncSource(filterClock.put()), S_OK);
    EXPECT_EQ(filterClock, clock);
    REFERENCE_TIME first = 0, second = 0;
    EXPECT_EQ(clock->GetTime(&first), S_OK);
    EXPECT_EQ(clock->GetTime(&second), S_OK);
    // Two readings close together may be equal, so the clock is only required not to run
    // backwards.
    EXPECT_LE(first, second);

    ASSERT_EQ(graph.control->Stop(), S_OK);
    // Setting null is a choice that the graph remembers, unlike never having set a clock: the next
    // Run picks no default. The graph is stopped first because an active one refuses the change.
    EXPECT_EQ(graph.clock->SetSyncSource(nullptr), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.clock->GetSyncSource(clock.put()), S_OK);
    EXPECT_FALSE(clock);
    EXPECT_EQ(renderer->GetSyncSource(filterClock.put()), S_OK);
    EXPECT_FALSE(filterClock);
}

// EC_COMPLETE comes once every renderer has seen its end of stream; without the
// default handling each renderer's own arrives.
TEST(FilterGraph, CompletionWaitsForEveryRenderer)
{
    for (bool combined : {true, false}) {
        TestGraph graph;
        // The lengths of 2 and 50 frames make one renderer finish well before the other, so an
        // event sent too early would show.
        auto shorter = TestSource::create(ytest::unpacedStream(2));
        auto longer = TestSource::create(ytest::unpacedStream(50));
        ASSERT_EQ(graph.builder->AddFilter(shorter.get(), L"a"), S_OK);
        ASSERT_EQ(graph.builder->AddFilter(longer.get(), L"b"), S_OK);
        graph.addNullRenderer(L"ra");
        graph.addNullRenderer(L"rb");
        ASSERT_EQ(graph.builder->Render(shorter->output()), S_OK);
        ASSERT_EQ(graph.builder->Render(longer->output()), S_OK);
        if (!combined) {
            EXPECT_EQ(graph.events->CancelDefaultHandling(EC_COMPLETE), S_OK);
        }
        // EC_ERRORABORT is refused here in both passes, whether or not EC_COMPLETE was cancelled
        // before.
        EXPECT_EQ(graph.events->CancelDefaultHandling(EC_ERRORABORT), E_INVALIDARG);

        ASSERT_EQ(graph.control->Run(), S_OK);
        int32_t code = 0;
        intptr_t param1 = 0, param2 = 0;
        // One event is due when the graph combines them and two when each renderer's own gets
        // through. Each has up to 5 seconds to arrive.
        for (int expected = combined ? 1 : 2; expected > 0; --expected) {
            ASSERT_EQ(graph.events->GetEvent(&code, &param1, &param2, 5000), S_OK);
            EXPECT_EQ(code, EC_COMPLETE);
            EXPECT_EQ(param1, S_OK);
        }
        // All 50 frames are out by now, so the completion did not come from the end of the
        // two-frame stream alone.
        EXPECT_EQ(longer->delivered(), 50);
        // Waits another 20 ms to catch a surplus event.
        EXPECT_EQ(graph.events->GetEvent(&code, &param1, &param2, 20), E_ABORT);
        EXPECT_EQ(graph.control->Stop(), S_OK);
    }
}

TEST(FilterGraph, WaitForCompletionTakesTheEndOfTheStream)
{
    TestGraph graph;
    int32_t code = -1;
    EXPECT_EQ(graph.events->WaitForCompletion(-1, &code), VFW_E_WRONG_STATE); // stopped: nothing to wait for
    auto source = TestSource::create(ytest::unpacedStream(3));
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    graph.addNullRenderer();
    ASSERT_EQ(graph.builder->Render(source->output()), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.events->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // The first wait took the completion out of the queue, so a second one runs into its timeout
    // although the graph has not been stopped.
    EXPECT_EQ(graph.events->WaitForCompletion(20, &code), E_ABORT);
    EXPECT_EQ(graph.control->Stop(), S_OK);
}

TEST(FilterGraph, AFailingSourceEndsTheStreamWithAnError)
{
    TestGraph graph;
    TestStream stream = ytest::unpacedStream(10);
    // Frames 0 to 3 go out and the source then fails, which is why the delivered count below is 4.
    stream.failAt = 4;
    auto source = TestSource::create(stream);
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    graph.addNullRenderer();
    ASSERT_EQ(graph.builder->Render(source->output()), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    int32_t code = 0;
    intptr_t param1 = 0, param2 = 0;
    ASSERT_EQ(graph.events->GetEvent(&code, &param1, &param2, 5000), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    // The first parameter carries the HRESULT of the failure, so the listener learns the cause and
    // not just that the stream broke off.
    EXPECT_EQ(param1, E_FAIL);
    EXPECT_EQ(source->delivered(), 4);
    EXPECT_EQ(graph.control->Stop(), S_OK);
}

// Releasing the graph stops it and lets go of every filter, pin connection, pool,
// sample and clock it made.
TEST(FilterGraph, EverythingGoesWithTheGraph)
{
    int64_t before = mediaLiveObjectCount();
    {
        // Nothing calls Stop here. Locals are destroyed in reverse order, so the test's reference
        // to the source goes first and the graph is then released while still running.
        TestGraph graph;
        auto source = TestSource::create(ytest::unpacedStream(-1));
        ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
        graph.addNullRenderer();
        ASSERT_EQ(graph.builder->Render(source->output()), S_OK);
        ASSERT_EQ(graph.control->Run(), S_OK);
        while (source->delivered() < 10) std::this_thread::yield();
    }
    EXPECT_EQ(mediaLiveObjectCount(), before);
}
