// The engine wrapper's handler lists and trampolines, on events raised through the
// engine's own dispatcher over hand-made frame and track records.
#include "gui/wxYSurveillance.h"

#include "core/YObjectInternal.h"
#include "exception_assertions.h"
#include "gui/wxCameraMan.h"
#include "gui/wxYDateTime.h"
#include "images/images.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YParameters.h"
#include "surveillance/SurveillanceInternal.h"

#include <cstring>

#include <memory>
#include <string>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Surveillance;

namespace {

// One handler call as the handler saw it.
struct Call {
    // The letter given as the template argument of recordingHandler, which tells apart handlers
    // that share the same body.
    std::string handler;
    YInt32 kind;
    void* userData;
    // Kept only to compare identities. The details object belongs to the event and must not be
    // used through this handle once the event is over.
    HYObject details;
    // Worked out during the call, because the details wrapper is gone by the time a test looks at
    // the record.
    bool detailsOwnedBySender;
};

// A global, since handlers are plain functions and their userData is itself under test. There is
// no lock: the tests read the list after raise returns, with the handlers run on the same thread.
std::vector<Call> calls;

// Each letter gives a separate function, so a test can register several handlers and see from the
// letters which ran and in what order.
template <char Name>
void recordingHandler(wxYSurveillance* sender, YInt32 kind, wxYSurveillanceEventDetails* details, void* userData)
{
    calls.push_back({std::string(1, Name), kind, userData, details->GetHandle(), details->GetOwner() == sender});
}

// Raises on every call, so a test can see how the trampoline deals with an exception from a
// handler.
void throwingHandler(wxYSurveillance*, YInt32, wxYSurveillanceEventDetails*, void*)
{
    wxYException::RaiseInvalidOperation(L"handler failed");
}

// A face template of one record in the saved form: 9 feature blocks of 2268 bytes (a
// Large record of the face extractor), filled with marker.
HYFaceTemplate faceTemplateOfBlocks(YByte marker)
{
    constexpr YUInt32 blockSize = 2268, blockCount = 9, headerSize = 18;
    // The record is 18 + 2268 * 9 = 20430 bytes long. All of it is filled with the marker first,
    // and the header then overwrites the first 18 bytes, leaving the marker in the blocks.
    std::vector<YByte> record(headerSize + blockSize * blockCount, marker);
    const YUInt32 size = static_cast<YUInt32>(record.size());
    // Sizes are written low byte first: 20430 is 0x4FCE and becomes CE 4F 00, and the block size
    // 2268 is 0x08DC and becomes DC 08.
    const YByte header[headerSize] = {'Y', 'A', 'R', 0x32, static_cast<YByte>(size), static_cast<YByte>(size >> 8),
                                      static_cast<YByte>(size >> 16), 0, headerSize, 80, blockCount, 1,
                                      static_cast<YByte>(blockSize), static_cast<YByte>(blockSize >> 8), 0, 0,
                                      0x02, 0x03};
    std::memcpy(record.data(), header, headerSize);
    const void* records[] = {record.data()};
    const YSizeType sizes[] = {size};
    YSizeType templateSize = 0;
    // The size is asked for first so that the buffer can be allocated to fit. These are EXPECT
    // checks because ASSERT returns without a value, which does not compile in a function that
    // returns a handle.
    EXPECT_EQ(YFaceTemplateCalculateSize(1, sizes, &templateSize), 0);
    std::vector<YByte> saved(templateSize);
    YSizeType written = 0;
    EXPECT_EQ(YFaceTemplateSaveMem(1, records, sizes, saved.data(), templateSize, &written), 0);
    HYFaceTemplate handle = nullptr;
    // Reads back only the bytes that were written. The handle passes to the caller, who must free
    // it or hand it on.
    EXPECT_EQ(YFaceTemplateCreateFromMemory(saved.data(), written, 0, nullptr, &handle), 0);
    return handle;
}

// Builds a wrapper whose engine is never started and raises events by hand through the engine's
// dispatcher. The frame and track records are made by the helpers below and listed in the fixture,
// so a test need not free them.
class wxYSurveillanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        surveillance = std::make_unique<wxYSurveillance>();
    }
    void TearDown() override
    {
        // The wrapper and its engine go first, so the records are not released while something
        // could still dispatch them.
        surveillance.reset();
        for (FrameRecord*& frame : frames) FrameRecordRelease(&frame);
        for (TrackRecord* track : tracks) TrackRecordFree(track);
    }

    // Looked up through the wrapper on each call, so it must not be used once surveillance has
    // been reset.
    EventDispatcher& dispatcher() { return surveillanceOf(surveillance->GetHandle())->engine->dispatcher; }

    // A frame without faces; with an image unless told otherwise.
    FrameRecord* frame(bool withImage = true)
    {
        // The result is checked with EXPECT because the helper returns a pointer. If creation
        // failed, the lines below would still run.
        FrameRecord* record = nullptr;
        EXPECT_EQ(FrameRecordCreate(&record), 0);
        if (withImage) {
            ytest::Image image = ytest::makeImage(ypfRgb, 4, 3);
            ytest::fillRandom(image, 3);
            // release takes the image out of its smart pointer and leaves it to the record, so it
            // is freed once.
            record->image = image.release();
            record->grayscaleImage = ytest::makeImage(ypfGrayscale, 4, 3).release();
        }
        // A fixed tick count, so that the time a handler reads can be compared with the conversion
        // of this same field.
        record->timeStamp = 621355968000000000LL + 12345LL * 10000;
        frames.push_back(record);
        return record;
    }
    // A track without faces.
    TrackRecord* track()
    {
        TrackRecord* record = nullptr;
        EXPECT_EQ(TrackRecordCreate(1, 2, &record), 0);
        // The track uses the fixture's mutex. It is a member, so it still exists when TearDown
        // frees the tracks.
        record->lock = &trackLock;
        tracks.push_back(record);
        return record;
    }
    // Kinds 1 and 2 are frame events and the higher kinds carry a track. Each call makes a new
    // record, which the fixture then keeps.
    void* recordFor(YInt32 kind) { return kind <= 2 ? static_cast<void*>(frame()) : static_cast<void*>(track()); }

    // Runs the handlers before it returns, which lets a test check their effects on the next line.
    YResult raise(YInt32 kind, void* record) { return EventDispatcherRaise(&dispatcher(), kind, record); }

    // The dispatcher slots that hold the wrapper's trampoline, in the row of kind.
    int registrationsIn(const EventDispatcher& events, YInt32 kind) const
    {
        // Counts matching callbacks and does not stop at the first, so a double registration would
        // show up as 2.
        int count = 0;
        for (const EventCallbackSlot& slot : events.eventCallbacks[kind])
            if (slot.callback == wxYSurveillance::OnNativeEvent) ++count;
        return count;
    }

    std::unique_ptr<wxYSurveillance> surveillance;
    std::vector<FrameRecord*> frames;
    // TearDown frees each entry, so a test that frees a track itself must also take it off this
    // list.
    std::vector<TrackRecord*> tracks;
    std::recursive_mutex trackLock;
};

} // namespace

