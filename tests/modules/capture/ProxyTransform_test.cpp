// ProxyTransform: what it takes, what it offers, and the callback that sees every
// sample passing through it on the streaming thread.
#include "modules/capture/ProxyTransform.h"

#include "platform/media/pin_helpers.h"
#include "support/media_test_converter.h"
#include "support/media_test_graph.h"
#include "support/media_test_source.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace media;
using namespace std::chrono_literals;
using ytest::TestGraph;
using ytest::TestSource;
using ytest::TestStream;

namespace {

using Clock = std::chrono::steady_clock;

// Create hands the new filter back through a raw pointer, and adopt takes over that reference, so
// the returned ComPtr releases it. A failed Create is recorded with EXPECT_EQ because the ASSERT
// macros cannot be used in a function that returns a value.
ComPtr<ProxyTransform> makeTransform(const CaptureProfile& profile = videoFileCaptureProfile,
                                     const wchar_t* name = L"RAWPTfilecapt")
{
    ProxyTransform* filter = nullptr;
    EXPECT_EQ(ProxyTransform::Create(profile, name, &filter), S_OK);
    return ComPtr<ProxyTransform>::adopt(filter);
}

// The subtype does not follow the bit count: videoType(16) is a 16-bit bitmap header under the
// RGB24 subtype. A test that wants the two to agree has to pass both.
CMediaType videoType(int bitCount, uint32_t compression = BI_RGB, const GUID& subtype = MEDIASUBTYPE_RGB24)
{
    return ytest::rgbVideoType(6, 4, bitCount, compression, subtype);
}

// What a callback saw of the samples passing through.
struct Seen {
    // Guards frames and problems, which the streaming thread fills. The tests read them without
    // the lock, but only after playToTheEnd has stopped the graph.
    std::mutex mutex;
    std::vector<int> frames; // frame numbers, in arrival order
    std::vector<std::string> problems;
    int width = 0;
    int bitCount = 0;
    // Callbacks running at this moment: recordSample raises it on entry and lowers it as its last
    // step. A value of 0 after Stop therefore means that no callback was cut off or is still busy.
    std::atomic<int> inside{0};
    std::atomic<int> calls{0};
    // Not atomic, so it has to be set before Run, while no callback can read it.
    std::chrono::milliseconds delay{0};
};

// Reads the frame number from the first four bytes, lowest byte first: 0x31 0x01 0x00 0x00 gives
// 0x131, which is 305.
int frameNumberOf(const uint8_t* pixels)
{
    int number = 0;
    for (size_t i = 0; i < 4; ++i) number |= pixels[i] << (8 * i);
    return number;
}

// Checks each sample against the test source's pattern, 24-bit as it arrives.
void recordSample(const SampleRef* sample, intptr_t userData)
{
    // The user data is the address of the Seen that TappedGraph passed to SetCallback, so that
    // object has to live as long as samples can arrive.
    auto* seen = reinterpret_cast<Seen*>(userData);
    ++seen->inside;
    ++seen->calls;
    const BITMAPINFOHEADER& header = sample->format->bmiHeader;
    int number = frameNumberOf(sample->pixels);
    int64_t size = bitmapImageSize(header);
    bool intact = header.biBitCount == 24;
    // Bytes 0 to 3 hold the frame number, so the pattern starts at offset 4. The loop ends at the
    // first wrong byte and does not run at all when the bit count is not 24. The size includes the
    // row padding, so padding bytes are compared too.
    for (int64_t offset = 4; intact && offset < size; ++offset) {
        intact = sample->pixels[offset] == ytest::framePatternByte(number, static_cast<size_t>(offset));
    }
    {
        std::lock_guard lock(seen->mutex);
        seen->frames.push_back(number);
        if (!intact) seen->problems.push_back("frame " + std::to_string(number) + " changed");
    }
    // Sleeps after the lock is released but before inside is lowered, so the delay stretches the
    // time in which Stop can meet a running callback without blocking readers of frames.
    if (seen->delay.count() > 0) std::this_thread::sleep_for(seen->delay);
    --seen->inside;
}

// Counts from zero: upTo(3) is 0, 1, 2, the frame numbers a stream of three samples carries.
std::vector<int> upTo(int count)
{
    std::vector<int> numbers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) numbers[static_cast<size_t>(i)] = i;
    return numbers;
}

