// Reads every page of the input as a TIFF file from memory, with an info record that
// keeps every other tag. Each page either fails, leaving the handle variable alone, or
// gives an image of the directory's size; the file ends within as many pages as the
// input could hold directories.
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImage.h"
#include "images/formats/tiff/YTiff.h"

#include <cstdint>
#include <set>

namespace {

using yfuzz::require;

// Pages (or tiles) of more pixels than this are left alone: the image is made before its
// data is read, so a short input may ask for gigabytes, which is the allocator's
// business and not the reader's.
constexpr uint64_t maxPixels = uint64_t{1} << 22;

struct Bytes {
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    uint32_t at(uint64_t offset, int count) const
    {
        if (offset + count > size) return 0;
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const uint32_t byte = data[offset + i];
            value |= bigEndian ? byte << (8 * (count - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
};

// The largest width × height and tile width × length any directory declares.
bool declaresTooManyPixels(const uint8_t* data, size_t size)
{
    if (size < 8) return false;
    const Bytes bytes{data, size, data[0] == 'M'};
    std::set<uint32_t> seen;
    for (uint32_t directory = bytes.at(4, 4); directory != 0 && seen.insert(directory).second;) {
        const uint32_t count = bytes.at(directory, 2);
        uint64_t values[4] = {1, 1, 1, 1}; // width, height, tile width, tile length
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = uint64_t{directory} + 2 + 12 * uint64_t{i};
            const uint32_t tag = bytes.at(entry, 2), type = bytes.at(entry + 2, 2);
            const uint32_t value = type == 3 ? bytes.at(entry + 8, 2) : bytes.at(entry + 8, type == 1 ? 1 : 4);
            if (tag == 256) values[0] = value;
            if (tag == 257) values[1] = value;
            if (tag == 322) values[2] = value;
            if (tag == 323) values[3] = value;
        }
        if (values[0] * values[1] > maxPixels || values[2] * values[3] > maxPixels) return true;
        directory = bytes.at(uint64_t{directory} + 2 + 12 * uint64_t{count}, 4);
    }
    return false;
}

void freeInfo(YTiffInfo& info)
{
    YAChar* strings[] = {info.documentName, info.imageDescription, info.make,     info.model,
                         info.pageName,     info.software,         info.dateTime, info.artist,
                         info.hostComputer, info.rightsNotice};
    for (YAChar* s : strings) YMemFree(s);
    YMemFree(info.samples);
    YMemFree(info.strips);
    YMemFree(info.colorMap.values);
    YMemFree(info.minSampleValue.values);
    YMemFree(info.maxSampleValue.values);
    for (int i = 0; i < info.otherTagCount; ++i) YMemFree(info.otherTags[i].value.values);
    YMemFree(info.otherTags);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || declaresTooManyPixels(data, size)) return 0;
    const uint8_t none = 0; // an empty input still comes as a buffer
    HYImageFormat tiff = nullptr;
    require(YImageFormatGetTiff(&tiff) == 0);
    HYImageFile file = nullptr;
    if (YImageFormatOpenFileFromMemory(tiff, size == 0 ? &none : data, bufferSize, &file) < 0) {
        require(file == nullptr);
        YErrorClear();
        return 0;
    }
    // Every directory takes at least 6 bytes: more pages than that would be a loop.
    for (size_t page = 0;; ++page) {
        require(page <= size / 6 + 1);
        HYImage const sentinel = reinterpret_cast<HYImage>(0x51);
        HYImage image = sentinel;
        YTiffInfo info{};
        const YResult result =
            YTiffImageFileReadNextImage(file, ytlfOtherPhotometric | ytlfKeepOtherTags, &info, &image);
        if (result < 0) {
            require(image == sentinel && info.samples == nullptr && info.otherTags == nullptr);
            require(result == Y_ERROR_END_OF_STREAM || result == Y_ERROR_FORMAT || result == Y_ERROR_NOT_SUPPORTED ||
                    result == Y_ERROR_ARGUMENT || result == Y_ERROR_ARGUMENT_OUT_OF_RANGE ||
                    result == Y_ERROR_OUT_OF_MEMORY);
            // A page whose directory was read but whose data fails leaves the next
            // directory readable; a failure in the directory itself ends the file.
            continue;
        }
        if (image == nullptr) break;
        YUInt32 width = 0, height = 0;
        require(YImageGetWidth(image, &width) == 0 && YImageGetHeight(image, &height) == 0);
        require(width == info.width && height == info.height && info.samples != nullptr);
        freeInfo(info);
        YObjectFree(image);
    }
    YObjectFree(file);
    YErrorClear();
    return 0;
}