TEST_F(wxYSurveillanceTest, HandlersOfTheKindAreCalledInOrderWithTheirUserData)
{
    // Only the addresses matter: they are distinct user data pointers, and the numbers are not
    // read.
    int first = 0, second = 0, other = 0;
    surveillance->AddEventHandler(ysekSubjectTracked, recordingHandler<'a'>, &first);
    surveillance->AddEventHandler(ysekFrameCaptured, recordingHandler<'c'>, &other);
    // Added after a handler of another kind, so the order checked below is the order within one
    // kind.
    surveillance->AddEventHandler(ysekSubjectTracked, recordingHandler<'b'>, &second);

    for (YInt32 kind = ysekFrameCaptured; kind <= ysekSubjectDisappeared; ++kind) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so that a call left over from the previous event is not counted
        // for this one.
        calls.clear();
        ASSERT_EQ(raise(kind, recordFor(kind)), 0);
        if (kind == ysekSubjectTracked) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].handler, "a");
            EXPECT_EQ(calls[0].userData, &first);
            EXPECT_EQ(calls[1].handler, "b");
            EXPECT_EQ(calls[1].userData, &second);
            // Handlers of one event share the same native details.
            EXPECT_EQ(calls[0].details, calls[1].details);
        } else if (kind == ysekFrameCaptured) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].handler, "c");
        } else {
            EXPECT_TRUE(calls.empty()); // the wrapper is made and freed, nothing called
        }
        for (const Call& call : calls) {
            EXPECT_EQ(call.kind, kind);
            EXPECT_TRUE(call.detailsOwnedBySender);
            EXPECT_NE(call.details, nullptr);
        }
    }
}

