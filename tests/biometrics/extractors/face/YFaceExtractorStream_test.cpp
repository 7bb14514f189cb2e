#include "biometrics/templates/FaceRecordInternal.h"
#include "face_extractor.h"
#include "face_stream.h"
#include "support/error_assertions.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ytest::GeneratedFace;
using ytest::Image;
using ytest::Owned;

constexpr const wchar_t* notInitialized = L"Extraction from stream is not initialized";

// What one frame of the stream hands out.
struct FrameOutcome {
    YResult result = 0;
    YInt32 status = -1;
    YInt32 baseFrameIndex = 5;
    YFaceDetectionDetails details{};
    Owned generalized;
};

class FaceExtractorStream : public ytest::FaceExtractorTest {
protected:
    void SetUp() override
    {
        ytest::FaceExtractorTest::SetUp();
        // Small templates keep the extractions quick.
        ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_SMALL), 0);
    }

    FrameOutcome next(HYImage hImage)
    {
        FrameOutcome out;
        // Both flags set, to show that every frame clears them.
        out.details.FaceAvailable = Y_TRUE;
        out.details.EyesAvailable = Y_TRUE;
        HYFaceTemplate hTemplate = reinterpret_cast<HYFaceTemplate>(this);
        out.result =
            YFaceExtractorExtractNextEx(extractor, hImage, &out.details, &out.baseFrameIndex, &hTemplate, &out.status);
        out.generalized.reset(hTemplate);
        return out;
    }

    FrameOutcome next(const Image& image) { return next(image.get()); }

    // Every frame but the last: status 0, no template.
    void expectRunning(const FrameOutcome& out)
    {
        EXPECT_EQ(out.result, Y_OK);
        EXPECT_EQ(out.status, yesNone);
        EXPECT_EQ(out.baseFrameIndex, -1);
        EXPECT_EQ(out.generalized, nullptr);
    }

    const Image faceFree = ytest::makeImage(ypfGrayscale, 64, 48);
    const Image face = ytest::generatedImage(ytest::generatedFaceOf(1));
};

TEST_F(FaceExtractorStream, ChecksItsArgumentsAndItsState)
{
    EXPECT_Y_ERROR(YFaceExtractorExtractStart(nullptr, 1), -11, L"hExtractor is NULL", L"hExtractor");
    for (YInt32 duration : {0, -1}) {
        EXPECT_Y_ERROR(YFaceExtractorExtractStart(extractor, duration), -12, L"durationInFrames is out of range",
                       L"durationInFrames");
    }
    EXPECT_Y_ERROR(next(face).result, -7, notInitialized);

    YFaceDetectionDetails details{};
    YInt32 base = 0, status = 0;
    HYFaceTemplate hTemplate = nullptr;
    // A failed check of the extractor changes nothing; every later failure ends the stream.
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 3), 0);
    EXPECT_Y_ERROR(YFaceExtractorExtractNextEx(nullptr, face.get(), &details, &base, &hTemplate, &status), -11,
                   L"hExtractor is NULL", L"hExtractor");
    EXPECT_Y_ERROR(YFaceExtractorExtractNextEx(face.get(), face.get(), &details, &base, &hTemplate, &status), -10,
                   L"hExtractor type is not the one that is expected", L"hExtractor");
    EXPECT_EQ(instance().StreamState.Active, Y_TRUE);
    const struct {
        std::function<YResult()> call;
        YResult code;
        const wchar_t* message;
        const wchar_t* parameter;
    } failures[] = {
        {[&] { return YFaceExtractorExtractNextEx(extractor, face.get(), nullptr, &base, &hTemplate, &status); }, -11,
         L"pDetectionDetails is NULL", L"pDetectionDetails"},
        {[&] { return YFaceExtractorExtractNextEx(extractor, face.get(), &details, nullptr, &hTemplate, &status); },
         -11, L"pBaseFrameIndex is NULL", L"pBaseFrameIndex"},
        {[&] { return YFaceExtractorExtractNextEx(extractor, face.get(), &details, &base, nullptr, &status); }, -11,
         L"pHTemplate is NULL", L"pHTemplate"},
        {[&] { return YFaceExtractorExtractNextEx(extractor, face.get(), &details, &base, &hTemplate, nullptr); },
         -11, L"pStatus is NULL", L"pStatus"},
        {[&] { return YFaceExtractorExtractNext(extractor, face.get(), &details, nullptr, &status); }, -11,
         L"pHTemplate is NULL", L"pHTemplate"},
        {[&] { return YFaceExtractorExtractNext(extractor, nullptr, &details, &hTemplate, &status); }, -11,
         L"hImage is NULL", L"hImage"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(std::wstring(f.message));
        ASSERT_EQ(YFaceExtractorExtractStart(extractor, 3), 0);
        EXPECT_Y_ERROR(f.call(), f.code, f.message, f.parameter);
        EXPECT_EQ(instance().StreamState.Active, Y_FALSE);
        EXPECT_EQ(instance().StreamState.Duration, -1);
        EXPECT_Y_ERROR(next(face).result, -7, notInitialized);
    }
}

