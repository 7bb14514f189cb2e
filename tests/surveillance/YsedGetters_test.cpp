/*
 * Reads event details back through their getters inside a dispatched event, the place where these
 * tests get a valid details handle. The getters are first wrapped into one common signature, so
 * that argument and missing-field checks run as loops over a list, while returned values are
 * compared with a frame or track built by the test. Frame records travel with the captured and
 * detected events, track records with the tracked and appeared ones. A track is shared through the
 * fixture and freed in its teardown; frames are released by the test that made them.
 */
#include "core/YMemory.h"
#include "event_fixture.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Capacity given to TrackRecordCreate. It is one more than the two matches makeTrack stores, which
// lets a test tell the stored count from the capacity.
constexpr YInt32 kMatches = 3;
// The closing full stop matters: YsedGetSubjectTemplate reports the same words without it, so its
// check spells the text out instead of using this constant.
const std::wstring kNoSuchField = L"Event does not contain such field.";
const std::wstring kNotEnoughData = L"Not enough data to perform this operation";

// Every getter that takes one output place, called with a place of its own type.
struct Getter {
    const char* name;
    std::function<YResult(HYSurveillanceEventDetails, bool)> call; // bool: pass a NULL place
};

// Value has to be named by the caller, because it appears only in the body and cannot be deduced.
// The output place is a local of the wrapper, so a Getter reveals the result code but not the
// value written.
template <typename Value, typename Function>
Getter getter(const char* name, Function function)
{
    // The function is captured by copy, so a lambda passed as a temporary stays valid for as long
    // as the Getter does.
    return {name, [function](HYSurveillanceEventDetails hDetails, bool nullPlace) {
                Value value{};
                return function(hDetails, nullPlace ? nullptr : &value);
            }};
}

// Getters that a frame event must refuse. YsedGetBestMatch also takes an index, fixed here at 0.
// The wrapper gives YsedGetBestMatches room for a single match, so use this list only where the
// call is expected to fail, not on a track holding several matches.
std::vector<Getter> trackOnlyGetters()
{
    return {
        getter<YInt32>("YsedGetTrackIndex", YsedGetTrackIndex),
        getter<YFaceDetectionDetails>("YsedGetDetectionDetails", YsedGetDetectionDetails),
        getter<YInt32>("YsedGetExtractionStatus", YsedGetExtractionStatus),
        getter<HYFaceTemplate>("YsedGetTemplate", YsedGetTemplate),
        getter<YInt32>("YsedGetBestMatchCount", YsedGetBestMatchCount),
        getter<YsedMatch>("YsedGetBestMatch", [](HYSurveillanceEventDetails h, YsedMatch* p) {
            return YsedGetBestMatch(h, 0, p);
        }),
        getter<YsedMatch>("YsedGetBestMatches", YsedGetBestMatches),
    };
}

// YsedGetFaces and YsedGetSubjectTemplate are left out because they follow other rules: the first
// accepts a NULL place and returns a count, the second names its parameter differently and checks
// it before the handle.
std::vector<Getter> allGetters()
{
    std::vector<Getter> getters{
        getter<YInt32>("YsedGetFrameIndex", YsedGetFrameIndex),
        getter<YDateTime>("YsedGetTimeStamp", YsedGetTimeStamp),
        getter<HYImage>("YsedGetImage", YsedGetImage),
        getter<HYImage>("YsedGetGrayscaleImage", YsedGetGrayscaleImage),
    };
    for (Getter& g : trackOnlyGetters()) getters.push_back(std::move(g));
    return getters;
}

class YsedGettersTest : public ytest::EventDispatcherFixture {
protected:
    // The track goes before the base fixture is torn down. A test that frees its track itself must
    // set the pointer to null, or it would be freed a second time here.
    void TearDown() override
    {
        TrackRecordFree(track);
        EventDispatcherFixture::TearDown();
    }