TEST_F(wxYSurveillanceTest, OneNativeRegistrationRemovedByTheDestructor)
{
    // Nothing is registered until the first handler is added.
    EXPECT_EQ(registrationsIn(dispatcher(), ysekFrameCaptured), 0);
    surveillance->AddEventHandler(ysekFrameCaptured, recordingHandler<'a'>, nullptr);
    surveillance->AddEventHandler(ysekSubjectAppeared, recordingHandler<'b'>, nullptr);
    // Two handlers of different kinds leave exactly one trampoline in each row, including the rows
    // nobody asked for. The wrapper therefore has to sort events by kind itself, and adding a
    // handler must not register again.
    for (YInt32 kind = 1; kind <= ysekMaxKind; ++kind) EXPECT_EQ(registrationsIn(dispatcher(), kind), 1) << kind;

    EXPECT_Y_RAISES(wxYArgumentNullException, surveillance->AddEventHandler(ysekFrameCaptured, nullptr, nullptr),
                    L"pCallback is NULL", L"pCallback");
    EXPECT_Y_RAISES(wxYArgumentNullException, surveillance->AddIsRunningHandler(nullptr, nullptr), L"pCallback is NULL",
                    L"pCallback");
    // One call shows that the refused null callback left nothing behind in the list, and that the
    // first handler is still there.
    ASSERT_EQ(raise(ysekFrameCaptured, frame()), 0);
    EXPECT_EQ(calls.size(), 1u);

    // Another object holds the engine for a moment, so that the wrapper's destructor
    // leaves it and the test sees the dispatcher the destructor left.
    HYFaceTemplate holder = nullptr;
    ASSERT_EQ(YFaceTemplateCreate(&holder), 0);
    // Saved now, because the wrapper that provides the handle is about to be destroyed.
    const HYSurveillance engine = surveillance->GetHandle();
    ASSERT_EQ(y::takeOwnership(holder, engine), 0);
    surveillance.reset();
    const EventDispatcher& left = surveillanceOf(engine)->engine->dispatcher;
    // A trampoline left in any row would later be called with a pointer to the deleted wrapper.
    // The running-state list, checked next, carries the same risk.
    for (YInt32 kind = 1; kind <= ysekMaxKind; ++kind) EXPECT_EQ(registrationsIn(left, kind), 0) << kind;
    EXPECT_EQ(left.IsRunningEvents.Count, 0);
    // The holder's ownership is what kept the engine in place, so neither engine nor left may be
    // used after this.
    y::releaseOwned(holder, engine);
    YObjectFree(holder);
}

TEST_F(wxYSurveillanceTest, AThrowingHandlerEndsItsEventOnly)
{
    // Registered before 'a' so that its exception comes first, while 'b' listens to another kind
    // and shows that the next event is delivered as usual.
    surveillance->AddEventHandler(ysekFrameCaptured, throwingHandler, nullptr);
    surveillance->AddEventHandler(ysekFrameCaptured, recordingHandler<'a'>, nullptr);
    surveillance->AddEventHandler(ysekFacesDetected, recordingHandler<'b'>, nullptr);
    ::testing::internal::CaptureStderr();
    // The result is 0 although a handler threw: the trampoline catches the exception, which must
    // not travel through the native dispatcher.
    EXPECT_EQ(raise(ysekFrameCaptured, frame()), 0);
    EXPECT_EQ(raise(ysekFacesDetected, frame()), 0);
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // Compared as a whole, so the failure must be reported exactly once and the successful event
    // must print nothing.
    EXPECT_EQ(reported, "wxYSurveillance: an event handler failed: handler failed\n");
    ASSERT_EQ(calls.size(), 1u); // the rest of the failed event is skipped
    EXPECT_EQ(calls[0].handler, "b");
}