// Test source → ProxyTransform → null renderer, built as the grabbers build it.
struct TappedGraph {
    // Both filters have to be in the graph before their pins are connected, and the null renderer
    // has to be there before the output is rendered, so that Render finds it. The callback is set
    // last, while the graph is still stopped, so it sees the stream from its first sample.
    explicit TappedGraph(const TestStream& stream) : source(TestSource::create(stream)), transform(makeTransform())
    {
        EXPECT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
        EXPECT_EQ(graph.builder->AddFilter(transform.get(), L"Script processing"), S_OK);
        EXPECT_EQ(graph.builder->Connect(source->output(), transform->InputPin()), S_OK);
        EXPECT_TRUE(graph.addNullRenderer());
        EXPECT_EQ(graph.builder->Render(transform->OutputPin()), S_OK);
        EXPECT_EQ(transform->SetCallback(recordSample, nullptr, reinterpret_cast<intptr_t>(&seen)), S_OK);
    }

    // Waits up to ten seconds for the end of the stream. A failed Run or wait passes its own code
    // on, and a wait that ends with an event other than EC_COMPLETE becomes E_FAIL. The graph is
    // stopped before the result is returned, so callers may read seen without its lock.
    HRESULT playToTheEnd()
    {
        HRESULT hr = graph.control->Run();
        if (FAILED(hr)) return hr;
        int32_t code = 0;
        hr = graph.events->WaitForCompletion(10000, &code);
        graph.control->Stop();
        return SUCCEEDED(hr) && code != EC_COMPLETE ? E_FAIL : hr;
    }

    // Polls for at most five seconds, so a stalled stream fails the test instead of hanging it.
    // The ASSERT leaves only this helper; the calling test goes on after a failure.
    void waitForCalls(int count)
    {
        auto deadline = Clock::now() + 5s;
        while (seen.calls < count && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_GE(seen.calls, count);
    }

    // Declared first and therefore destroyed last: the graph may still be running when a
    // TappedGraph goes, and its callback writes here until the graph has gone.
    Seen seen;
    TestGraph graph;
    ComPtr<TestSource> source;
    ComPtr<ProxyTransform> transform;
};

} // namespace

TEST(ProxyTransform, InputTypes)
{
    struct Case {
        const char* name;
        CMediaType type;
        HRESULT expected;
    };
    CMediaType noBlock = videoType(24);
    noBlock.ResetFormat();
    CMediaType info2 = videoType(24);
    // Only the format type changes; the block is still the one built for a VIDEOINFOHEADER. The
    // refusal must come from formattype, not from the contents.
    info2.formattype = FORMAT_VideoInfo2;
    CMediaType shortBlock = videoType(24);
    shortBlock.cbFormat = sizeof(VIDEOINFOHEADER) - 1;
    CMediaType otherMajor = videoType(24);
    otherMajor.majortype = MEDIATYPE_Stream;
    // The accepted rows show that neither the subtype nor the major type matters. What decides is
    // the format type, the length of the block, the bit count and the compression. The 16-bit row
    // makes the same point from the other side: it carries the RGB24 subtype and is still refused.
    const Case cases[] = {
        {"24-bit RGB", videoType(24), S_OK},
        {"24-bit, 32-bit subtype", videoType(24, BI_RGB, MEDIASUBTYPE_RGB32), S_OK},
        {"24-bit, no subtype", videoType(24, BI_RGB, GUID_NULL), S_OK},
        {"24-bit, other major type", otherMajor, S_OK},
        {"32-bit RGB", videoType(32, BI_RGB, MEDIASUBTYPE_RGB32), E_INVALIDARG},
        {"16-bit RGB", videoType(16), E_INVALIDARG},
        {"24-bit compressed", videoType(24, 0x47504A4D /* MJPG */), E_INVALIDARG},
        {"no format block", noBlock, E_INVALIDARG},
        {"VIDEOINFOHEADER2", info2, E_INVALIDARG},
        {"block shorter than a VIDEOINFOHEADER", shortBlock, E_INVALIDARG},
    };
    auto transform = makeTransform();
    for (const Case& c : cases) EXPECT_EQ(transform->CheckInputType(&c.type), c.expected) << c.name;
}

