// Detection details come from callers (the application stores them per subject) and
// frames from cameras, so both are outside input to the extraction. This target builds a
// small frame and the details from bytes, locates the facial features of the face it
// describes and extracts templates from both the given and the located details. Checked:
// every call returns without a fault; a status-1 template holds one record with the
// block count of its size, and any other status hands out no template; and (in the
// replay build, which counts allocations) no single allocation exceeds 64 MB.
//
// Bytes: width - 1, height - 1 (1 to 256 each); flags (bit 0 FaceAvailable, 1
// EyesAvailable, 2 UseDetectedEyes, 3 CheckTooCloseToImageBorder, 4 CheckFaceQuality, 5
// UsePhotometricNormalization, 6 Compress, 7 DeinterlaceVertically); sizes (bits 0-1 the
// template size Small, Medium, Large, VeryLarge; bits 2-3 the compressed size Small,
// Medium, Large); the face rectangle X, Y, Width, Height (int32), its Yaw, Pitch, Roll
// (int16), the first and second eye X, Y (int32), all little-endian; then the pixels row
// by row (missing ones are 0).
#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/extractors/face/features/FaceTemplateCompression.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "core/YErrors.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImage.h"
#include "images/YImagePixels.h"

#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
#include "support/counting_allocator.h"
#endif

#include <cstdint>
#include <cstring>

namespace {

using yfuzz::require;

constexpr size_t headerSize = 4 + 16 + 6 + 16;
constexpr YInt32 templateSizes[4] = {YFEX_TEMPLATE_SIZE_SMALL, YFEX_TEMPLATE_SIZE_MEDIUM, YFEX_TEMPLATE_SIZE_LARGE,
                                     YFEX_TEMPLATE_SIZE_VERY_LARGE};

struct Object {
    HYObject h = nullptr;
    ~Object() { YObjectFree(h); }
};

class Reader {
public:
    Reader(const uint8_t* data) : data_(data) {}
    template <typename T>
    T next()
    {
        std::make_unsigned_t<T> value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= std::make_unsigned_t<T>(data_[offset_ + i]) << (8 * i);
        offset_ += sizeof(T);
        return static_cast<T>(value);
    }

private:
    const uint8_t* data_;
    size_t offset_ = 0;
};

HYFaceExtractor sharedExtractor()
{
    static const Object extractor = [] {
        Object o;
        require(YFaceExtractorCreate(&o.h) == 0);
        return o;
    }();
    return extractor.h;
}

void configure(ExtractionBlock& block, uint8_t flags, uint8_t sizes)
{
    require(FaceExtractorSetTemplateSize(&block, templateSizes[sizes & 3]) == 0);
    block.UseDetectedEyes = (flags >> 2) & 1;
    block.CheckTooCloseToImageBorder = (flags >> 3) & 1;
    block.CheckFaceQuality = (flags >> 4) & 1;
    block.UsePhotometricNormalization = (flags >> 5) & 1;
    block.Compress = (flags >> 6) & 1;
    block.DeinterlaceVertically = (flags >> 7) & 1;
    block.CompressedTemplateSize = templateSizes[((sizes >> 2) & 3) % 3];
}

YFaceDetectionDetails detailsFrom(Reader& reader, uint8_t flags)
{
    YFaceDetectionDetails details{};
    details.FaceAvailable = flags & 1;
    details.EyesAvailable = (flags >> 1) & 1;
    YFaceRectangle& r = details.Face.Rectangle;
    r.X = reader.next<YInt32>();
    r.Y = reader.next<YInt32>();
    r.Width = reader.next<YInt32>();
    r.Height = reader.next<YInt32>();
    details.Face.Rotation.Yaw = reader.next<YInt16>();
    details.Face.Rotation.Pitch = reader.next<YInt16>();
    details.Face.Rotation.Roll = reader.next<YInt16>();
    details.Face.Confidence = 60;
    details.FirstEye.X = reader.next<YInt32>();
    details.FirstEye.Y = reader.next<YInt32>();
    details.SecondEye.X = reader.next<YInt32>();
    details.SecondEye.Y = reader.next<YInt32>();
    details.FirstEyeConfidence = details.SecondEyeConfidence = 50;
    return details;
}

// One extraction and what its outcome must look like.
void extractAndCheck(HYFaceExtractor hExtractor, HYImage hImage, const YFaceDetectionDetails& details)
{
    const ExtractionBlock& block = faceExtractorOf(hExtractor)->Extract;
    YInt32 status = -1;
    Object extracted;
    const YResult result = YFaceExtractorExtract(hExtractor, hImage, &details, &status, &extracted.h);
    if (!details.FaceAvailable && !details.EyesAvailable) {
        require(result == Y_ERROR_ARGUMENT && status == 0 && extracted.h == nullptr);
        return;
    }
    const YInt32 blocks = FeatureBlocksOfTemplateSize(block.TemplateSize);
    const YInt32 compressedBlocks = FeatureBlocksOfTemplateSize(block.CompressedTemplateSize);
    if (result < 0) {
        // Only a compression to more blocks than were extracted may fail.
        require(block.Compress && compressedBlocks > blocks && status == yesTemplateExtracted);
        require(extracted.h == nullptr);
        return;
    }
    if (status != yesTemplateExtracted) {
        require(extracted.h == nullptr);
        return;
    }
    YInt32 recordCount = 0;
    require(YFaceTemplateGetRecordCount(extracted.h, &recordCount) == 0 && recordCount == 1);
    HYFaceRecord hRecord = nullptr;
    require(YFaceTemplateGetRecord(extracted.h, 0, &hRecord) == 0);
    const YInt32 expected = block.Compress ? compressedBlocks : blocks;
    require(y::templates::faceRecordOf(hRecord)->Subrecords.Count == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || size < headerSize) return 0;
    HYFaceExtractor hExtractor = sharedExtractor();
    configure(faceExtractorOf(hExtractor)->Extract, data[2], data[3]);
    Reader reader(data + 4);
    const YFaceDetectionDetails given = detailsFrom(reader, data[2]);

    const YUInt32 width = data[0] + 1u;
    const YUInt32 height = data[1] + 1u;
    Object frame;
    require(YImageCreate(ypfGrayscale, width, height, 0, 0, 0, &frame.h) >= 0);
    void* pixels = nullptr;
    YUInt32 stride = 0;
    require(YImageGetPixels(frame.h, &pixels) >= 0 && YImageGetStride(frame.h, &stride) >= 0);
    for (size_t i = 0; i < size_t{width} * height && headerSize + i < size; ++i)
        static_cast<YByte*>(pixels)[i / width * stride + i % width] = data[headerSize + i];

#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
    const ytest::AllocationCounter allocations;
#endif
    extractAndCheck(hExtractor, frame.h, given);
    YFaceDetectionDetails located{};
    if (YFaceExtractorDetectFacialFeatures(hExtractor, frame.h, &given.Face, &located) == 0) {
        require(located.FaceAvailable);
        extractAndCheck(hExtractor, frame.h, located);
    }
#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
    constexpr size_t allocationLimit = size_t{64} << 20;
    require(!ytest::AllocationCounter::works() || allocations.largest() <= allocationLimit);
#endif
    return 0;
}
