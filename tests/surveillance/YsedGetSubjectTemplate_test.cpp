#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "core/YParameters.h"
#include "event_fixture.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr YInt32 kBlockSize = 2268;
constexpr YInt32 kLargeBlocks = 9; // feature blocks of a Large (128) record
constexpr YInt32 kMatches = 2;

// A face template of one record of blockCount blocks; its quality byte tells the entry
// it was made for, so that the records of a generalised template (copied, since there
// are never more than MaxRecordsPerTemplate) name the entries that took part.
HYFaceTemplate markedTemplate(YByte marker, YInt32 blockCount = kLargeBlocks)
{
    HYFaceTemplate hTemplate = nullptr;
    HYFaceRecord hRecord = nullptr;
    EXPECT_EQ(YFaceTemplateCreate(&hTemplate), 0);
    EXPECT_EQ(YFaceTemplateAddRecord(hTemplate, 0, &hRecord), 0);
    YFaceRecord* pRecord = y::templates::faceRecordOf(hRecord);
    pRecord->quality = marker;
    pRecord->CbeffProductType = 0x0302;
    pRecord->blockSize = kBlockSize;
    for (YInt32 b = 0; b < blockCount; ++b) {
        void* block = nullptr;
        EXPECT_EQ(y::templates::allocateFaceBlock(pRecord, kBlockSize, &block), 0);
        std::memset(block, marker + b, kBlockSize);
        EXPECT_EQ(Y_LIST_ADD(pRecord->Subrecords, void*, &block), 0);
    }
    return hTemplate;
}

// The quality bytes of a template's records, and their block count (the same in all).
struct Made {
    std::vector<YByte> markers;
    YInt32 blocks = 0;
};

Made describe(HYFaceTemplate hTemplate)
{
    Made made;
    YInt32 count = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCount(hTemplate, &count), 0);
    for (YInt32 r = 0; r < count; ++r) {
        HYFaceRecord hRecord = nullptr;
        EXPECT_EQ(YFaceTemplateGetRecord(hTemplate, r, &hRecord), 0);
        made.markers.push_back(y::templates::faceRecordOf(hRecord)->quality);
        made.blocks = y::templates::faceRecordOf(hRecord)->Subrecords.Count;
    }
    return made;
}

// One face of the test track: whether it has a template, and its own first best match.
struct Face {
    bool hasTemplate;
    YInt32 score;
    int subject; // 0 or 1: which watch-list template the face matched
};

class YsedGetSubjectTemplateTest : public ytest::EventDispatcherFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(YFaceExtractorCreate(&extractor), 0);
        const YInt32 maxRecords = 16;
        ASSERT_EQ(YObjectSetParameterW(extractor, YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, &maxRecords), 0);
    }
    static void TearDownTestSuite() { YObjectFree(extractor); }

    void TearDown() override
    {
        TrackRecordFree(track);
        EventDispatcherFixture::TearDown();
    }

    // A track of the given faces (face i's template marked 10 + i), whose own best match
    // scores trackScore against subject 0.
    void makeTrack(const std::vector<Face>& faces, YInt32 trackScore)
    {
        ASSERT_EQ(TrackRecordCreate(1, kMatches, &track), 0);
        track->lock = &trackLock;
        track->faceExtractor = extractor;
        for (const Face& face : faces) {
            const YInt32 index = track->entryCount;
            ytest::appendEntry(track, ytest::makeFrame(), index + 1,
                               face.hasTemplate ? markedTemplate(static_cast<YByte>(10 + index)) : nullptr);
            TrackEntry& entry = track->entries[index];
            if (!face.hasTemplate) {
                YObjectFree(entry.faceTemplate);
                entry.faceTemplate = nullptr;
            }
            entryBestMatches(*track, index)[0] = {face.score, &subjects[face.subject]};
        }
        if (trackScore > 0) {
            track->trackBestMatches[0] = {trackScore, &subjects[0]};
            track->trackBestMatchCount = 1;
        }
    }

    // The subject template asked for inside a track event; its result in *pResult.
    HYFaceTemplate subjectTemplate(YResult* pResult)
    {
        HYFaceTemplate hTemplate = nullptr;
        EXPECT_EQ(inEvent(ysekSubjectTracked, track,
                          [&](HYSurveillanceEventDetails h) { *pResult = YsedGetSubjectTemplate(h, &hTemplate); }),
                  0);
        return hTemplate;
    }

    static HYFaceExtractor extractor;
    std::recursive_mutex trackLock;
    TrackRecord* track = nullptr;
    int subjects[2] = {};
};