// A duration of 1 ends the stream with its first frame; a face-free frame gives no
// template: 300 without the liveness check (nothing to generalise), the frame's own 2
// with it (the liveness step reports 0 for no stored frame).
TEST_F(FaceExtractorStream, DurationOneWithAFaceFreeFrame)
{
    for (const auto& [liveness, status] : {std::pair{Y_FALSE, yesNoTemplateFromStream}, {Y_TRUE, yesFaceNotDetected}}) {
        SCOPED_TRACE(liveness);
        ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_LIVENESS_CHECK, liveness), 0);
        ASSERT_EQ(YFaceExtractorExtractStart(extractor, 1), 0);
        const FrameOutcome out = next(faceFree);
        EXPECT_EQ(out.result, Y_OK);
        EXPECT_EQ(out.status, status);
        EXPECT_EQ(out.baseFrameIndex, -1);
        EXPECT_EQ(out.generalized, nullptr);
        EXPECT_EQ(out.details.FaceAvailable, Y_FALSE);
        EXPECT_EQ(out.details.EyesAvailable, Y_FALSE);
        EXPECT_Y_ERROR(next(faceFree).result, -7, notInitialized); // a frame after the last
    }
}

// Parameters are refused while a stream runs; a reset or a new start ends it.
TEST_F(FaceExtractorStream, StartsEndsAndHoldsTheParameters)
{
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 3), 0);
    expectRunning(next(faceFree));
    EXPECT_Y_ERROR(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, 3), -7,
                   L"Attempted to execute operation that is not valid for the object");
    ASSERT_EQ(YObjectResetParameters(extractor), 0);
    EXPECT_Y_ERROR(next(faceFree).result, -7, notInitialized);
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, 3), 0);

    // A new start drops the running stream and counts from its own first frame.
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 3), 0);
    expectRunning(next(faceFree));
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 2), 0);
    expectRunning(next(faceFree));
    EXPECT_EQ(next(faceFree).status, yesNoTemplateFromStream);
    EXPECT_EQ(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, 4), 0);
}

// The worst frame status counts when no template comes out: a face refused for its
// quality (FaceQualityThreshold 255 refuses every face) beside a face-free frame (2).
TEST_F(FaceExtractorStream, TheWorstFrameStatusStandsWhenNoTemplateComesOut)
{
    ASSERT_EQ(set<YByte>(YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, 255), 0);
    YFaceDetectionDetails details{};
    YInt32 refused = 0;
    HYFaceTemplate hTemplate = nullptr;
    ASSERT_EQ(YFaceExtractorDetectAndExtract(extractor, face.get(), &details, &refused, &hTemplate), 0);
    ASSERT_GE(refused, yesPoorQuality1);
    ASSERT_LE(refused, yesPoorQuality3);
    for (const auto& [liveness, status] : {std::pair<YBool, YInt32>{Y_FALSE, yesNoTemplateFromStream}, {Y_TRUE, refused}}) {
        SCOPED_TRACE(liveness);
        ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_LIVENESS_CHECK, liveness), 0);
        ASSERT_EQ(YFaceExtractorExtractStart(extractor, 2), 0);
        const FrameOutcome first = next(face);
        expectRunning(first);
        EXPECT_EQ(first.details.FaceAvailable, Y_TRUE);
        EXPECT_EQ(first.details.EyesAvailable, Y_TRUE);
        EXPECT_EQ(next(faceFree).status, status);
    }
}

