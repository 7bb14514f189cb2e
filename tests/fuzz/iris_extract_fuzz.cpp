// An eye image, its mask and the extractor's settings are outside input to the iris
// extractor. This target turns bytes into an image of up to 1024 x 1024 pixels, an
// optional mask of any size and the extractor's parameters, extracts through one of the
// three extract functions, then segments the image and unwraps a second image with the
// boundaries found. It checks that only the expected refusals occur, that an extracted
// record (status 1) holds the two code images of the Width x Height strip with a quality
// of at most 254, that no record comes with status 2 or a failure, that the extractor's
// boundary ranges read back unchanged, that a second extraction gives the same codes, and
// that an unwrapped mask holds only 0 and 255. The sides stay small enough that no
// allocation nears 256 MB (no reduced image exceeds 359 rows).
//
// Bytes: width - 1 and height - 1 (little-endian uint16 each, modulo 1024), flags (bit 0
// Deinterlace, bit 1 PreciseInnerBoundary, bit 2 UseSnakes, bit 3 a mask is given, bits
// 4-5 the extract function: Extract, ExtractEx, ExtractWithMask; bit 6 Width and Height
// are set, bit 7 the second image gets a zero mask), InnerBoundaryFrom, InnerBoundaryTo,
// OuterBoundaryFrom and OuterBoundaryTo (10 + byte each, set To first), Width - 64 and
// Height - 64 (uint16 each, modulo 961), the mask's (and second image's) width - 1 and
// height - 1 (one byte each), the eye position (byte modulo 4), Circle0, Circle1 and
// Circle2 (byte - 1 each), then the image's pixels row by row and the mask's (missing
// ones are 0).
#include "biometrics/extractors/finger_iris/YIrisExtractor.h"
#include "biometrics/templates/IrisRecordInternal.h"
#include "core/YParameters.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using yfuzz::require;

constexpr size_t headerSize = 22;
constexpr int sideLimit = 1024;

struct Owned {
    HYObject handle = nullptr;
    ~Owned() { YObjectFree(handle); }
};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = headerSize;
    // Fills count bytes from the input, zeros once it runs out.
    void fill(YByte* out, size_t count)
    {
        const size_t available = at < size ? std::min(count, size - at) : 0;
        std::memcpy(out, data + at, available);
        std::memset(out + available, 0, count - available);
        at += count;
    }
};

HYImage grayImage(YUInt32 width, YUInt32 height, Reader* pReader)
{
    HYImage hImage = nullptr;
    require(YImageCreate(ypfGrayscale, width, height, 0, 0, 0, &hImage) == 0);
    const YImage& image = *y::images::imageOf(hImage);
    for (YUInt32 y = 0; y < height; ++y) {
        YByte* row = y::images::rowOf(image, 0, y);
        if (pReader != nullptr)
            pReader->fill(row, width);
        else
            std::memset(row, 0, width);
    }
    return hImage;
}

YInt32 get(HYIrisExtractor hExtractor, YUInt32 id)
{
    YInt32 value = 0;
    require(YObjectGetParameterW(hExtractor, Y_PARAMETER_ID(id, 0, ypcValue), &value) == 0);
    return value;
}

// A refused value leaves the parameter as it was.
void setInt(HYIrisExtractor hExtractor, YUInt32 id, YInt32 value)
{
    const YResult result = YObjectSetParameterW(hExtractor, Y_PARAMETER_ID(id, 0, ypcValue), &value);
    require(result == 0 || result == -12);
}

void configure(HYIrisExtractor hExtractor, const uint8_t* data)
{
    const YInt32 flags = data[4];
    setInt(hExtractor, YIRISEX_PARAMETER_DEINTERLACE, flags & 1);
    setInt(hExtractor, YIRISEX_PARAMETER_PRECISE_INNER_BOUNDARY, (flags >> 1) & 1);
    setInt(hExtractor, YIRISEX_PARAMETER_USE_SNAKES, (flags >> 2) & 1);
    setInt(hExtractor, YIRISEX_PARAMETER_INNER_BOUNDARY_TO, 10 + data[6]);
    setInt(hExtractor, YIRISEX_PARAMETER_INNER_BOUNDARY_FROM, 10 + data[5]);
    setInt(hExtractor, YIRISEX_PARAMETER_OUTER_BOUNDARY_TO, 10 + data[8]);
    setInt(hExtractor, YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM, 10 + data[7]);
    if (flags & 64) {
        setInt(hExtractor, YIRISEX_PARAMETER_WIDTH, 64 + (data[9] | data[10] << 8) % 961);
        setInt(hExtractor, YIRISEX_PARAMETER_HEIGHT, 64 + (data[11] | data[12] << 8) % 961);
    }
    setInt(hExtractor, YIRISEX_PARAMETER_CIRCLE0, data[18] - 1);
    setInt(hExtractor, YIRISEX_PARAMETER_CIRCLE1, data[19] - 1);
    setInt(hExtractor, YIRISEX_PARAMETER_CIRCLE2, data[20] - 1);
}

// The record's quality and code images. (Records of large strips do not fit the saved
// form's 16-bit size and are refused by it.)
std::vector<YByte> contentOf(const YIrisRecord& record)
{
    std::vector<YByte> bytes{record.quality};
    const YIrisFeatureImage* images = y::templates::irisImages(&record);
    for (YInt32 i = 0; i < record.Features.Count; ++i)
        bytes.insert(bytes.end(), images[i].pixels, images[i].pixels + size_t(images[i].width) * images[i].height);
    return bytes;
}

struct Outcome {
    YResult result;
    YInt32 status;
    std::vector<YByte> content;
};

