// TIFF test fixtures: files made by Debian's libtiff-tools (raw2tiff, tiffcp, tiffset,
// tiffmedian; scripts/install-deps.sh installs them) from raw sample buffers that the
// test writes and later expects back, and malformed files built byte by byte.
#pragma once

#include "images/formats/saved_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ytest::tiff {

#define SKIP_WITHOUT_TIFF_TOOLS()                                                                          \
    do {                                                                                                  \
        if (!::ytest::tiff::toolsAvailable()) GTEST_SKIP() << "libtiff-tools is not installed";           \
    } while (0)

inline bool toolsAvailable()
{
    static const bool available = std::system("command -v raw2tiff >/dev/null 2>&1 && command -v tiffcp "
                                              ">/dev/null 2>&1") == 0;
    return available;
}

// A scratch file of the running test, in a folder of its own: tests run in parallel.
inline std::filesystem::path scratchFile(const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = "tiff-fixtures/";
    folder += test->test_suite_name();
    folder += ".";
    folder += test->name();
    return scratchPath(folder, name);
}

// Runs a libtiff tool quietly; fails the test when it fails.
inline void runTool(const std::string& command)
{
    std::string quiet = command;
    quiet += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

inline std::string quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
}

// The words joined by blanks; built with += since g++ 12 warns falsely (-Wrestrict) on
// long chains of + at -O3.
template <typename... Words>
std::string words(const Words&... parts)
{
    std::string text;
    ((text += parts, text += ' '), ...);
    return text;
}

// Raw samples in machine byte order, pixel-interleaved rows without padding.
struct Raw {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bands = 1;
    uint32_t bytesPerSample = 1;
    std::vector<uint8_t> bytes;

    size_t rowBytes() const { return size_t{width} * bands * bytesPerSample; }
};

// A repeatable byte pattern of the size the description asks for.
inline Raw patternRaw(uint32_t width, uint32_t height, uint32_t bands, uint32_t bytesPerSample, unsigned seed = 1)
{
    Raw raw{width, height, bands, bytesPerSample, {}};
    raw.bytes.resize(raw.rowBytes() * height);
    unsigned state = seed * 2654435761u + 11;
    for (uint8_t& b : raw.bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return raw;
}

// Floating-point samples: small finite values of the type.
template <typename Float>
Raw floatRaw(uint32_t width, uint32_t height, uint32_t bands)
{
    Raw raw{width, height, bands, sizeof(Float), {}};
    raw.bytes.resize(raw.rowBytes() * height);
    for (size_t i = 0; i < size_t{width} * height * bands; ++i) {
        const Float value = static_cast<Float>((static_cast<double>(i % 97) - 40.25) * 1.5);
        std::memcpy(raw.bytes.data() + i * sizeof(Float), &value, sizeof(Float));
    }
    return raw;
}

// raw2tiff of the buffer: dataType byte, short, long, sbyte, sshort, slong, float or
// double; photometric miniswhite, minisblack, rgb or cmyk. Returns the file.
inline std::filesystem::path rawToTiff(const Raw& raw, const std::string& dataType, const std::string& photometric,
                                       const std::string& extra = "", const std::string& name = "base.tif")
{
    const std::filesystem::path rawFile = scratchFile(name + ".raw"), tiffFile = scratchFile(name);
    std::ofstream(rawFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.bytes.data()), static_cast<std::streamsize>(raw.bytes.size()));
    std::filesystem::remove(tiffFile);
    runTool(words("raw2tiff -w", std::to_string(raw.width), "-l", std::to_string(raw.height), "-b",
                  std::to_string(raw.bands), "-d", dataType, "-p", photometric, "-c none", extra, quoted(rawFile),
                  quoted(tiffFile)));
    return tiffFile;
}

// tiffcp with the options into a new file.
inline std::filesystem::path copyTiff(const std::string& options, const std::filesystem::path& source,
                                      const std::string& name)
{
    const std::filesystem::path target = scratchFile(name);
    std::filesystem::remove(target);
    runTool(words("tiffcp", options, quoted(source), quoted(target)));
    return target;
}

// A TIFF file built entry by entry (little-endian unless bigEndian), for files the tools
// do not write: malformed ones, cycles, hand-made compressed data.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value; // as stored (count × size bytes); placed after the directory when over 4 bytes
};