    // A track of two faces of frames 7 and 8, with two track best matches; the entries'
    // use counts as given.
    void makeTrack(YInt32 latestUseCount)
    {
        // This overwrites the pointer, so a test that builds several tracks has to free the
        // previous one first.
        ASSERT_EQ(TrackRecordCreate(1, kMatches, &track), 0);
        // The track only borrows the fixture's mutex, which therefore has to outlive it.
        track->lock = &trackLock;
        track->trackIndex = 3;
        // Each value derives from the frame index, so the two entries can be told apart: frame 7
        // gives time 7000 and eye (7, 14), frame 8 gives 8000 and (8, 16).
        for (YInt32 frameIndex = 7; frameIndex <= 8; ++frameIndex) {
            FrameRecord* frame = ytest::makeFrame();
            frame->frameIndex = frameIndex;
            ytest::appendEntry(track, frame, frameIndex);
            TrackEntry& entry = track->entries[track->entryCount - 1];
            entry.timeStamp = 1000 * frameIndex;
            entry.detectionDetails.FirstEye = YEyePoint{frameIndex, 2 * frameIndex};
            entry.extractionStatus = frameIndex == 8 ? yesEyesNotDetected : yesTemplateExtracted;
            entry.useCount = 1;
        }
        // Only the latest entry varies; the earlier one keeps a count of 1, so an image taken from
        // the wrong entry would show up when this is 0.
        track->entries[1].useCount = latestUseCount;
        // The template ids are merely two distinct addresses to compare with; nothing here reads
        // through them.
        track->trackBestMatches[0] = {90, &trackLock};
        track->trackBestMatches[1] = {55, this};
        track->trackBestMatchCount = 2;
    }

    std::recursive_mutex trackLock;
    TrackRecord* track = nullptr;
};