TEST_F(wxYSurveillanceTest, TheImageIsAskedForOnceAndBelongsToTheEvent)
{
    FrameRecord* withImage = frame();
    const HYImage original = withImage->image;
    // A second image that can be swapped into the record during the event. If GetImage asked the
    // library twice, the second answer would be this one.
    ytest::Image substitute = ytest::makeImage(ypfGrayscale, 2, 2);
    // The handler is a lambda without captures, as it has to convert to a function pointer, so
    // everything it reads or reports passes through this struct.
    struct Seen {
        HYImage first = nullptr, second = nullptr;
        wxClassInfo* imageClass = nullptr;
        bool ownedByDetails = false;
        wxDateTime timeStamp;
        HYImage substitute = nullptr;
        FrameRecord* record = nullptr;
    } seen;
    seen.substitute = substitute.get();
    seen.record = withImage;
    surveillance->AddEventHandler(
        ysekFrameCaptured,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            Seen& s = *static_cast<Seen*>(userData);
            Images::wxYImage* image = details->GetImage();
            s.first = image->GetHandle();
            // The class and owner are noted here because the image wrapper ends with the event.
            // The native handles are only compared afterwards.
            s.imageClass = image->GetClassInfo();
            s.ownedByDetails = image->GetOwner() == details;
            // Were the library asked again, it would give the substitute now.
            std::swap(s.record->image, s.substitute);
            // The record now holds the substitute, yet the same wrapper comes back, so the first
            // answer was kept.
            EXPECT_EQ(details->GetImage(), image);
            s.second = details->GetImage()->GetHandle();
            // Puts the images back, so that the record releases its own image and the smart
            // pointer keeps the substitute.
            std::swap(s.record->image, s.substitute);
            s.timeStamp = details->GetTimeStamp();
        },
        &seen);
    ASSERT_EQ(raise(ysekFrameCaptured, withImage), 0);
    EXPECT_EQ(seen.first, original);
    EXPECT_EQ(seen.second, original);
    // The frame was made with ypfRgb, and the wrapper class follows the pixel format of the image.
    EXPECT_EQ(seen.imageClass, wxCLASSINFO(Images::wxYRgbImage));
    EXPECT_TRUE(seen.ownedByDetails);
    EXPECT_EQ(seen.timeStamp.GetValue(), wxYDateTimeFromTicks(withImage->timeStamp).GetValue());

    // Without an image: NULL, twice, and a track without faces has no best matches.
    int nulls = 0;
    surveillance->AddEventHandler(
        ysekFacesDetected,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            // The second GetImage runs only if the first gave null, so the counter goes up only
            // when both did. A missing image must stay missing and not raise.
            if (details->GetImage() == nullptr && details->GetImage() == nullptr) ++*static_cast<int*>(userData);
        },
        &nulls);
    surveillance->AddEventHandler(
        ysekSubjectTracked,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            wxYSurveillanceEventDetails::BestMatchCollection* matches = details->GetBestMatches();
            // The collection is made once per event, so a second request returns the same object,
            // even when it is empty.
            EXPECT_EQ(details->GetBestMatches(), matches);
            EXPECT_EQ(matches->GetCount(), 0);
            EXPECT_EQ(details->GetImage(), nullptr);
            EXPECT_EQ(details->GetSubjectTemplate(), nullptr); // no faces, no template
            EXPECT_Y_RAISES(wxYNotSupportedException, matches->IndexOf(YsedMatch{}), L"Operation is not supported");
            ++*static_cast<int*>(userData);
        },
        &nulls);
    ASSERT_EQ(raise(ysekFacesDetected, frame(false)), 0);
    ASSERT_EQ(raise(ysekSubjectTracked, track()), 0);
    // One from each handler. This also proves that both lambdas ran, since checks inside a handler
    // that is never called cannot fail.
    EXPECT_EQ(nulls, 2);
}