TEST(ProxyTransform, OutputMustCarryTheInputsBitmapHeader)
{
    auto transform = makeTransform();
    CMediaType input = videoType(24);
    EXPECT_EQ(transform->CheckTransform(&input, &input), S_OK);
    // The rest of the format block may differ.
    CMediaType otherRectangle = input;
    // The target rectangle lies in the format block but outside bmiHeader, the part that has to
    // match.
    reinterpret_cast<VIDEOINFOHEADER*>(otherRectangle.pbFormat)->rcTarget.right = 99;
    EXPECT_EQ(transform->CheckTransform(&input, &otherRectangle), S_OK);

    // Flips one bit in each byte of the header in turn, so a comparison that skipped a field would
    // let one of these outputs through. For example, the low byte of biBitCount turns from 24 into
    // 88.
    for (size_t byte = 0; byte < sizeof(BITMAPINFOHEADER); ++byte) {
        CMediaType output = input;
        output.pbFormat[offsetof(VIDEOINFOHEADER, bmiHeader) + byte] ^= 0x40;
        EXPECT_EQ(transform->CheckTransform(&input, &output), E_INVALIDARG) << "header byte " << byte;
    }
    CMediaType info2 = input;
    info2.formattype = FORMAT_VideoInfo2;
    EXPECT_EQ(transform->CheckTransform(&input, &info2), E_INVALIDARG);
    CMediaType shortOutput = input;
    // The bitmap header is the last member of a VIDEOINFOHEADER, so a block one byte short no
    // longer holds all of it, although every byte present equals the input's.
    shortOutput.SetFormat(input.pbFormat, sizeof(VIDEOINFOHEADER) - 1);
    EXPECT_EQ(transform->CheckTransform(&input, &shortOutput), E_INVALIDARG);
    // Input and output are identical here, so the refusal shows that CheckTransform also judges
    // the input by itself and does not merely compare the two.
    CMediaType wrongInput = videoType(32);
    EXPECT_EQ(transform->CheckTransform(&wrongInput, &wrongInput), E_INVALIDARG);
}

