// The TIFF reader inside the image library: the file state between open and close, a
// page's directory as parsed, the checks that turn it into an image description, and
// the decoding of its strips and tiles.
#pragma once

#include "core/YBinaryReader.h"
#include "images/YImageInternal.h"
#include "images/formats/tiff/YTiff.h"

#include <cstdint>
#include <set>
#include <vector>

namespace y::images::tiff {

inline constexpr YInt64 noDirectory = -1;

// What an image file of the TIFF format keeps between its pages. The reader reads the
// image file's stream, which it does not own.
struct FileState {
    YInt32 byteOrder = 0; // 0 little-endian, 1 big-endian
    HYBinaryReader reader = nullptr;
    YInt64 start = 0;
    YInt64 nextDirectory = noDirectory;
    // Directory positions already read: a next offset naming one of them ends the file.
    std::set<YInt64> visited;
};

// Reads the file header at the stream's position: -15 inside it, -13 for a byte-order
// mark other than "II" or "MM" or a magic other than 42.
YResult openFile(HYStream hStream, FileState** ppState);
void closeFile(FileState* pState);

// The next page; NULL with result 0 after the last. pInfo may be NULL.
YResult readNextPage(FileState& state, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage);

// A tag value as read, in machine byte order (ASCII with a terminating zero, its count
// the number of strings); hasValues is false for a field type outside 1 to 12.
struct TagValue {
    YInt32 type = 7;
    YInt32 count = 0;
    bool hasValues = false;
    std::vector<uint8_t> bytes;
};

struct OtherTag {
    YUInt16 tag = 0;
    TagValue value;
};

struct Rational {
    YUInt32 numerator = 0;
    YUInt32 denominator = 0;
};

enum class Layout { strips = 1, tiles = 2 };

// A page's directory after parsing; absent tags hold their defaults.
struct Directory {
    YInt32 subfileType = 0;
    bool hasNewSubfileType = false;
    YUInt32 width = 0;
    YUInt32 height = 0;
    std::vector<YTiffSample> samples{{0, 1, -1}}; // one sample of 0 bits: BitsPerSample is required
    YInt32 extraSampleCount = 0;
    YInt32 compression = 1;
    YInt32 photometric = -1; // absent
    YInt32 threshholding = 1;
    YInt32 cellWidth = 0;
    YInt32 cellLength = 0;
    YInt32 fillOrder = 1;
    TagValue documentName, imageDescription, make, model;
    Layout layout = Layout::strips;
    bool hasStripOffsets = false;
    bool hasTileOffsets = false;
    bool hasByteCounts = false;
    std::vector<YUInt32> offsets;
    std::vector<YUInt32> byteCounts; // zeros while absent
    YInt32 orientation = 1;
    YUInt32 rowsPerStrip = 0xFFFFFFFF;
    Rational xResolution, yResolution;
    YInt32 planarConfiguration = 1;
    TagValue pageName;
    Rational xPosition, yPosition;
    YInt32 resolutionUnit = 2;
    YInt32 pageNumber = -1;
    YInt32 pageCount = 0;
    TagValue software, dateTime, artist, hostComputer;
    YInt32 predictor = 1;
    TagValue colorMap;
    YUInt32 tileWidth = 0;
    YUInt32 tileLength = 0;
    YUInt32 tilesAcross = 0;
    YUInt32 tilesDown = 0;
    TagValue minSampleValue, maxSampleValue;
    TagValue rightsNotice;
    std::vector<OtherTag> otherTags;
};

// Where a directory is read from and what the caller asked for.
struct DirectoryReading {
    HYBinaryReader reader = nullptr;
    YInt64 start = 0;
    bool bigEndian = false;
    bool wantInfo = false;    // read the tags kept only for the info record
    bool keepOthers = false;  // keep unknown and repeated tags
};

// Parses the directory at the reader's position and returns the offset that follows its
// entries (0: no further page) in *pNextOffset. Checks each tag's form as it comes.
YResult readDirectory(const DirectoryReading& reading, Directory* pDirectory, YUInt32* pNextOffset);

// The structure checks (-13): required tags, strip or tile counts; settles the layout,
// rows per strip and the tile grid.
YResult checkStructure(Directory& directory);

// The image a directory describes: its pixel format, value blocks, palette and
// resolutions, after the image checks (-6 for what is not supported, -13 for samples
// that do not fit the photometric interpretation or a bad colour map).
struct PageImage {
    YPixelFormat format = 0;
    std::vector<uint8_t> minValue, maxValue; // empty: the format's default
    std::vector<uint8_t> palette;
    YUInt32 paletteLength = 0;
    YSingle horzResolution = 0;
    YSingle vertResolution = 0;
};
YResult describeImage(const Directory& directory, YInt32 flags, PageImage* pImage);

// Decodes every strip or tile of the page into the image.
YResult decodeUnits(HYBinaryReader reader, YInt64 start, bool bigEndian, const Directory& directory,
                    const YImage& image);

// The decompressors. Both stop without error at malformed or short data; the output
// bytes they do not reach keep their values (the caller hands them zero-filled).
void decodeLzw(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize);
void decodePackBits(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize);

// Fills *pInfo from the directory (its arrays copied into blocks the caller frees with
// YMemFree); on failure nothing stays allocated and *pInfo is untouched.
YResult fillInfo(const Directory& directory, YTiffInfo* pInfo);

} // namespace y::images::tiff
