/*
 * Loads a whole sample file into memory and unpacks it into windows. readVecFile only fetches the
 * bytes; parseVecSamples does the checking, header first, so that the pixel loop can index without
 * bounds checks. Any failure throws, and no partial list is returned.
 */
#include "tools/face_cascades/training/VecFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace facecascades {

namespace {

constexpr size_t headerBytes = 12;

// Built byte by byte, so the host's byte order does not matter. The caller makes sure that four
// bytes are there.
int32_t int32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
}

int16_t int16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

} // namespace

std::vector<Window> parseVecSamples(const std::vector<uint8_t>& bytes, const std::string& name)
{
    auto fail = [&](const std::string& why) { throw std::runtime_error(name + ": " + why); };
    if (bytes.size() < headerBytes) fail("shorter than a .vec header");
    const int32_t count = int32At(bytes, 0);
    const int32_t size = int32At(bytes, 4);
    if (count < 0) fail("a negative sample count");
    if (size != windowSize * windowSize) fail("samples of " + std::to_string(size) + " pixels, not 24 x 24");
    const size_t sampleBytes = 1 + 2 * static_cast<size_t>(size);
    // Dividing the bytes present, rather than multiplying the count, cannot overflow. Bytes after
    // the last sample are ignored, and a count of 0 gives an empty list.
    if ((bytes.size() - headerBytes) / sampleBytes < static_cast<size_t>(count))
        fail("holds fewer samples than its header's " + std::to_string(count));
    std::vector<Window> samples(static_cast<size_t>(count));
    for (size_t s = 0; s < samples.size(); ++s) {
        // The + 1 skips the sample's unused byte. A sample takes 1 + 2 x 576 = 1153 bytes, so the
        // pixels of sample 1 start at 12 + 1153 + 1 = 1166.
        const size_t base = headerBytes + s * sampleBytes + 1;
        for (size_t p = 0; p < samples[s].size(); ++p) {
            const int16_t value = int16At(bytes, base + 2 * p);
            if (value < 0 || value > 255) fail("sample " + std::to_string(s) + " has a pixel outside 0 to 255");
            samples[s][p] = static_cast<uint8_t>(value);
        }
    }
    return samples;
}

std::vector<Window> readVecFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("cannot read " + path);
    return parseVecSamples(bytes, path);
}

} // namespace facecascades
