#include "biometrics/extractors/face/StreamLivenessTemplate.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "face_extractor.h"
#include "face_stream.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using ytest::GeneratedFace;
using ytest::Owned;
using Block = std::vector<YByte>;

// Row i of the Sylvester-Hadamard matrix of order 16 as a 2-byte block: two different
// rows agree in exactly 8 of their 16 bits.
Block hadamardRow(unsigned i)
{
    YUInt32 bits = 0;
    for (unsigned j = 0; j < 16; ++j) {
        if (__builtin_popcount(i & j) % 2 == 0) bits |= 1u << j;
    }
    return {static_cast<YByte>(bits), static_cast<YByte>(bits >> 8)};
}

std::vector<Block> hadamardRows(unsigned n)
{
    std::vector<Block> rows;
    for (unsigned i = 0; i < n; ++i) rows.push_back(hadamardRow(i));
    return rows;
}

// A template of one record per entry, each record holding the blocks given.
HYFaceTemplate handMadeTemplate(const std::vector<std::vector<Block>>& records)
{
    HYFaceTemplate hTemplate = nullptr;
    EXPECT_EQ(YFaceTemplateCreate(&hTemplate), 0);
    for (const std::vector<Block>& blocks : records) {
        HYFaceRecord hRecord = nullptr;
        EXPECT_EQ(YFaceTemplateAddRecord(hTemplate, 0, &hRecord), 0);
        YFaceRecord* pRecord = y::templates::faceRecordOf(hRecord);
        for (const Block& bytes : blocks) {
            void* block = nullptr;
            EXPECT_EQ(y::templates::allocateFaceBlock(pRecord, static_cast<YSizeType>(bytes.size()), &block), 0);
            std::memcpy(block, bytes.data(), bytes.size());
            EXPECT_EQ(Y_LIST_ADD(pRecord->Subrecords, void*, &block), 0);
            pRecord->blockSize = static_cast<YInt32>(bytes.size());
        }
    }
    return hTemplate;
}

struct Outcome {
    YResult result = 0;
    YInt32 status = -1;
    YInt32 baseFrameIndex = 5;
    Owned generalized;
};

// An outcome with the status given and no template.
void expectNoTemplate(const Outcome& out, YInt32 status)
{
    EXPECT_EQ(out.status, status);
    EXPECT_EQ(out.baseFrameIndex, -1);
    EXPECT_EQ(out.generalized, nullptr);
}

// The stream's lists filled by hand as the frames of a liveness stream fill them, then
// its last step.
class StreamLivenessTemplateTest : public ytest::FaceExtractorTest {
protected:
    void SetUp() override
    {
        ytest::FaceExtractorTest::SetUp();
        configure();
    }

    // A fresh stream state and the settings of these tests.
    void configure()
    {
        FaceStreamStateReset(&instance().StreamState);
        // Small templates keep the re-extractions quick.
        ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL), 0);
        ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_LIVENESS_CHECK, Y_TRUE), 0);
        ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 7), 0);
        // One frame extracted again is enough where the frames chosen do not matter.
        ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, 1), 0);
    }

    void store(const GeneratedFace& face, const YFaceDetectionDetails& details,
               const std::vector<std::vector<Block>>& records)
    {
        FaceStreamState& state = instance().StreamState;
        auto drawn = images_.find(face.seed * 100 + static_cast<uint32_t>(face.flatFrom * 10));
        if (drawn == images_.end()) {
            drawn = images_.emplace(face.seed * 100 + static_cast<uint32_t>(face.flatFrom * 10), ytest::generatedImage(face)).first;
        }
        HYImage hCopy = nullptr;
        ASSERT_EQ(YImageClone(drawn->second.get(), &hCopy), 0);
        ASSERT_EQ(Y_LIST_ADD(state.Frames, HYImage, &hCopy), 0);
        ASSERT_EQ(Y_LIST_ADD(state.Details, YFaceDetectionDetails, &details), 0);
        HYObject hTemplate = handMadeTemplate(records);
        ASSERT_EQ(Y_LIST_ADD(state.Templates, HYObject, &hTemplate), 0);
        state.FrameCounter = state.Duration = state.Templates.Count;
    }

    // One frame per block, each of the face given.
    void storeFrames(const std::vector<Block>& blocks, const std::vector<GeneratedFace>& faces)
    {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const GeneratedFace& face = faces[i % faces.size()];
            store(face, ytest::generatedFaceDetails(face), {{blocks[i]}});
        }
    }

    void setThreshold(YDouble threshold)
    {
        ASSERT_EQ(set<YDouble>(YFEX_PARAMETER_LIVENESS_THRESHOLD, threshold), 0);
    }

    Outcome run()
    {
        Outcome out;
        HYFaceTemplate hTemplate = reinterpret_cast<HYFaceTemplate>(this);
        out.result = StreamLivenessTemplate(extractor, &out.baseFrameIndex, &hTemplate, &out.status);
        out.generalized.reset(hTemplate);
        // What the step changes for a while is back as it was.
        EXPECT_EQ(instance().Extract.CheckFaceQuality, Y_TRUE);
        EXPECT_EQ(instance().Stream.MaxRecordsPerTemplate, 7);
        return out;
    }