// Without the liveness check every usable frame's template is kept and the last frame
// generalises them, in order; the base frame index is the last frame's.
TEST_F(FaceExtractorStream, WithoutTheLivenessCheckTheFramesAreGeneralised)
{
    const Image second = ytest::generatedImage(ytest::generatedFaceOf(2));
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 3), 0);
    expectRunning(next(face));
    expectRunning(next(faceFree));
    const FrameOutcome last = next(second);
    ASSERT_EQ(last.result, Y_OK);
    EXPECT_EQ(last.status, yesTemplateExtracted);
    EXPECT_EQ(last.baseFrameIndex, 2);
    EXPECT_EQ(last.details.FaceAvailable, Y_TRUE);
    ASSERT_NE(last.generalized, nullptr);
    const FaceStreamState& state = instance().StreamState;
    ASSERT_EQ(state.Templates.Count, 2);
    EXPECT_EQ(state.Frames.Count, 0) << "frames are kept for the liveness check only";
    HYFaceTemplate hGeneralized = nullptr;
    ASSERT_EQ(YFaceExtractorGeneralizeTemplates(extractor, 2, Y_LIST_ITEMS(state.Templates, HYObject), &hGeneralized),
              0);
    const Owned generalized(hGeneralized);
    EXPECT_EQ(ytest::savedTemplateChecksum(last.generalized.get()), ytest::savedTemplateChecksum(hGeneralized));
}

// With the liveness check each frame keeps a one-block template of the frontal variant
// alone, and the extractor's template size and translation types come back as they were:
// here Small with a centre translation type of its own (1, five blocks), with which the
// last frame extracts the chosen frame again.
TEST_F(FaceExtractorStream, TheLivenessCheckKeepsOneBlockTemplatesAndTheTemplateSize)
{
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_CENTER_TRANSL_TYPE, 1), 0);
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_LIVENESS_CHECK, Y_TRUE), 0);
    ASSERT_EQ(set<YDouble>(YFEX_PARAMETER_LIVENESS_THRESHOLD, 0), 0);
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_BEST_RECORD_COUNT, 1), 0);
    const ExtractionBlock& params = instance().Extract;
    // One frame scores 0, which the threshold 0 lets through.
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 1), 0);
    const FrameOutcome last = next(face);
    ASSERT_EQ(last.result, Y_OK);
    EXPECT_EQ(last.status, yesTemplateExtracted);
    EXPECT_EQ(last.baseFrameIndex, 0);
    ASSERT_NE(last.generalized, nullptr);
    EXPECT_EQ(ytest::blocksPerRecord(last.generalized.get()), std::vector<YInt32>{5});
    EXPECT_EQ(params.TemplateSize, YFEX_TEMPLATE_SIZE_SMALL);
    EXPECT_EQ(params.CenterTranslType, 1);
    EXPECT_EQ(params.CornerTranslType, -1);
    EXPECT_EQ(params.SideTranslType, -1);
    const FaceStreamState& state = instance().StreamState;
    ASSERT_EQ(state.Templates.Count, 1);
    EXPECT_EQ(state.Frames.Count, 1);
    ASSERT_EQ(state.Details.Count, 1);
    EXPECT_EQ(ytest::blocksPerRecord(Y_LIST_ITEMS(state.Templates, HYObject)[0]), std::vector<YInt32>{1});
    EXPECT_EQ(std::memcmp(&Y_LIST_ITEMS(state.Details, YFaceDetectionDetails)[0], &last.details, sizeof last.details), 0);
}

// A frame whose one-block template cannot be compressed to a larger CompressedTemplateSize
// fails and ends the stream; the template size is back all the same.
TEST_F(FaceExtractorStream, AFailedFrameEndsTheStreamAndRestoresTheTemplateSize)
{
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_USE_LIVENESS_CHECK, Y_TRUE), 0);
    ASSERT_EQ(set<YBool>(YFEX_PARAMETER_COMPRESS, Y_TRUE), 0);
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_COMPRESSED_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_MEDIUM), 0);
    ASSERT_EQ(set<YInt32>(YFEX_PARAMETER_TEMPLATE_SIZE, YFEX_TEMPLATE_SIZE_LARGE), 0);
    ASSERT_EQ(YFaceExtractorExtractStart(extractor, 2), 0);
    EXPECT_Y_ERROR(next(face).result, -10, L"YFaceRecord is already compressed");
    EXPECT_EQ(instance().Extract.TemplateSize, YFEX_TEMPLATE_SIZE_LARGE);
    EXPECT_EQ(instance().Extract.SideTranslType, 0);
    EXPECT_EQ(instance().StreamState.Active, Y_FALSE);
    EXPECT_Y_ERROR(next(face).result, -7, notInitialized);
}

} // namespace