Outcome extract(HYIrisExtractor hExtractor, HYImage hImage, HYImage hMask, int road, YInt32 position)
{
    YIrisExtractionDetails details;
    YInt32 status = 0;
    HYIrisRecord hRecord = nullptr;
    YResult result = 0;
    if (road == 0)
        result = YIrisExtractorExtract(hExtractor, hImage, position, &details, &status, &hRecord);
    else if (road == 1)
        result = YIrisExtractorExtractEx(hExtractor, hImage, hMask, position, &details, &status, &hRecord);
    else
        result = YIrisExtractorExtractWithMask(hExtractor, hImage, hMask, position, &details, &status, &hRecord);
    Owned record{hRecord};
    if (result < 0 || status != YIRISEX_STATUS_EXTRACTED) {
        require(hRecord == nullptr);
        // An argument refusal writes no status; a failed step leaves status 1.
        require(result < 0 ? (result == -10 ? status == 0 : status == YIRISEX_STATUS_EXTRACTED)
                           : status == YIRISEX_STATUS_IRIS_NOT_FOUND);
        return {result, status, {}};
    }
    require(hRecord != nullptr && details.found == Y_TRUE);
    const YIrisRecord& fields = *y::templates::irisRecordOf(hRecord);
    const YInt32 width = get(hExtractor, YIRISEX_PARAMETER_WIDTH), height = get(hExtractor, YIRISEX_PARAMETER_HEIGHT);
    require(fields.Features.Count == 2 && fields.quality <= 254 && fields.position == position);
    const YIrisFeatureImage* images = y::templates::irisImages(&fields);
    require(images[0].width == 2 * width / 8 && images[0].height == height);
    require(images[1].width == (width / 2) / 8 && images[1].height == height / 2);
    return {result, status, contentOf(fields)};
}

// Segments the first image, then unwraps the second with what was found.
void segmentThenUnwrap(HYIrisExtractor hExtractor, HYImage hImage, HYImage hOther, bool zeroMask)
{
    HYIrisRecord hRecord = nullptr;
    const YImage& image = *y::images::imageOf(hImage);
    require(YIrisRecordCreate(YInt16(image.width), YInt16(image.height), 0, &hRecord) == 0);
    Owned record{hRecord};
    YIrisSegmentationDetails details;
    const YResult segmented = YIrisExtractorSegment(hExtractor, hImage, nullptr, hRecord, &details);
    require(segmented == 0 || segmented == -1);

    const YImage& other = *y::images::imageOf(hOther);
    Owned mask{zeroMask ? grayImage(other.width, other.height, nullptr) : nullptr};
    const size_t stripSize = size_t(get(hExtractor, YIRISEX_PARAMETER_WIDTH)) * size_t(get(hExtractor, YIRISEX_PARAMETER_HEIGHT));
    std::vector<YByte> pixels(stripSize), stripMask(stripSize);
    const YResult unwrapped =
        YIrisExtractorUnwrap(hExtractor, hOther, hImage, mask.handle, hRecord, nullptr, pixels.data(), stripMask.data());
    const bool snakes = get(hExtractor, YIRISEX_PARAMETER_USE_SNAKES) != 0;
    require(unwrapped == (snakes || zeroMask ? 0 : -11));
    if (unwrapped == 0)
        for (const YByte m : stripMask)
            require(m == 0 || m == 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (size < headerSize || !yfuzz::prepareInput(size, &bufferSize))
        return 0;
    const YUInt32 width = 1 + (data[0] | data[1] << 8) % sideLimit, height = 1 + (data[2] | data[3] << 8) % sideLimit;
    const YUInt32 maskWidth = 1 + data[13], maskHeight = 1 + data[14];
    const int flags = data[4];

    Owned extractor;
    require(YIrisExtractorCreate(&extractor.handle) == 0);
    configure(extractor.handle, data);
    const YInt32 ranges[4] = {get(extractor.handle, YIRISEX_PARAMETER_INNER_BOUNDARY_FROM),
                              get(extractor.handle, YIRISEX_PARAMETER_INNER_BOUNDARY_TO),
                              get(extractor.handle, YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM),
                              get(extractor.handle, YIRISEX_PARAMETER_OUTER_BOUNDARY_TO)};

    Reader reader{data, size};
    Owned image{grayImage(width, height, &reader)};
    Owned mask{(flags & 8) ? grayImage(maskWidth, maskHeight, &reader) : nullptr};
    const int road = std::min((flags >> 4) & 3, 2);
    const YInt32 position = data[17] % 4;

    const Outcome first = extract(extractor.handle, image.handle, mask.handle, road, position);
    const bool maskRefused = road == 2 && mask.handle != nullptr && (maskWidth != width || maskHeight != height);
    if (maskRefused)
        require(first.result == -10);
    else if (position == 3)
        require(first.result == -12);
    else
        require(first.result == 0 || first.result == -1);
    const YInt32 after[4] = {get(extractor.handle, YIRISEX_PARAMETER_INNER_BOUNDARY_FROM),
                             get(extractor.handle, YIRISEX_PARAMETER_INNER_BOUNDARY_TO),
                             get(extractor.handle, YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM),
                             get(extractor.handle, YIRISEX_PARAMETER_OUTER_BOUNDARY_TO)};
    require(std::equal(ranges, ranges + 4, after));
    if (first.status == YIRISEX_STATUS_EXTRACTED && first.result == 0) {
        const Outcome again = extract(extractor.handle, image.handle, mask.handle, road, position);
        require(again.result == 0 && again.content == first.content);
    }

    Owned other{mask.handle != nullptr ? nullptr : grayImage(maskWidth, maskHeight, &reader)};
    segmentThenUnwrap(extractor.handle, image.handle, mask.handle != nullptr ? mask.handle : other.handle,
                      (flags & 128) != 0);
    return 0;
}
