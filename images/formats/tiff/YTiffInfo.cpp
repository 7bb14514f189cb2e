// The info record of a page: the directory's values, its arrays copied into blocks that
// the caller owns and frees with YMemFree.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/formats/tiff/YTiffInternal.h"

#include <cstring>

namespace y::images::tiff {
namespace {

// Collects the blocks of one record so that a failure frees all of them.
class Blocks {
public:
    // Unless keep() has been called, leaving the scope frees each block collected so far, so the
    // error return in fillInfo needs no cleanup of its own.
    ~Blocks()
    {
        if (!kept_) {
            for (void* block : blocks_) YMemFree(block);
        }
    }

    // A copy of size bytes (NULL for none); false when out of memory.
    template <typename T>
    bool copy(const void* data, size_t size, T** ppCopy)
    {
        *ppCopy = nullptr;
        // An empty value counts as success: the pointer stays null and failed_ is not set, so an
        // absent tag is not mistaken for running out of memory.
        if (size == 0) return true;
        void* block = nullptr;
        if (YMemAlloc(size, &block) < 0) {
            // Nothing clears this flag again. Callers can therefore ignore the result of each copy
            // and ask failed() once after the last one.
            failed_ = true;
            return false;
        }
        blocks_.push_back(block);
        std::memcpy(block, data, size);
        *ppCopy = static_cast<T*>(block);
        return true;
    }

    // The count is the tag's number of strings, not its bytes. It is set to 0 whenever no block
    // was made, so a null text never comes with a nonzero count.
    void text(const TagValue& value, YAChar** ppText, YInt32* pCount)
    {
        copy(value.bytes.data(), value.bytes.size(), ppText);
        *pCount = *ppText != nullptr ? value.count : 0;
    }

    YTiffTagValue tagValue(const TagValue& value)
    {
        // Type and count are reported even when the values could not be read: a tag of field type
        // 13 with count 5 gives {13, 5, null}.
        YTiffTagValue result{value.type, value.count, nullptr};
        if (value.hasValues) copy(value.bytes.data(), value.bytes.size(), &result.values);
        return result;
    }

    bool failed() const { return failed_; }
    // Gives up ownership of all blocks, so call it only when nothing further can fail.
    void keep() { kept_ = true; }

private:
    std::vector<void*> blocks_;
    bool failed_ = false;
    bool kept_ = false;
};

} // namespace

YResult fillInfo(const Directory& d, YTiffInfo* pInfo)
{
    Blocks blocks;
    // The record is built in a local and assigned to *pInfo only after every copy has succeeded,
    // which is what leaves the caller's record untouched on failure.
    YTiffInfo info{};
    info.subfileType = d.subfileType;
    info.width = d.width;
    info.height = d.height;
    info.samplesPerPixel = static_cast<YInt32>(d.samples.size());
    info.extraSampleCount = d.extraSampleCount;
    blocks.copy(d.samples.data(), d.samples.size() * sizeof(YTiffSample), &info.samples);
    info.compression = d.compression;
    info.photometric = d.photometric;
    info.threshholding = d.threshholding;
    info.cellWidth = d.cellWidth;
    info.cellLength = d.cellLength;
    info.fillOrder = d.fillOrder;
    blocks.text(d.documentName, &info.documentName, &info.documentNameCount);
    blocks.text(d.imageDescription, &info.imageDescription, &info.imageDescriptionCount);
    blocks.text(d.make, &info.make, &info.makeCount);
    blocks.text(d.model, &info.model, &info.modelCount);
    info.layout = static_cast<YInt32>(d.layout);
    info.stripCount = static_cast<YInt32>(d.offsets.size());
    std::vector<YTiffStrip> strips(d.offsets.size());
    // The index runs over the offsets, so byteCounts must be as long as offsets, even when the
    // page had no byte counts and they are zeros.
    for (size_t i = 0; i < strips.size(); ++i) strips[i] = {d.offsets[i], d.byteCounts[i]};
    blocks.copy(strips.data(), strips.size() * sizeof(YTiffStrip), &info.strips);
    info.orientation = d.orientation;
    info.rowsPerStrip = d.rowsPerStrip;
    info.xResolutionNumerator = d.xResolution.numerator;
    info.xResolutionDenominator = d.xResolution.denominator;
    info.yResolutionNumerator = d.yResolution.numerator;
    info.yResolutionDenominator = d.yResolution.denominator;
    info.planarConfiguration = d.planarConfiguration;
    blocks.text(d.pageName, &info.pageName, &info.pageNameCount);
    info.xPositionNumerator = d.xPosition.numerator;
    info.xPositionDenominator = d.xPosition.denominator;
    info.yPositionNumerator = d.yPosition.numerator;
    info.yPositionDenominator = d.yPosition.denominator;
    info.resolutionUnit = d.resolutionUnit;
    info.pageNumber = d.pageNumber;
    info.pageCount = d.pageCount;
    blocks.text(d.software, &info.software, &info.softwareCount);
    // No count goes with the date, unlike the texts: a null pointer alone says that it is absent.
    blocks.copy(d.dateTime.bytes.data(), d.dateTime.bytes.size(), &info.dateTime);
    blocks.text(d.artist, &info.artist, &info.artistCount);
    blocks.text(d.hostComputer, &info.hostComputer, &info.hostComputerCount);
    info.predictor = d.predictor;
    info.colorMap = blocks.tagValue(d.colorMap);
    info.tileWidth = d.tileWidth;
    info.tileLength = d.tileLength;
    info.tilesAcross = d.tilesAcross;
    info.tilesDown = d.tilesDown;
    info.minSampleValue = blocks.tagValue(d.minSampleValue);
    info.maxSampleValue = blocks.tagValue(d.maxSampleValue);
    blocks.text(d.rightsNotice, &info.rightsNotice, &info.rightsNoticeCount);
    std::vector<YTiffTag> others;
    // Each tag's values become a block of their own. The array copied below carries the pointers
    // to them, so the caller has to free the values before the array that names them.
    for (const OtherTag& other : d.otherTags) others.push_back({other.tag, 0, blocks.tagValue(other.value)});
    info.otherTagCount = static_cast<YInt32>(others.size());
    blocks.copy(others.data(), others.size() * sizeof(YTiffTag), &info.otherTags);
    // The single check for all copies above. It must stay after the last copy and before keep(),
    // or a record with missing arrays would be returned as complete.
    if (blocks.failed()) return raise(Y_ERROR_OUT_OF_MEMORY);
    blocks.keep();
    *pInfo = info;
    return Y_OK;
}

} // namespace y::images::tiff
