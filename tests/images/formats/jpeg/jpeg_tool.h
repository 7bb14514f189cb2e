// The test oracle for lossless JPEG: the `jpeg` program of Debian's libjpeg-tools, a
// full codec of the JPEG standard (scripts/install-deps.sh installs it). Samples travel
// to and from it as binary PGM and PPM files in a scratch folder.
#pragma once

#include "images/formats/saved_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ytest::jpeg {

// Skips the calling test when the program is not installed.
#define SKIP_WITHOUT_JPEG_TOOL()                                                                                      \
    do {                                                                                                             \
        if (!::ytest::jpeg::jpegToolAvailable()) GTEST_SKIP() << "the jpeg program (libjpeg-tools) is not installed"; \
    } while (0)

inline bool jpegToolAvailable()
{
    static const bool available = std::system("command -v jpeg >/dev/null 2>&1") == 0;
    return available;
}

// A scratch file of the running test, in a folder of its own: tests run in parallel.
inline std::filesystem::path oracleFile(const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return scratchPath(std::string("jpeg-oracle/") + test->test_suite_name() + "." + test->name(), name);
}

// Runs `jpeg <arguments> <source> <target>` quietly; true when it succeeded.
inline bool runJpegTool(const std::string& arguments, const std::filesystem::path& source,
                        const std::filesystem::path& target)
{
    const std::string command =
        "jpeg " + arguments + " '" + source.string() + "' '" + target.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Samples of a PNM file: width × height × components values, row by row, interleaved.
struct Samples {
    int width = 0;
    int height = 0;
    int components = 1;
    int maxValue = 255;
    std::vector<uint16_t> values;
};

inline void writePnm(const std::filesystem::path& path, const Samples& s)
{
    std::ofstream out(path, std::ios::binary);
    out << (s.components == 1 ? "P5" : "P6") << "\n" << s.width << " " << s.height << "\n" << s.maxValue << "\n";
    for (uint16_t value : s.values) {
        if (s.maxValue > 255) out.put(static_cast<char>(value >> 8));
        out.put(static_cast<char>(value));
    }
}

inline Samples readPnm(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = fileBytes(path);
    Samples s;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream header(text);
    std::string magic;
    header >> magic >> s.width >> s.height >> s.maxValue;
    s.components = magic == "P6" ? 3 : 1;
    size_t at = static_cast<size_t>(header.tellg()) + 1; // one white-space byte after the maximum
    const size_t count = static_cast<size_t>(s.width) * s.height * s.components;
    for (size_t i = 0; i < count && at < bytes.size(); ++i) {
        uint16_t value = bytes[at++];
        if (s.maxValue > 255) value = static_cast<uint16_t>(value << 8 | bytes[at++]);
        s.values.push_back(value);
    }
    return s;
}

// Random samples below maxValue + 1.
inline Samples randomSamples(int width, int height, int components, int maxValue, unsigned seed)
{
    Samples s{width, height, components, maxValue, {}};
    unsigned state = seed * 2654435761u + 7;
    for (int i = 0; i < width * height * components; ++i) {
        state = state * 1103515245u + 12345u;
        s.values.push_back(static_cast<uint16_t>((state >> 8) % (static_cast<unsigned>(maxValue) + 1)));
    }
    return s;
}

} // namespace ytest::jpeg
