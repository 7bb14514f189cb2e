/*
 * Runs the face_extract program as a separate process through runFaceExtract and checks its exit
 * status, its printed text and the files it leaves. Before each test the fixture draws a generated
 * face, saves it as face.png in that test's folder and keeps its eye positions as text for --eyes.
 * One test follows a successful extraction until the template and the overlay load again through
 * the library. The other walks a table of command lines that must fail.
 */
#include "biometrics/extractors/face/generated_faces.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "images/formats/YImageFormat.h"
#include "images/images.h"
#include "tools/face_extract/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so the caller notices only
// through what it does with the bytes.
std::vector<YByte> fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<YByte>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class FaceExtractTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: CTest runs the tests of this binary side by side.
        folder = fs::path(VIGILUX_TEST_TMP_DIR) / "face_extract_tool" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An existing folder is accepted, so files of an earlier run may still lie in it.
        fs::create_directories(folder);
        // The generated face as a PNG file.
        const ytest::GeneratedFace face;
        const std::vector<YByte> pixels = ytest::generatedFacePixels(face);
        const ytest::Image image = ytest::makeImage(ypfGrayscale, face.width, face.height);
        // The generated pixels are packed, row y starting at y * width, while the image's rows are
        // found through rowBytes, so the copy assumes nothing about the image's row stride.
        for (YUInt32 y = 0; y < face.height; ++y) {
            std::copy_n(pixels.begin() + size_t(y) * face.width, face.width, ytest::rowBytes(image, y));
        }
        HYImageFormat hPng = nullptr;
        // A failed ASSERT in SetUp also keeps the test body from running, so no test goes on
        // without its picture.
        ASSERT_EQ(YImageFormatGetPng(&hPng), 0);
        ASSERT_EQ(YImageSaveToFileA(image.get(), (folder / "face.png").c_str(), hPng), 0);
        const YFaceDetectionDetails eyes = ytest::generatedFaceEyes(face);
        // The order is x1,y1,x2,y2, first eye first, as --eyes takes it.
        eyesArgument = std::to_string(eyes.FirstEye.X) + "," + std::to_string(eyes.FirstEye.Y) + "," +
                       std::to_string(eyes.SecondEye.X) + "," + std::to_string(eyes.SecondEye.Y);
    }

    fs::path folder;
    std::string eyesArgument;
};

// From given eyes: one face, its status by name, the counts, and a template file that
// loads and an overlay that is a PNG.
TEST_F(FaceExtractTool, ExtractsFromGivenEyesAndWritesTheTemplate)
{
    const fs::path out = folder / "face.yat";
    const fs::path overlay = folder / "overlay.png";
    // Leftovers of an earlier run would otherwise satisfy the checks below even if this run wrote
    // nothing.
    fs::remove(out);
    fs::remove(overlay);
    const ytest::ToolRun run = ytest::runFaceExtract({"--size", "small", "--eyes", eyesArgument, "--out",
                                                      out.string(), "--overlay", overlay.string(),
                                                      (folder / "face.png").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    // The colon and the newline pin the count: neither "11 faces" nor "1 faces" would match.
    EXPECT_NE(run.output.find(": 1 face\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("status 1: template extracted"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("records 1  blocks 1 of"), std::string::npos) << run.output;

    const std::vector<YByte> bytes = fileBytes(out);
    HYFaceTemplate hTemplate = nullptr;
    // ASSERT rather than EXPECT, because the calls below need a valid handle.
    ASSERT_EQ(YFaceTemplateCreateFromMemory(bytes.data(), bytes.size(), 0, nullptr, &hTemplate), 0);
    YInt32 records = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCount(hTemplate, &records), 0);
    EXPECT_EQ(records, 1);
    YObjectFree(hTemplate);

    HYImage hOverlay = nullptr;
    ASSERT_EQ(YImageCreateFromFileA(overlay.c_str(), nullptr, &hOverlay), 0);
    YUInt32 width = 0;
    EXPECT_EQ(YImageGetWidth(hOverlay, &width), 0);
    // The overlay must keep the width of the input picture, which SetUp made from the same default
    // GeneratedFace.
    EXPECT_EQ(width, ytest::GeneratedFace{}.width);
    YObjectFree(hOverlay);
}

TEST_F(FaceExtractTool, RefusesBadCommandLines)
{
    const fs::path image = folder / "face.png";
    // Status 2 goes with arguments that are refused as such, status 1 with well-formed ones whose
    // image or setting then fails.
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* says;
    } cases[] = {
        {{}, 2, "no image given"},
        {{"--size", "huge", image.string()}, 2, "unknown template size: huge"},
        {{"--eyes", "1,2,3", image.string()}, 2, "--eyes takes x1,y1,x2,y2"},
        {{"--min-iod", "ten", image.string()}, 2, "not an integer for --min-iod: ten"},
        {{"--out"}, 2, "--out needs a value"},
        {{"--frobnicate", image.string()}, 2, "unknown option: --frobnicate"},
        {{image.string(), image.string()}, 2, "more than one image given"},
        {{(folder / "missing.png").string()}, 1, "YImageCreateFromFileA failed"},
        {{"--min-iod", "5", image.string()}, 1, "setting MinIod failed with -12"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its expected message, since all cases share the two checks
        // below.
        SCOPED_TRACE(c.says);
        const ytest::ToolRun run = ytest::runFaceExtract(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

} // namespace