private:
    std::map<uint32_t, ytest::Image> images_; // drawn once per face
};

struct ScoreCase {
    const char* name;
    std::vector<Block> blocks;
    YDouble threshold;
    YInt32 status;
};

// Every frame shows the same picture, so the background is still (30) from 10 frames on
// and not counted below that.
TEST_F(StreamLivenessTemplateTest, ScoresTheFramesAgainstTheThreshold)
{
    const Block zeros{0x00, 0x00}, ones{0xFF, 0xFF}, half{0x00, 0xFF}, some{0x12, 0x34};
    const ScoreCase cases[] = {
        {"mean agreement 0 scores 125, above every threshold", {zeros, ones}, 100, yesTemplateExtracted},
        // ((1 - 0.25) x 1000 x 0.5 - 250) x 0.5.
        {"mean agreement 0.25 scores 62.5, which passes 62.5", {zeros, {0xFF, 0x0F}}, 62.5, yesTemplateExtracted},
        {"mean agreement 0.25 scores 62.5, below 62.6", {zeros, {0xFF, 0x0F}}, 62.6, yesLivenessCheckFailed},
        {"mean agreement 0.5 scores 0, which passes 0", {zeros, half}, 0, yesTemplateExtracted},
        {"mean agreement 0.5 scores 0, below 0.5", {zeros, half}, 0.5, yesLivenessCheckFailed},
        {"identical frames score 0", {some, some, some}, 0.5, yesLivenessCheckFailed},
        {"one frame scores 0, which passes 0", {some}, 0, yesTemplateExtracted},
        {"one frame scores 0, below 0.5", {some}, 0.5, yesLivenessCheckFailed},
        // Mean agreement 0.5 and a still background: ((500 + 300) x 0.5 - 250) x 0.5.
        {"10 frames are not put to the vote and score 75", hadamardRows(10), 75, yesTemplateExtracted},
        {"10 frames score 75, below 75.5", hadamardRows(10), 75.5, yesLivenessCheckFailed},
        // Only the smallest agreement's vote holds.
        {"11 frames failing the vote score 0, below 50", hadamardRows(11), 50, yesLivenessCheckFailed},
        {"11 frames failing the vote score 0, which passes 0", hadamardRows(11), 0, yesTemplateExtracted},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        configure();
        setThreshold(c.threshold);
        storeFrames(c.blocks, {ytest::generatedFaceOf(1)});
        const Outcome out = run();
        ASSERT_EQ(out.result, Y_OK);
        if (c.status != yesTemplateExtracted) {
            expectNoTemplate(out, c.status);
            continue;
        }
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.baseFrameIndex, static_cast<YInt32>(c.blocks.size()) - 1);
        ASSERT_NE(out.generalized, nullptr);
        EXPECT_EQ(ytest::blocksPerRecord(out.generalized.get()), std::vector<YInt32>{1});
    }
}

// The chosen frames are extracted again without the quality check (these faces would
// fail it) and merged into one record. Each extraction takes a fifth of a second under
// the sanitizers: there only the case of all frames runs, the optimised build runs both.
TEST_F(StreamLivenessTemplateTest, ReextractsTheFramesThatAgreeMost)
{
    std::vector<GeneratedFace> faces;
    for (uint32_t seed = 1; seed <= 5; ++seed) faces.push_back(ytest::generatedFaceOf(seed, 0.1));
    // Frames 3 and 4 agree wholly; 3 comes first, then 0 on a four-way tie.
    const std::vector<Block> blocks = {{0xFF, 0xFF}, {0x00, 0xFF}, {0xFF, 0x00}, {0x00, 0x00}, {0x00, 0x00}};
    setThreshold(0);
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_CHECK_FACE_QUALITY, Y_FALSE), 0);
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 1), 0);
    const YUInt64 allFive = ytest::generalizedChecksum(extractor, faces);
#if defined(__SANITIZE_ADDRESS__)
    const YUInt64 firstAndFourth = 0;
