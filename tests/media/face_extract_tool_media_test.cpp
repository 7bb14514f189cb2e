// The command-line extractor on the astronaut portrait: one face, a Large template of 9
// blocks, and a template file that loads.
#include "biometrics/templates/YFaceTemplate.h"
#include "support/face_media.h"
#include "tools/face_extract/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs the extractor on one picture, checks its exit status and printed report, then reads the
// written file back and loads it through the template API.
TEST(FaceExtractTool, ExtractsTheAstronautsFace)
{
    if (!ytest::mediaFetched()) {
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    }
    const std::filesystem::path folder = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "face_extract_media";
    std::filesystem::create_directories(folder);
    // A file left by an earlier run could still load below and hide a run that wrote nothing.
    const std::filesystem::path out = folder / "astronaut.yat";
    std::filesystem::remove(out);
    const ytest::ToolRun run =
        ytest::runFaceExtract({"--out", out.string(), ytest::mediaDirectory() + "/skimage/astronaut.png"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    // The colon, space and newline pin the count: neither ": 11 face" nor ": 1 faces" would match.
    EXPECT_NE(run.output.find(": 1 face\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("status 1: template extracted"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("blocks 9 of"), std::string::npos) << run.output;

    std::ifstream file(out, std::ios::binary);
    // If the file did not open, this gives an empty vector, not an error.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    HYFaceTemplate hTemplate = nullptr;
    // A failed load ends the test here, so only a successfully loaded template reaches the free.
    ASSERT_EQ(YFaceTemplateCreateFromMemory(bytes.data(), bytes.size(), 0, nullptr, &hTemplate), 0);
    YObjectFree(hTemplate);
}

} // namespace