TEST_F(wxYSurveillanceTest, TheSubjectTemplateBelongsToTheHandler)
{
    HYFaceExtractor extractor = nullptr;
    ASSERT_EQ(YFaceExtractorCreate(&extractor), 0);
    TrackRecord* ended = track();
    ended->faceExtractor = extractor;
    for (YByte marker : {YByte{3}, YByte{5}}) {
        // Room is made before the entry is used, and the reference is taken after that, because
        // growing could move the array.
        ASSERT_EQ(TrackRecordGrow(ended), 0);
        TrackEntry& entry = ended->entries[ended->entryCount++];
        // entryCount has already gone up, so the two entries get frame indexes 1 and 2.
        entry.frameIndex = ended->entryCount;
        entry.faceTemplate = faceTemplateOfBlocks(marker); // the track's
        entry.extractionStatus = 1;
    }
    std::vector<YByte> saved;
    surveillance->AddEventHandler(
        ysekSubjectDisappeared,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            // The caller receives the template and must delete it. The wrapper is claimed, so
            // deleting it frees the native template too, and the unique_ptr does this even when a
            // check returns early.
            const std::unique_ptr<Biometrics::wxYFaceTemplate> subject(details->GetSubjectTemplate());
            ASSERT_NE(subject, nullptr);
            EXPECT_TRUE(subject->IsClaimed());
            EXPECT_GT(subject->GetRecords()->GetCount(), 0);
            auto& bytes = *static_cast<std::vector<YByte>*>(userData);
            // Save with no buffer returns the size needed, and the second call then fills a buffer
            // of exactly that size.
            bytes.resize(subject->Save(nullptr, 0));
            EXPECT_EQ(subject->Save(bytes.data(), static_cast<YSizeType>(bytes.size())), bytes.size());
        },
        &saved);
    ASSERT_EQ(raise(ysekSubjectDisappeared, ended), 0);
    // Also shows that the handler got as far as saving: had it not run, or had it left at the null
    // check, the vector would be empty.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(YFaceTemplateCheck(saved.data(), static_cast<YSizeType>(saved.size())), 0);
    // A frame event has no subject: the handler's call raises, the event ends there.
    surveillance->AddEventHandler(
        ysekFrameCaptured,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void*) {
            EXPECT_Y_RAISES(wxYInvalidOperationException, details->GetSubjectTemplate(),
                            L"Event does not contain such field");
        },
        nullptr);
    ASSERT_EQ(raise(ysekFrameCaptured, frame()), 0);
    // Freed by hand so that the track goes before the extractor it points to. pop_back then takes
    // it off the fixture's list, or TearDown would free it again.
    TrackRecordFree(ended);
    tracks.pop_back();
    YObjectFree(extractor);
}

// An image that the engine keeps itself is mirrored as the wxYSurveillance's, and still
// goes with the event.
TEST_F(wxYSurveillanceTest, AnImageTheEngineOwnsHasTheEngineWrapperAsOwner)
{
    FrameRecord* record = frame();
    // Released from its smart pointer because the engine becomes its owner on the next line.
    HYImage engineImage = ytest::makeImage(ypfGrayscale, 3, 3).release();
    ASSERT_EQ(y::takeOwnership(surveillance->GetHandle(), engineImage), 0);
    struct Seen {
        FrameRecord* record;
        HYImage engineImage;
        wxYObject* owner = nullptr;
    } seen{record, engineImage};
    surveillance->AddEventHandler(
        ysekFrameCaptured,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            Seen& s = *static_cast<Seen*>(userData);
            // The engine's image sits in the record only while GetImage runs. Swapping back lets
            // the record release the image it was created with.
            std::swap(s.record->image, s.engineImage);
            s.owner = details->GetImage()->GetOwner();
            std::swap(s.record->image, s.engineImage);
        },
        &seen);
    ASSERT_EQ(raise(ysekFrameCaptured, record), 0);
    // The native owner already has a wrapper, the wxYSurveillance, so that object is the owner
    // rather than the event details.
    EXPECT_EQ(seen.owner, surveillance.get());
    // Ends the ownership set up above while the engine still exists.
    y::releaseOwned(surveillance->GetHandle(), engineImage);
}

