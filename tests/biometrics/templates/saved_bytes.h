// Saved face records and templates built byte by byte for the tests, independently
// of the library's writers.
#pragma once

#include "core/YObject.h"
#include "core/YTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ytest {

using Bytes = std::vector<YByte>;

// Owns an object of the templates library (a record, a template, a container).
struct ObjectDeleter {
    void operator()(YObject* hObject) const { YObjectFree(hObject); }
};
using Object = std::unique_ptr<YObject, ObjectDeleter>;

inline void putU16(Bytes& bytes, size_t offset, uint32_t value)
{
    bytes[offset] = static_cast<YByte>(value);
    bytes[offset + 1] = static_cast<YByte>(value >> 8);
}

inline void putU32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<YByte>(value >> (8 * i));
}

// Byte j of block i of the records built here.
inline YByte blockByte(int block, uint32_t j) { return static_cast<YByte>(block * 31 + j * 7 + 1); }

struct FaceRecordLayout {
    YByte version = 0x32;
    int headerSize = -1; // -1: the version's fixed header
    YByte quality = 255;
    YByte blockCount = 0;
    YByte kind = 1;
    uint32_t blockSize = 0;
    uint16_t featuresVersion = 0;
    int blocksPresent = -1; // -1: all blockCount blocks follow the header
};

inline size_t fixedHeaderOf(YByte version)
{
    int minor = version & 0x0F;
    return minor == 0 ? 15 : minor == 1 ? 16 : 18;
}

// A saved face record with its fields where its minor version keeps them.
inline Bytes faceRecord(const FaceRecordLayout& layout)
{
    size_t headerSize = layout.headerSize >= 0 ? static_cast<size_t>(layout.headerSize) : fixedHeaderOf(layout.version);
    size_t blocks = layout.blocksPresent >= 0 ? static_cast<size_t>(layout.blocksPresent) : layout.blockCount;
    Bytes bytes(std::max<size_t>(headerSize, fixedHeaderOf(layout.version)) + blocks * layout.blockSize, 0xEE);
    bytes[0] = 'Y';
    bytes[1] = 'A';
    bytes[2] = 'R';
    bytes[3] = layout.version;
    putU32(bytes, 4, static_cast<uint32_t>(headerSize + size_t{layout.blockCount} * layout.blockSize));
    bytes[8] = static_cast<YByte>(headerSize);
    if ((layout.version & 0x0F) == 0) {
        putU32(bytes, 9, layout.blockSize);
        bytes[13] = layout.blockCount;
        bytes[14] = layout.kind;
    } else {
        bytes[9] = layout.quality;
        bytes[10] = layout.blockCount;
        bytes[11] = layout.kind;
        putU32(bytes, 12, layout.blockSize);
        if ((layout.version & 0x0F) >= 2) putU16(bytes, 16, layout.featuresVersion);
    }
    for (size_t i = 0; i < blocks; ++i)
        for (uint32_t j = 0; j < layout.blockSize; ++j)
            bytes[headerSize + i * layout.blockSize + j] = blockByte(static_cast<int>(i), j);
    bytes.resize(headerSize + blocks * layout.blockSize);
    return bytes;
}

// A saved template with this magic ("YAT", "YIT") of these saved records, with the
// header as writers write it.
inline Bytes savedTemplate(const char* magic, const std::vector<Bytes>& records, YByte headerSize = 10)
{
    Bytes bytes(headerSize, 0);
    for (const Bytes& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    std::memcpy(bytes.data(), magic, 3);
    bytes[3] = 0x10;
    putU32(bytes, 4, static_cast<uint32_t>(bytes.size()));
    bytes[8] = headerSize;
    bytes[9] = static_cast<YByte>(records.size());
    return bytes;
}

inline Bytes faceTemplate(std::initializer_list<Bytes> records, YByte headerSize = 10)
{
    return savedTemplate("YAT", records, headerSize);
}

// The size argument of the calls that take saved bytes with an int32 size.
inline YInt32 savedSize(const Bytes& bytes) { return static_cast<YInt32>(bytes.size()); }

// One malformed input of a table and the error it is refused with (code 0: accepted).
struct RefusalCase {
    const char* name;
    Bytes bytes;
    YResult code;
    const wchar_t* message;
};

// A heap block of exactly the bytes' size holding them, so that a read past the end
// is caught by the sanitizer.
inline std::unique_ptr<YByte[]> exactCopy(const Bytes& bytes)
{
    std::unique_ptr<YByte[]> copy(new YByte[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

// Saves an object through its size query and its save function.
template <typename Handle, typename GetSize, typename SaveToMemory>
Bytes savedBytes(Handle handle, uint32_t flags, GetSize getSize, SaveToMemory saveToMemory)
{
    YSizeType size = 0;
    EXPECT_EQ(getSize(handle, flags, &size), 0);
    Bytes bytes(size);
    YSizeType written = 0;
    EXPECT_EQ(saveToMemory(handle, bytes.data(), size, flags, &written), 0);
    EXPECT_EQ(written, size);
    return bytes;
}

} // namespace ytest