inline Entry entryOf(uint16_t tag, uint16_t type, const std::vector<uint32_t>& values)
{
    Entry e{tag, type, static_cast<uint32_t>(values.size()), {}};
    const int size = type == 3 ? 2 : type == 4 || type == 5 ? 4 : 1;
    for (uint32_t v : values) {
        for (int b = 0; b < size; ++b) e.value.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    if (type == 5) e.count /= 2;
    return e;
}
inline Entry shortEntry(uint16_t tag, std::vector<uint32_t> values) { return entryOf(tag, 3, values); }
inline Entry longEntry(uint16_t tag, std::vector<uint32_t> values) { return entryOf(tag, 4, values); }
inline Entry rationalEntry(uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    return entryOf(tag, 5, {numerator, denominator});
}
inline Entry asciiEntry(uint16_t tag, const std::string& text, bool terminate = true)
{
    Entry e{tag, 2, 0, std::vector<uint8_t>(text.begin(), text.end())};
    if (terminate) e.value.push_back(0);
    e.count = static_cast<uint32_t>(e.value.size());
    return e;
}

// The tag numbers that take the offsets of a page's units: filled in by the builder.
inline constexpr uint16_t stripOffsetsTag = 273, tileOffsetsTag = 324;

struct Page {
    std::vector<Entry> entries; // in the order written; an offsets entry gets its units' positions
    std::vector<std::vector<uint8_t>> units;
    int nextPage = -2; // -2: the following page (0 after the last); -1: 0; else that page's directory
};

inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int b = 0; b < 4; ++b) out[at + b] = uint8_t(v >> (8 * b));
}

inline std::vector<uint8_t> buildTiff(std::vector<Page> pages)
{
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::vector<uint32_t> directoryAt(pages.size());
    std::vector<size_t> nextField(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        Page& page = pages[p];
        std::vector<uint32_t> unitOffsets;
        for (const auto& unit : page.units) {
            unitOffsets.push_back(static_cast<uint32_t>(out.size()));
            out.insert(out.end(), unit.begin(), unit.end());
        }
        for (Entry& e : page.entries) {
            if (e.tag == stripOffsetsTag || e.tag == tileOffsetsTag) {
                if (e.count == 0) e = longEntry(e.tag, unitOffsets);
            }
        }
        if (out.size() % 2) out.push_back(0);
        directoryAt[p] = static_cast<uint32_t>(out.size());
        put16(out, static_cast<uint32_t>(page.entries.size()));
        std::vector<std::pair<size_t, const Entry*>> overflow;
        for (const Entry& e : page.entries) {
            put16(out, e.tag);
            put16(out, e.type);
            put32(out, e.count);
            if (e.value.size() <= 4) {
                std::vector<uint8_t> field = e.value;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else {
                overflow.push_back({out.size(), &e});
                put32(out, 0);
            }
        }
        nextField[p] = out.size();
        put32(out, 0);
        for (const auto& [field, e] : overflow) {
            set32(out, field, static_cast<uint32_t>(out.size()));
            out.insert(out.end(), e->value.begin(), e->value.end());
        }
    }
    if (!pages.empty()) set32(out, 4, directoryAt[0]);
    for (size_t p = 0; p < pages.size(); ++p) {
        const int next = pages[p].nextPage;
        uint32_t value = 0;
        if (next == -2 && p + 1 < pages.size()) value = directoryAt[p + 1];
        if (next >= 0) value = directoryAt[static_cast<size_t>(next)];
        set32(out, nextField[p], value);
    }
    return out;
}

// The entries of an uncompressed 8-bit grayscale page in one strip of the given bytes.
inline Page grayPage(uint32_t width, uint32_t height, std::vector<uint8_t> pixels)
{
    Page page;
    page.entries = {longEntry(256, {width}),        longEntry(257, {height}),
                    shortEntry(258, {8}),           shortEntry(262, {1}),
                    longEntry(stripOffsetsTag, {}), longEntry(279, {static_cast<uint32_t>(pixels.size())})};
    page.units = {std::move(pixels)};
    return page;
}

} // namespace ytest::tiff