#else
    const YUInt64 firstAndFourth = ytest::generalizedChecksum(extractor, {faces[0], faces[3]});
    ASSERT_NE(allFive, firstAndFourth);
#endif
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_CHECK_FACE_QUALITY, Y_TRUE), 0);
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 7), 0);
    storeFrames(blocks, faces);

    const struct {
        YInt32 bestRecordCount;
        YUInt64 checksum;
    } cases[] = {{16, allFive}, {2, firstAndFourth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bestRecordCount);
#if defined(__SANITIZE_ADDRESS__)
        if (c.bestRecordCount < 5) continue;
#endif
        ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, c.bestRecordCount), 0);
        const Outcome out = run();
        ASSERT_EQ(out.result, Y_OK);
        ASSERT_EQ(out.status, yesTemplateExtracted);
        EXPECT_EQ(out.baseFrameIndex, 4);
        EXPECT_EQ(ytest::savedTemplateChecksum(out.generalized.get()), c.checksum);
    }
}

TEST_F(StreamLivenessTemplateTest, NoTemplateFromTheChosenFramesIsStatus300)
{
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_CHECK_TOO_CLOSE_TO_IMAGE_BORDER, Y_TRUE), 0);
    setThreshold(0);
    const GeneratedFace face = ytest::generatedFaceOf(1);
    YFaceDetectionDetails atTheBorder = ytest::generatedFaceEyes(face);
    atTheBorder.FirstEye = {1, 1};
    store(face, atTheBorder, {{{0x00, 0x00}}});
    store(face, atTheBorder, {{{0xFF, 0xFF}}});
    const Outcome out = run();
    EXPECT_EQ(out.result, Y_OK);
    expectNoTemplate(out, yesNoTemplateFromStream);
}

TEST_F(StreamLivenessTemplateTest, NoStoredFrameIsStatus0)
{
    instance().StreamState.FrameCounter = instance().StreamState.Duration = 3;
    const Outcome out = run();
    EXPECT_EQ(out.result, Y_OK);
    expectNoTemplate(out, yesNone);
}

// What a liveness stream cannot have stored is refused with -7; the settings the step
// changes are back on this way out too.
TEST_F(StreamLivenessTemplateTest, RefusesWhatALivenessStreamCannotHaveStored)
{
    const GeneratedFace face = ytest::generatedFaceOf(1);
    const YFaceDetectionDetails details = ytest::generatedFaceDetails(face);
    const Block block{0x0F, 0x0F};
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"the liveness check is off",
         [&] { instance().Stream.UseLivenessCheck = Y_FALSE; }},
        {"the stream has not reached its last frame",
         [&] { ++instance().StreamState.Duration; }},
        {"a frame without its details", [&] { --instance().StreamState.Details.Count; }},
        {"a template of two blocks", [&] { store(face, details, {{block, block}}); }},
        {"a template of two records", [&] { store(face, details, {{block}, {block}}); }},
        {"a template of no record", [&] { store(face, details, {}); }},
        {"a block of another length", [&] { store(face, details, {{{0x0F}}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure();
        setThreshold(0);
        store(face, details, {{block}});
        store(face, details, {{block}});
        c.arrange();
        const Outcome out = run();
        EXPECT_TRUE(ytest::hasError(Y_ERROR_INVALID_OPERATION,
                                    L"Attempted to execute operation that is not valid for the object"));
        EXPECT_EQ(out.result, Y_ERROR_INVALID_OPERATION);
        expectNoTemplate(out, yesNone);
    }
}

// Memory running out anywhere in the step is -4, with the settings back as they were.
TEST_F(StreamLivenessTemplateTest, OutOfMemoryIsMinus4)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    setThreshold(0);
    storeFrames({{0x00, 0x00}, {0xFF, 0xFF}}, {ytest::generatedFaceOf(1)});
    for (std::size_t successes : {0, 1, 2}) {
        SCOPED_TRACE(successes);
        Outcome out;
        {
            ytest::AllocationFailure failure(successes);
            HYFaceTemplate hTemplate = nullptr;
            out.result = StreamLivenessTemplate(extractor, &out.baseFrameIndex, &hTemplate, &out.status);
            out.generalized.reset(hTemplate);
            ASSERT_TRUE(failure.failed());
        }
        EXPECT_Y_ERROR(out.result, Y_ERROR_OUT_OF_MEMORY, L"Out of memory");
        EXPECT_EQ(out.generalized, nullptr);
        EXPECT_EQ(instance().Extract.CheckFaceQuality, Y_TRUE);
        EXPECT_EQ(instance().Stream.MaxRecordsPerTemplate, 7);
    }
}

} // namespace
