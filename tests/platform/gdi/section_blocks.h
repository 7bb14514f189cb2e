// Test helpers: header blocks for CreateDIBSection built field by field, and sections
// made from them.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ytest {

using GdiBlock = std::vector<gdi::BYTE>;

inline void putLe(GdiBlock& block, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) block[at + i] = static_cast<gdi::BYTE>(value >> (8 * i));
}

// A header of headerSize bytes, then extra (masks, colour table), then zeroed room for
// a default colour table.
inline GdiBlock sectionHeader(uint32_t headerSize, int32_t width, int32_t height, uint32_t bits,
                              uint32_t compression = 0, uint32_t coloursUsed = 0, const GdiBlock& extra = {})
{
    GdiBlock block(headerSize, 0);
    putLe(block, 0, headerSize, 4);
    putLe(block, 4, static_cast<uint32_t>(width), 4);
    putLe(block, 8, static_cast<uint32_t>(height), 4);
    putLe(block, 12, 1, 2);
    putLe(block, 14, bits, 2);
    putLe(block, 16, compression, 4);
    putLe(block, 32, coloursUsed, 4);
    block.insert(block.end(), extra.begin(), extra.end());
    block.resize(block.size() + 1024, 0);
    return block;
}

inline HBITMAP createSection(const GdiBlock& block, void** bits = nullptr)
{
    return gdi::CreateDIBSection(nullptr, reinterpret_cast<const gdi::BITMAPINFO*>(block.data()),
                                 gdi::DIB_RGB_COLORS, bits, nullptr, 0);
}

} // namespace ytest
