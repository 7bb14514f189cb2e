// The table writer: hexadecimal literals that read back to the same doubles, each vector
// led by its norm, written whole or not at all.
#include "tools/face_clusters/ClusterTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The doubles of every "{...}" line, in order.
std::vector<std::vector<double>> vectorLines(const std::string& text)
{
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that begin with exactly eight spaces and a brace hold vectors. The 9 below
        // steps over those nine characters.
        const size_t open = line.find("        {");
        if (open != 0) continue;
        std::vector<double> values;
        const char* p = line.c_str() + 9;
        while (*p != '}') {
            char* end = nullptr;
            // strtod reads hexadecimal floating literals without loss and leaves end at the comma
            // or closing brace that follows.
            values.push_back(std::strtod(p, &end));
            p = end;
            if (*p == ',') p += 2;
        }
        lines.push_back(values);
    }
    return lines;
}

TEST(ClusterTableWriter, WritesExactHexadecimalVectorsWithTheirNorms)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "cluster_writer";
    std::filesystem::create_directories(folder);
    // 0.1 and 1/3 have no finite binary form, so a literal short of digits would not read back
    // equal. The square of 1e-300 underflows to zero, which makes that vector's norm 17.25.
    const std::vector<std::vector<std::vector<double>>> tables = {
        {{3.0, 4.0}, {0.1, 1.0 / 3.0}},
        {{1e-300, 17.25}, {6.130, 6.772}},
    };
    faces::writeClusterTables(folder.string(), {"first line", "second line"}, tables);
    const std::string text = readFile(folder / "FaceClusterTables.cpp");
    // Searching backwards from position 0 can match only at the very start of the text.
    EXPECT_EQ(text.rfind("// first line\n// second line\n#include \"data/face_clusters/FaceClusterTables.h\"", 0), 0u);
    EXPECT_NE(text.find("0x1.4p+2, 0x1.8p+1, 0x1p+2"), std::string::npos) << text; // 5, 3, 4
    const auto lines = vectorLines(text);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double>& written = tables[i / 2][i % 2];
        ASSERT_EQ(lines[i].size(), written.size() + 1);
        EXPECT_EQ(lines[i][0], std::sqrt(written[0] * written[0] + written[1] * written[1]));
        EXPECT_EQ(lines[i][1], written[0]);
        EXPECT_EQ(lines[i][2], written[1]);
    }
    // A finished write must leave no temporary file beside the table.
    EXPECT_FALSE(std::filesystem::exists(folder / "FaceClusterTables.cpp.tmp"));
}

TEST(ClusterTableWriter, MissingFolderFailsWithoutWriting)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "no_such_folder_for_tables";
    // A folder left by an earlier run would let the write succeed, so it is removed first.
    std::filesystem::remove_all(folder);
    EXPECT_THROW(faces::writeClusterTables(folder.string(), {}, {{{1.0}}}), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
