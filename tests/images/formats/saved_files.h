// Test helpers for what the image formats save: scratch files under the test build's
// temporary folder, their bytes, and the buffers of memory saves.
#pragma once

#include "core/YMemory.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ytest {

// A path in a folder of its own under the test build's temporary folder.
inline std::filesystem::path scratchPath(const std::string& folder, const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / folder;
    std::filesystem::create_directories(dir);
    return dir / name;
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a buffer that a memory save handed out; the buffer is freed.
inline std::vector<uint8_t> takeBuffer(void* buffer, YSizeType size)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> copy(bytes, bytes + size);
    YMemFree(buffer);
    return copy;
}

} // namespace ytest