TEST_F(YsedGettersTest, CheckTheHandleAndTheOutputPlace)
{
    FrameRecord* frame = ytest::makeFrame();
    for (const Getter& g : allGetters()) {
        SCOPED_TRACE(g.name);
        EXPECT_Y_ERROR(g.call(nullptr, false), Y_ERROR_ARGUMENT_NULL, L"hDetails is NULL", L"hDetails");
        // The engine is a real library object of another type, so this reaches the type check and
        // not the NULL check.
        EXPECT_Y_ERROR(g.call(engine, false), Y_ERROR_ARGUMENT, L"hDetails type is not the one that is expected",
                       L"hDetails");
        // A frame event serves even for the track-only getters: they must complain about the NULL
        // place before they look for the field.
        EXPECT_EQ(inEvent(ysekFrameCaptured, frame,
                          [&](HYSurveillanceEventDetails h) {
                              EXPECT_Y_ERROR(g.call(h, true), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue");
                          }),
                  0);
    }
    EXPECT_Y_ERROR(YsedGetFaces(nullptr, nullptr), Y_ERROR_ARGUMENT_NULL, L"hDetails is NULL", L"hDetails");
    // Both arguments are bad here, and the error names the place, so it is checked ahead of the
    // handle.
    EXPECT_Y_ERROR(YsedGetSubjectTemplate(engine, nullptr), Y_ERROR_ARGUMENT_NULL, L"pHTemplate is NULL",
                   L"pHTemplate");
    // Starts non-null so that the later comparison proves the failed call cleared it.
    HYFaceTemplate hTemplate = engine;
    EXPECT_Y_ERROR(YsedGetSubjectTemplate(nullptr, &hTemplate), Y_ERROR_ARGUMENT_NULL, L"hDetails is NULL",
                   L"hDetails");
    EXPECT_EQ(hTemplate, nullptr);
    FrameRecordRelease(&frame);
}

TEST_F(YsedGettersTest, AFrameEventDescribesTheFrame)
{
    FrameRecord* frame = ytest::makeFrame();
    frame->frameIndex = 12;
    frame->timeStamp = 123456789;
    EXPECT_EQ(inEvent(ysekFrameCaptured, frame,
                      [&](HYSurveillanceEventDetails h) {
                          YInt32 index = 0;
                          YDateTime time = 0;
                          HYImage image = nullptr, grayscale = nullptr;
                          EXPECT_EQ(YsedGetFrameIndex(h, &index), 0);
                          EXPECT_EQ(YsedGetTimeStamp(h, &time), 0);
                          EXPECT_EQ(YsedGetImage(h, &image), 0);
                          EXPECT_EQ(YsedGetGrayscaleImage(h, &grayscale), 0);
                          EXPECT_EQ(index, 12);
                          EXPECT_EQ(time, 123456789);
                          // Handles are compared, so the getter must give out the frame's own
                          // image and not a copy.
                          EXPECT_EQ(image, frame->image);
                          EXPECT_EQ(grayscale, frame->grayscaleImage);
                          // Detection has not run yet.
                          EXPECT_EQ(YsedGetFaces(h, nullptr), 0);
                          for (const Getter& g : trackOnlyGetters()) {
                              SCOPED_TRACE(g.name);
                              EXPECT_Y_ERROR(g.call(h, false), Y_ERROR_ARGUMENT, kNoSuchField);
                          }
                          HYFaceTemplate hTemplate = nullptr;
                          EXPECT_Y_ERROR(YsedGetSubjectTemplate(h, &hTemplate), Y_ERROR_INVALID_OPERATION,
                                         L"Event does not contain such field");
                          EXPECT_EQ(hTemplate, nullptr);
                      }),
              0);

    // The same frame after detection found two faces.
    YMemFree(frame->faces);
    // The new array comes from the library's allocator, matching the YMemFree that released the
    // old one, and zeroing leaves the fields not set below defined.
    void* faces = nullptr;
    ASSERT_EQ(YMemAllocZeroed(2 * sizeof(YDetectedFace), &faces), 0);
    frame->faces = static_cast<YDetectedFace*>(faces);
    frame->faceCount = 2;
    frame->faces[1].Confidence = 77.5;
    EXPECT_EQ(inEvent(ysekFacesDetected, frame,
                      [&](HYSurveillanceEventDetails h) {
                          YDetectedFace copied[2] = {};
                          // A NULL place asks for the count alone; the second call fills the
                          // array. The second face is the one checked, so copying just the first
                          // would fail.
                          EXPECT_EQ(YsedGetFaces(h, nullptr), 2);
                          EXPECT_EQ(YsedGetFaces(h, copied), 2);
                          EXPECT_EQ(copied[1].Confidence, 77.5);
                      }),
              0);
    FrameRecordRelease(&frame);
}

TEST_F(YsedGettersTest, ATrackEventDescribesTheTrackAndItsLatestFace)
{
    makeTrack(1);
    EXPECT_EQ(inEvent(ysekSubjectTracked, track,
                      [&](HYSurveillanceEventDetails h) {
                          YInt32 index = 0, trackIndex = 0, status = 0, count = 0;
                          YDateTime time = 0;
                          YFaceDetectionDetails details{};
                          HYFaceTemplate hTemplate = nullptr;
                          EXPECT_EQ(YsedGetFrameIndex(h, &index), 0);
                          EXPECT_EQ(YsedGetTimeStamp(h, &time), 0);
                          EXPECT_EQ(YsedGetTrackIndex(h, &trackIndex), 0);
                          EXPECT_EQ(YsedGetDetectionDetails(h, &details), 0);
                          EXPECT_EQ(YsedGetExtractionStatus(h, &status), 0);
                          EXPECT_EQ(YsedGetTemplate(h, &hTemplate), 0);
                          // The expected values are those of frame 8, the last entry appended:
                          // time 1000 * 8 and second eye coordinate 2 * 8.
                          EXPECT_EQ(index, 8);
                          EXPECT_EQ(time, 8000);
                          EXPECT_EQ(trackIndex, 3);
                          EXPECT_EQ(details.FirstEye.Y, 16);
                          EXPECT_EQ(status, yesEyesNotDetected);
                          EXPECT_EQ(hTemplate, track->entries[1].faceTemplate);
                          EXPECT_Y_ERROR(YsedGetFaces(h, nullptr), Y_ERROR_ARGUMENT, kNoSuchField);

                          EXPECT_EQ(YsedGetBestMatchCount(h, &count), 0);
                          EXPECT_EQ(count, 2);
                          YsedMatch match{}, all[kMatches] = {};
                          EXPECT_EQ(YsedGetBestMatch(h, 1, &match), 0);
                          EXPECT_EQ(match.Score, 55);
                          EXPECT_EQ(match.TemplateId, this);
                          // These lie just outside the valid indexes 0 and 1. Index 2 would still
                          // fit the capacity of 3, so the limit must be the number of stored
                          // matches.
                          for (YInt32 outside : {-1, 2}) {
                              EXPECT_Y_ERROR(YsedGetBestMatch(h, outside, &match), Y_ERROR_ARGUMENT,
                                             L"Best match index is out of range.");
                          }
                          // The array has kMatches places although two matches are stored; the
                          // third must still read as score 0.
                          EXPECT_EQ(YsedGetBestMatches(h, all), 0);
                          EXPECT_EQ(all[0].Score, 90);
                          EXPECT_EQ(all[1].Score, 55);
                          EXPECT_EQ(all[2].Score, 0);
                      }),
              0);
}

// The latest face's images come only while a snapshot uses the face (the engine may drop
// its frame otherwise); freeing them inside the callback leaves them intact.
TEST_F(YsedGettersTest, TheLatestFacesImagesWhileASnapshotUsesIt)
{
    for (YInt32 useCount : {1, 0}) {
        SCOPED_TRACE(useCount);
        makeTrack(useCount);
        const TrackEntry& latest = track->entries[1];
        EXPECT_EQ(inEvent(ysekSubjectTracked, track,
                          [&](HYSurveillanceEventDetails h) {
                              // Both start non-null, so a null result for the unused face must
                              // have been written by the getter.
                              HYImage image = engine, grayscale = engine;
                              ASSERT_EQ(YsedGetImage(h, &image), 0);
                              ASSERT_EQ(YsedGetGrayscaleImage(h, &grayscale), 0);
                              EXPECT_EQ(image, useCount != 0 ? latest.image : nullptr);
                              EXPECT_EQ(grayscale, useCount != 0 ? latest.grayscaleImage : nullptr);
                              YObjectFree(image);
                              YObjectFree(grayscale);
                          }),
                  0);
        // Checked before the track is freed, so the count reflects only what happened during the
        // event.
        EXPECT_EQ(ytest::countedObjectFrees(), 0);
        EXPECT_EQ(latest.image->owner, nullptr);
        TrackRecordFree(track);
        track = nullptr;
        // The counter is shared, so it is cleared for the next round.
        ytest::resetCountedObjectFrees();
    }
}

TEST_F(YsedGettersTest, ATrackWithoutFacesHasNoLatestFace)
{
    ASSERT_EQ(TrackRecordCreate(1, kMatches, &track), 0);
    EXPECT_EQ(inEvent(ysekSubjectAppeared, track,
                      [&](HYSurveillanceEventDetails h) {
                          // These read the latest entry. With none, the field exists for the event
                          // but has no data, hence a different message from the one a frame event
                          // gives.
                          const Getter latestFaceGetters[] = {
                              getter<YInt32>("YsedGetFrameIndex", YsedGetFrameIndex),
                              getter<YDateTime>("YsedGetTimeStamp", YsedGetTimeStamp),
                              getter<YFaceDetectionDetails>("YsedGetDetectionDetails", YsedGetDetectionDetails),
                              getter<YInt32>("YsedGetExtractionStatus", YsedGetExtractionStatus),
                              getter<HYFaceTemplate>("YsedGetTemplate", YsedGetTemplate),
                          };
                          for (const Getter& g : latestFaceGetters) {
                              SCOPED_TRACE(g.name);
                              EXPECT_Y_ERROR(g.call(h, false), Y_ERROR_ARGUMENT, kNotEnoughData);
                          }
                          // Images differ from the getters above: a missing face is a success with
                          // a null handle, not an error.
                          HYImage image = engine;
                          EXPECT_EQ(YsedGetImage(h, &image), 0);
                          EXPECT_EQ(image, nullptr);
                          // Starts at -1 so that the 0 has to come from the call.
                          YInt32 count = -1;
                          EXPECT_EQ(YsedGetBestMatchCount(h, &count), 0);
                          EXPECT_EQ(count, 0);
                      }),
              0);
}

} // namespace