// The output offers exactly the input's type, and only once the input is connected.
TEST(ProxyTransform, OffersTheInputTypeOnceConnected)
{
    auto transform = makeTransform();
    CMediaType type;
    ALLOCATOR_PROPERTIES properties{};
    // While the input is unconnected the position plays no part: even -1, which gives E_INVALIDARG
    // once connected, gives E_UNEXPECTED here.
    for (int position : {-1, 0, 1}) EXPECT_EQ(transform->GetMediaType(position, &type), E_UNEXPECTED) << position;
    EXPECT_EQ(transform->DecideBufferSize(nullptr, &properties), E_UNEXPECTED);

    auto source = TestSource::create({});
    ASSERT_EQ(source->output()->Connect(transform->InputPin(), nullptr), S_OK);
    // With a connection, position 0 holds the single type on offer, a negative position is an
    // error, and a position past the end is the success code that ends an enumeration.
    EXPECT_EQ(transform->GetMediaType(-1, &type), E_INVALIDARG);
    EXPECT_EQ(transform->GetMediaType(1, &type), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(transform->GetMediaType(0, &type), S_OK);
    EXPECT_TRUE(type == source->mediaType());
    // The same call with the same null allocator failed above, so the connection alone makes the
    // difference.
    EXPECT_EQ(transform->DecideBufferSize(nullptr, &properties), S_OK);
    // No filter graph holds this connection, so the test has to end it on both pins itself.
    disconnectBothEnds(source->output());
}

TEST(ProxyTransform, SetCallbackHandsBackThePreviousOne)
{
    auto transform = makeTransform();
    ProxySampleCallback first = [](const SampleRef*, intptr_t) {};
    ProxySampleCallback second = [](const SampleRef*, intptr_t) {};
    // Starts as a callback that was not installed, so reading nullptr below proves that
    // SetCallback wrote to it.
    ProxySampleCallback previous = second;
    EXPECT_EQ(transform->SetCallback(first, &previous, 1), S_OK);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(transform->SetCallback(second, &previous, 2), S_OK);
    EXPECT_EQ(previous, first);
    // A null callback removes the installed one, and a null second argument means the caller does
    // not want the previous one. The next call then finds nothing to hand back.
    EXPECT_EQ(transform->SetCallback(nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(transform->SetCallback(first, &previous, 3), S_OK);
    EXPECT_EQ(previous, nullptr);
}

// Each module's profile gives the class, the property page and the naming rule.
TEST(ProxyTransform, ProfilesGiveClassPageAndName)
{
    struct Case {
        const CaptureProfile& profile;
        const wchar_t* expectedName;
    };
    // Both rounds ask for the same name. The video-file profile keeps it, while the capture-device
    // profile yields its own name in its place.
    for (const Case& c : {Case{videoFileCaptureProfile, L"RAWPTfilecapt"}, Case{directShowCaptureProfile, L"RAWPTcapt"}}) {
        auto transform = makeTransform(c.profile, L"RAWPTfilecapt");
        EXPECT_EQ(transform->objectName(), c.expectedName);
        CLSID clsid{};
        EXPECT_EQ(transform->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, c.profile.proxyTransformClass);

        ComPtr<ISpecifyPropertyPages> pages = transform.as<ISpecifyPropertyPages>();
        ASSERT_TRUE(pages);
        CAUUID list{};
        ASSERT_EQ(pages->GetPages(&list), S_OK);
        ASSERT_EQ(list.cElems, 1u);
        EXPECT_EQ(list.pElems[0], c.profile.proxyTransformPage);
        // GetPages allocates the array for the caller, who has to free it with CoTaskMemFree.
        CoTaskMemFree(list.pElems);
        EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
    }
    EXPECT_FALSE(videoFileCaptureProfile.proxyTransformClass == directShowCaptureProfile.proxyTransformClass);
    EXPECT_FALSE(videoFileCaptureProfile.proxyTransformPage == directShowCaptureProfile.proxyTransformPage);
}

TEST(ProxyTransform, AnswersItsInterfacesAsOneObject)
{
    auto transform = makeTransform();
    ComPtr<IProxyTransform> proxy = transform.as<IProxyTransform>();
    ASSERT_TRUE(proxy);
    // COM identity: asking any interface of one object for IUnknown has to give the same pointer.
    // Pointers to the other interfaces may differ, so only the IUnknown pointers are compared.
    EXPECT_EQ(proxy.as<IUnknown>(), transform.as<IBaseFilter>().as<IUnknown>());
    EXPECT_TRUE(proxy.as<ISpecifyPropertyPages>());
    EXPECT_TRUE(proxy.as<IMediaFilter>());
    EXPECT_FALSE(proxy.as<IMediaControl>());
}

// Every sample reaches the callback unchanged and in order; one shorter than its
// format's image goes on to the renderer without a call.
TEST(ProxyTransform, CallbackSeesEverySampleUnchangedAndInOrder)
{
    TestStream stream = ytest::unpacedStream(50);
    // At 24 bits a row of 7 pixels takes 21 bytes and is padded to 24, so this width also checks
    // that padding passes through unchanged.
    stream.width = 7; // rows padded to whole words
    // One short sample falls in the middle of the stream and one is its very last, after which the
    // end of the stream must still arrive.
    stream.shortFrames = {10, 49};
    TappedGraph tapped(stream);
    ASSERT_EQ(tapped.playToTheEnd(), S_OK);
    std::vector<int> expected = upTo(50);
    // The later entry goes first. Erasing number 10 first would leave 49 entries, and begin() + 49
    // would then be the end iterator, which must not be erased.
    expected.erase(expected.begin() + 49);
    expected.erase(expected.begin() + 10);
    EXPECT_EQ(tapped.seen.frames, expected);
    EXPECT_TRUE(tapped.seen.problems.empty()) << tapped.seen.problems.front();
}

// A 32-bit source reaches ProxyTransform through a converter that Connect inserts.
TEST(ProxyTransform, ConnectInsertsARegisteredConverter)
{
    // Has to exist before TappedGraph connects its pins, because Connect looks for a converter at
    // that moment.
    ytest::TestConverterClass converter;
    TestStream stream = ytest::unpacedStream(5);
    stream.bitCount = 32;
    TappedGraph tapped(stream);
    // The converter stands between the transform and the renderer because the list follows the
    // order of adding: Connect inserts it after both named filters are in and before the null
    // renderer is added.
    EXPECT_EQ(tapped.graph.filterNames(),
              (std::vector<std::wstring>{L"source", L"Script processing", ytest::testConverterName, L"NULL renderer"}));
    ComPtr<IBaseFilter> inserted;
    ASSERT_EQ(tapped.graph.builder->FindFilterByName(ytest::testConverterName, inserted.put()), S_OK);
    EXPECT_EQ(ownerOf(connectedPinOf(tapped.source->output()).get()), inserted);
    EXPECT_EQ(ownerOf(connectedPinOf(tapped.transform->InputPin()).get()), inserted);

    // The callback sees the 32-bit frames with each pixel's fourth byte dropped.
    struct Converted {
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> frames;
    } converted;
    // Replaces the recordSample callback set by TappedGraph while the graph is still stopped. The
    // pixels are copied out because they are compared only after the stream has ended.
    tapped.transform->SetCallback(
        [](const SampleRef* sample, intptr_t userData) {
            auto* target = reinterpret_cast<Converted*>(userData);
            std::lock_guard lock(target->mutex);
            target->frames.emplace_back(sample->pixels, sample->pixels + bitmapImageSize(sample->format->bmiHeader));
        },
        nullptr, reinterpret_cast<intptr_t>(&converted));
    ASSERT_EQ(tapped.playToTheEnd(), S_OK);
    ASSERT_EQ(converted.frames.size(), 5u);
    // A 32-bit row needs no padding, while a 24-bit row is rounded up to a multiple of four bytes.
    // For a width of 7 that is 28 bytes in the source and 24 after conversion.
    int64_t sourceStride = stream.width * 4, stride = (stream.width * 3 + 3) / 4 * 4;
    for (int frame = 0; frame < 5; ++frame) {
        for (int y = 0; y < stream.height; ++y) {
            for (int x = 0; x < stream.width * 3; ++x) {
                // Maps a byte of the 24-bit row to its place in the 32-bit row: x / 3 is the pixel
                // and x % 3 the colour byte within it. For x = 5 that is pixel 1, byte 2, hence
                // source offset 6; source byte 3, the fourth of pixel 0, is skipped.
                auto offset = static_cast<size_t>(y * sourceStride + x / 3 * 4 + x % 3);
                ASSERT_EQ(converted.frames[static_cast<size_t>(frame)][static_cast<size_t>(y * stride + x)],
                          ytest::framePatternByte(frame, offset))
                    << "frame " << frame << " row " << y << " byte " << x;
            }
        }
    }
}

TEST(ProxyTransform, ConnectWithoutAConverterFailsAndLeavesTheGraphAsItWas)
{
    TestGraph graph;
    TestStream stream;
    stream.bitCount = 32;
    auto source = TestSource::create(stream);
    auto transform = makeTransform();
    ASSERT_EQ(graph.builder->AddFilter(source.get(), L"source"), S_OK);
    ASSERT_EQ(graph.builder->AddFilter(transform.get(), L"Script processing"), S_OK);
    // The source delivers 32-bit samples, which the transform refuses, and no test converter is
    // registered in this test. The checks below make sure that the failed attempt leaves no extra
    // filter and no half-made connection.
    EXPECT_EQ(graph.builder->Connect(source->output(), transform->InputPin()), VFW_E_CANNOT_CONNECT);
    EXPECT_EQ(graph.filterNames(), (std::vector<std::wstring>{L"source", L"Script processing"}));
    EXPECT_FALSE(ytest::isConnected(source->output()));
    EXPECT_FALSE(ytest::isConnected(transform->InputPin()));
}

// Stop returns only after the last callback has returned; none comes after it.
TEST(ProxyTransform, NoCallbackAfterStopReturns)
{
    TappedGraph tapped(ytest::unpacedStream(-1));
    // Makes each callback last at least 2 ms, so that Stop is likely to be called while one is
    // running.
    tapped.seen.delay = 2ms;
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(tapped.graph.control->Run(), S_OK);
        // The count runs on over all rounds, so each round waits for three calls beyond the
        // current total, which shows that the restarted graph really streams.
        tapped.waitForCalls(tapped.seen.calls + 3);
        ASSERT_EQ(tapped.graph.control->Stop(), S_OK);
        EXPECT_EQ(tapped.seen.inside, 0);
        int calls = tapped.seen.calls;
        // Long enough for several more callbacks of 2 ms each, if the stream were still running.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(tapped.seen.calls, calls);
    }
}

TEST(ProxyTransform, RunStopCyclesLeaveNoThreadBehind)
{
    TappedGraph tapped(ytest::unpacedStream(-1));
    // Taken once the graph is built but before its first run, so threads that come with the graph
    // itself belong to the baseline and only those left by a cycle would count.
    int threads = ytest::threadCount();
    for (int cycle = 0; cycle < 200; ++cycle) {
        // Stop follows at once, so a cycle may end before the first sample has arrived; starting
        // and stopping must also balance then.
        ASSERT_EQ(tapped.graph.control->Run(), S_OK);
        ASSERT_EQ(tapped.graph.control->Stop(), S_OK);
    }
    EXPECT_EQ(ytest::threadCount(), threads);
    EXPECT_EQ(tapped.seen.inside, 0);
}

// The callback and its user data change together: a callback never runs with the
// other one's data while the grabber's thread swaps them.
TEST(ProxyTransform, CallbackAndUserDataChangeTogether)
{
    struct Tagged {
        int tag;
        std::atomic<int> mismatches{0};
        std::atomic<int> calls{0};
    };
    Tagged first{1}, second{2};
    // Each callback accepts one tag. If this one were called with the address of second, it would
    // read tag 2 and count a mismatch there, which is why the final check adds both counters.
    ProxySampleCallback expectsFirst = [](const SampleRef*, intptr_t userData) {
        auto* tagged = reinterpret_cast<Tagged*>(userData);
        if (tagged->tag != 1) ++tagged->mismatches;
        ++tagged->calls;
    };
    ProxySampleCallback expectsSecond = [](const SampleRef*, intptr_t userData) {
        auto* tagged = reinterpret_cast<Tagged*>(userData);
        if (tagged->tag != 2) ++tagged->mismatches;
        ++tagged->calls;
    };
    TappedGraph tapped(ytest::unpacedStream(-1));
    ASSERT_EQ(tapped.graph.control->Run(), S_OK);
    auto deadline = Clock::now() + 5s;
    // Swaps at least 2000 times and goes on until each callback has run ten times, so the result
    // cannot rest on a pair that was hardly used. The deadline ends the loop if samples stop
    // coming.
    for (int swap = 0; (swap < 2000 || first.calls < 10 || second.calls < 10) && Clock::now() < deadline; ++swap) {
        tapped.transform->SetCallback(swap % 2 == 0 ? expectsFirst : expectsSecond, nullptr,
                                      reinterpret_cast<intptr_t>(swap % 2 == 0 ? &first : &second));
    }
    ASSERT_EQ(tapped.graph.control->Stop(), S_OK);
    EXPECT_GE(first.calls, 10);
    EXPECT_GE(second.calls, 10);
    EXPECT_EQ(first.mismatches + second.mismatches, 0);
}

// Released with everything it made, the graph leaves no media object alive.
TEST(ProxyTransform, EverythingGoesWithTheGraph)
{
    // Compared as a difference, since other objects may be alive when the test starts.
    int64_t before = mediaLiveObjectCount();
    {
        ytest::TestConverterClass converter;
        TestStream stream = ytest::unpacedStream(20);
        stream.bitCount = 32;
        TappedGraph tapped(stream);
        ASSERT_EQ(tapped.playToTheEnd(), S_OK);
        // Starts the graph a second time and leaves the block without a Stop, so the destructors
        // have to end the streaming before anything it uses is released.
        ASSERT_EQ(tapped.graph.control->Run(), S_OK); // released while running
    }
    EXPECT_EQ(mediaLiveObjectCount(), before);
}

// 50 samples 40 ms apart: paced by the graph's clock they take their 1.96 seconds;
// without a clock they go as fast as they come.
TEST(ProxyTransformTiming, TheClockPacesSamplesByTheirTimes)
{
    for (bool paced : {true, false}) {
        TestStream stream;
        stream.frames = 50;
        // Times count in units of 100 ns: 40 * 10000 units are 40 ms. The last of the 50 samples
        // is due after 49 * 40 = 1960 ms, and the limit of 1900 ms below leaves some room for
        // timing.
        stream.frameDuration = 40 * 10000;
        TappedGraph tapped(stream);
        if (!paced) {
            // Takes the clock away before Run, so the renderer has nothing to wait for although
            // the samples carry the same times.
            ASSERT_EQ(tapped.graph.clock->SetSyncSource(nullptr), S_OK);
        }
        auto started = Clock::now();
        ASSERT_EQ(tapped.playToTheEnd(), S_OK);
        auto elapsed = Clock::now() - started;
        EXPECT_EQ(tapped.seen.frames, upTo(50));
        if (paced) {
            EXPECT_GE(elapsed, 1900ms);
        } else {
            EXPECT_LT(elapsed, 500ms);
        }
    }
}