TEST_F(wxYSurveillanceTest, BestMatchesAreReadFromTheTrack)
{
    TrackRecord* tracked = track();
    int subjects[2] = {};
    // The addresses of subjects serve as template ids. The higher address comes first, so the
    // result shows the track's order and not one sorted by id.
    tracked->trackBestMatches[0] = {70, &subjects[1]};
    tracked->trackBestMatches[1] = {40, &subjects[0]};
    // The collection takes its length from this count, so it must match the entries filled in.
    tracked->trackBestMatchCount = 2;
    std::vector<YsedMatch> seen;
    surveillance->AddEventHandler(
        ysekSubjectTracked,
        [](wxYSurveillance*, YInt32, wxYSurveillanceEventDetails* details, void* userData) {
            auto& matches = *static_cast<std::vector<YsedMatch>*>(userData);
            wxYSurveillanceEventDetails::BestMatchCollection* collection = details->GetBestMatches();
            // GetAll writes into the caller's array, so the vector gets its full size first.
            matches.resize(static_cast<size_t>(collection->GetCount()));
            EXPECT_EQ(collection->GetAll(matches.data()), 0);
            EXPECT_EQ(collection->Get(1).Score, 40);
        },
        &seen);
    ASSERT_EQ(raise(ysekSubjectTracked, tracked), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Score, 70);
    EXPECT_EQ(seen[0].TemplateId, &subjects[1]);
    EXPECT_EQ(seen[1].TemplateId, &subjects[0]);
}

TEST_F(wxYSurveillanceTest, SourcesAreTheCameraManagersWrappers)
{
    // Must come before the sources are used, because the camera wrappers live in the camera
    // manager's collection.
    DeviceManager::wxCameraMan::Initialize();
    {
        wxYSurveillance::SourceCollection* sources = surveillance->GetSources();
        ASSERT_NE(sources, nullptr);
        // Takes the second camera, so a lookup that simply returned the first wrapper would fail
        // the next checks.
        DeviceManager::wxCamera* camera = DeviceManager::wxCameraMan::GetCameras()->Get(1);
        EXPECT_EQ(sources->Add(camera), 0);
        EXPECT_EQ(sources->Get(0), camera);
        EXPECT_Y_RAISES(wxYNotSupportedException, sources->Insert(0, camera), L"Operation is not supported");
        HCamera native = nullptr;
        ASSERT_EQ(YSurveillanceGetSource(surveillance->GetHandle(), 0, &native), 0);
        EXPECT_EQ(native, camera->GetHandle());
        // Detaches the camera while the manager still exists, so the engine has no source left
        // when the wrapper is destroyed.
        sources->Clear();
    }
    surveillance.reset(); // the sources collection goes; the camera wrappers stay
    EXPECT_EQ(DeviceManager::wxCameraMan::GetCameras()->GetCount(), 2);
    // Follows the reset, so no wrapper still refers to the manager's cameras. TearDown resets
    // surveillance again, which does nothing on an empty pointer.
    DeviceManager::wxCameraMan::Uninitialize();
}

TEST_F(wxYSurveillanceTest, AddTemplateReachesTheWatchList)
{
    const unsigned char bytes[] = {1, 2, 3};
    // Its address is the template's id, and the value is not used.
    int id = 0;
    surveillance->AddTemplate(bytes, sizeof bytes, &id);
    // The same id is refused even with identical bytes, and the single id counted below shows that
    // the first entry stayed alone.
    EXPECT_Y_RAISES(wxYInvalidOperationException, surveillance->AddTemplate(bytes, sizeof bytes, &id),
                    L"Template with the specified templateId already exists");
    void* ids[1] = {};
    EXPECT_EQ(YSurveillanceGetTemplateIds(surveillance->GetHandle(), ids), 1);
    EXPECT_EQ(ids[0], &id);
}

TEST_F(wxYSurveillanceTest, RunTimeClassInformation)
{
    EXPECT_STREQ(wxCLASSINFO(wxYSurveillance)->GetClassName(), L"wxYSurveillance");
    EXPECT_STREQ(wxCLASSINFO(wxYSurveillanceEventDetails)->GetClassName(), L"wxYSurveillanceEventDetails");
    EXPECT_EQ(wxCLASSINFO(wxYSurveillanceEventDetails)->GetBaseClass1(), wxCLASSINFO(wxYObject));
    // The wrapper creates its own engine and is claimed from the start, so deleting it frees the
    // engine unless another object owns it.
    EXPECT_TRUE(surveillance->IsClaimed());
    EXPECT_EQ(surveillance->GetOwner(), nullptr);
}