HYFaceExtractor YsedGetSubjectTemplateTest::extractor = nullptr;

TEST_F(YsedGetSubjectTemplateTest, AnIdentifiedTrackUsesOnlyTheFacesOfItsSubject)
{
    const std::vector<Face> faces = {
        {true, 60, 0},  // 10: matched the subject
        {true, 49, 0},  // 11: too weak
        {true, 50, 0},  // 12: just strong enough
        {true, 90, 1},  // 13: another subject
        {false, 80, 0}, // no template
        {true, 0, 0},   // 15: no match at all
    };
    const struct {
        YInt32 trackScore;
        std::vector<YByte> used;
    } cases[] = {
        {0, {10, 11, 12, 13, 15}},  // not identified: every template
        {50, {10, 11, 12, 13, 15}}, // 50 is not above 50
        {51, {10, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trackScore);
        makeTrack(faces, c.trackScore);
        YResult result = -1;
        HYFaceTemplate hTemplate = subjectTemplate(&result);
        ASSERT_EQ(result, 0);
        ASSERT_NE(hTemplate, nullptr);
        EXPECT_EQ(describe(hTemplate).markers, c.used);
        YObjectFree(hTemplate);
        TrackRecordFree(track);
        track = nullptr;
    }
}

TEST_F(YsedGetSubjectTemplateTest, CompressesToTheEnrollmentSizeWhenItIsSmaller)
{
    const struct {
        YInt32 enrollment;
        YInt32 identification;
        YInt32 blocks;
    } cases[] = {
        {128, 128, kLargeBlocks}, // the generalised template itself
        {64, 128, 5},
        {0, 128, 1},
    };
    makeTrack({{true, 0, 0}, {true, 0, 0}}, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enrollment);
        enrollmentSize = c.enrollment;
        identificationSize = c.identification;
        YResult result = -1;
        HYFaceTemplate hTemplate = subjectTemplate(&result);
        ASSERT_EQ(result, 0);
        ASSERT_NE(hTemplate, nullptr);
        const Made made = describe(hTemplate);
        EXPECT_EQ(made.markers, (std::vector<YByte>{10, 11}));
        EXPECT_EQ(made.blocks, c.blocks);
        EXPECT_EQ(hTemplate->owner, nullptr); // the caller's
        YObjectFree(hTemplate);
    }
}

TEST_F(YsedGetSubjectTemplateTest, RefusesAnEnrollmentSizeAboveTheIdentificationSize)
{
    makeTrack({{true, 0, 0}}, 0);
    enrollmentSize = 128;
    identificationSize = 64;
    YResult result = 0;
    EXPECT_EQ(subjectTemplate(&result), nullptr);
    EXPECT_EQ(result, Y_ERROR_INVALID_OPERATION);
    EXPECT_TRUE(ytest::hasError(
        Y_ERROR_INVALID_OPERATION,
        L"Subject template is available only when enrollment template size <= identification template size"));
}

TEST_F(YsedGetSubjectTemplateTest, ATrackWithoutTemplatesGivesNone)
{
    makeTrack({{false, 0, 0}, {false, 70, 0}}, 70);
    YResult result = -1;
    EXPECT_EQ(subjectTemplate(&result), nullptr);
    EXPECT_EQ(result, 0);
}

TEST_F(YsedGetSubjectTemplateTest, AFailedGeneralisationLeavesNothing)
{
    // Records of differing shapes cannot be generalised together.
    makeTrack({{true, 0, 0}, {true, 0, 0}}, 0);
    YObjectFree(track->entries[1].faceTemplate);
    track->entries[1].faceTemplate = markedTemplate(11, 5);
    YResult result = 0;
    EXPECT_EQ(subjectTemplate(&result), nullptr);
    EXPECT_EQ(result, Y_ERROR_ARGUMENT);
}

} // namespace
