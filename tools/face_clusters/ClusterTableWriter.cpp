/*
 * Formats the tables as one string in memory and only then touches the disk. The text goes to a
 * temporary file that takes the final name once it is completely written, so a failed write leaves
 * an earlier table file as it was.
 */
#include "tools/face_clusters/ClusterTableWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace faces {

namespace {

std::string hexadecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The norm comes first, so a line holds one number more than the vector: 129 for 128 magnitudes.
std::string vectorLine(const std::vector<double>& magnitudes)
{
    double squares = 0;
    for (double m : magnitudes) squares += m * m;
    std::string line = "        {" + hexadecimal(std::sqrt(squares));
    for (double m : magnitudes) line += ", " + hexadecimal(m);
    return line + "},\n";
}

} // namespace

void writeClusterTables(const std::string& folder, const std::vector<std::string>& header,
                        const std::vector<std::vector<std::vector<double>>>& tables)
{
    std::string text;
    // Each header entry must be a single line, as only its start gets the comment sign.
    for (const std::string& line : header) text += "// " + line + "\n";
    text += "#include \"data/face_clusters/FaceClusterTables.h\"\n\n";
    text += "const YDouble FaceClusterTables[faceClusterTableCount][faceClusterPointCount][faceClusterVectorLength] = {\n";
    for (const auto& table : tables) {
        text += "    {\n";
        for (const auto& vector : table) text += vectorLine(vector);
        text += "    },\n";
    }
    text += "};\n";

    const std::string path = folder + "/FaceClusterTables.cpp";
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot open " + temporary + ": " + std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and the result of closing counts too, because
    // buffered data may fail only then.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + temporary);
    }
    // Reached only after a complete write and close.
    std::filesystem::rename(temporary, path);
}

} // namespace faces
