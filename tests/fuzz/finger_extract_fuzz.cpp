// Fingerprint and palm-print images, their resolutions, the extractor's settings and
// saved records all come from outside. This target builds from bytes a finger or palm
// extractor with its parameters, an image of up to 512 x 512 pixels at any resolution,
// and up to four saved records; it extracts a record from the image, updates it and the
// records read, derives light and small records from every record it has, and
// generalises them when there are three or more. Checked: every call returns without a
// fault and with one of its documented refusals; an extraction with status 1 hands out
// a record and any other status none; an update keeps a record's minutiae; a light
// record has product type 512 and a small one no sub-record but the main one; a
// generalisation with status 1 hands out a record and a base index among the records,
// and none otherwise; and (in the replay build, which counts allocations) no single
// allocation exceeds 256 MB.
//
// Bytes: width - 1 and height - 1 (little-endian uint16 each, modulo 512); flags (bit 0
// palm, bit 1 Crop off, bit 2 HelpStretch off, bit 3 UseQuality off, bit 4 records read
// with ytfNoCopy, bit 5 light records without inverted, bit 6 with ridge counts, bit 7
// ExtractQualities); the horizontal and vertical resolution in eighths of a pixel per
// inch (uint16 each; 65535 is NaN; at least 125 for palms, whose processing images the
// coordinate limit does not bound as tightly); TemplateSize (bits 0-1: Small, SmallMedium,
// LargeMedium, Large), ExtractedRidgeCounts (bits 2-4, of None, FourNeighbors,
// EightNeighbors, FourNeighborsWithIndexes, EightNeighborsWithIndexes), ReturnedImage
// (bits 5-6), ExtractSingularPoints off (bit 7); Mode (the byte modulo 26 indexes the
// scanner profiles); the processing resolutions (bits 0-1 horizontal, 2-3 vertical, of
// 500, 250, 1000, 333; at most 500 for palms); MaxCroppedWidth and MaxCroppedHeight
// (uint16 each, 0 unlimited); MinMinutiaCount; CropMaxVariance; the impression type
// (modulo 16); the position (modulo 40); the number of saved records (modulo 5), each
// a uint16 size and its bytes; then the image's pixels row by row (missing ones are 0).
#include "biometrics/extractors/finger_iris/YFingerExtractor.h"
#include "biometrics/matchers/FingerScannerModes.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YErrors.h"
#include "core/YParameters.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImage.h"
#include "images/YImageInternal.h"

#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
#include "support/counting_allocator.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using yfuzz::require;

constexpr size_t headerSize = 21; // the settings and the saved-record count
constexpr YUInt32 sideLimit = 512;
constexpr int maxSavedRecords = 4;
constexpr YInt32 templateSizes[4] = {YFINGEREX_TEMPLATE_SIZE_SMALL, YFINGEREX_TEMPLATE_SIZE_SMALL_MEDIUM,
                                     YFINGEREX_TEMPLATE_SIZE_LARGE_MEDIUM, YFINGEREX_TEMPLATE_SIZE_LARGE};
constexpr YInt32 ridgeCounts[5] = {YFINGEREX_RIDGE_COUNTS_NONE, YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS,
                                   YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS,
                                   YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS_WITH_INDEXES,
                                   YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS_WITH_INDEXES};
constexpr YInt32 processingResolutions[4] = {500, 250, 1000, 333};
constexpr YSingle minPalmResolution = 125;

struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    YByte byte() { return at_ < size_ ? data_[at_++] : (at_++, YByte{0}); }
    YUInt16 uint16()
    {
        const YUInt16 low = byte();
        return YUInt16(low | byte() << 8);
    }
    // The next count bytes as far as the input holds them.
    const uint8_t* take(size_t count, size_t* pAvailable)
    {
        const size_t start = std::min(at_, size_);
        *pAvailable = std::min(count, size_ - start);
        at_ += count;
        return data_ + start;
    }
    void fill(YByte* out, size_t count)
    {
        size_t available = 0;
        const uint8_t* from = take(count, &available);
        std::memcpy(out, from, available);
        std::memset(out + available, 0, count - available);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Settings {
    bool palm;
    bool noCopy;
    bool withoutInverted;
    bool withRidgeCounts;
    YUInt32 width, height;
    YSingle horzResolution, vertResolution;
    YInt32 impressionType, position;
};

template <typename T>
void set(HYObject hExtractor, YUInt32 id, T value)
{
    const YResult result = YObjectSetParameterW(hExtractor, id, &value);
    // The counts are checked by the extractor's kind.
    require(result == 0 || result == -12);
}

YSingle resolutionOf(YUInt16 eighths)
{
    return eighths == 0xFFFF ? std::numeric_limits<YSingle>::quiet_NaN() : YSingle(eighths) / 8;
}

Settings configure(HYObject hExtractor, Reader& in, bool palm)
{
    Settings s{};
    s.palm = palm;
    s.width = 1 + in.uint16() % sideLimit;
    s.height = 1 + in.uint16() % sideLimit;
    const YByte flags = in.byte();
    s.noCopy = (flags & 16) != 0;
    s.withoutInverted = (flags & 32) != 0;
    s.withRidgeCounts = (flags & 64) != 0;
    s.horzResolution = resolutionOf(in.uint16());
    s.vertResolution = resolutionOf(in.uint16());
    if (palm) {
        // Palm crops are not cut at the finger's 2048 pixels: at 125 ppi or more and a
        // processing resolution of at most 500, a 512-pixel side stays within 2048.
        s.horzResolution = std::max(s.horzResolution, YSingle(minPalmResolution));
        s.vertResolution = std::max(s.vertResolution, YSingle(minPalmResolution));
    }
    set<YBool>(hExtractor, YFINGEREX_PARAMETER_CROP, (flags & 2) == 0);
    set<YBool>(hExtractor, YFINGEREX_PARAMETER_HELP_STRETCH, (flags & 4) == 0);
    if (flags & 8) {
        set<YBool>(hExtractor, YFINGEREX_PARAMETER_USE_QUALITY, Y_FALSE);
        set<YBool>(hExtractor, YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES, Y_FALSE);
    }
    set<YBool>(hExtractor, YFINGEREX_PARAMETER_EXTRACT_QUALITIES, (flags & 128) != 0);
    const YByte kinds = in.byte();
    const YByte mode = in.byte();
    // Mode rewrites the pass groups and CropMaxVariance: set it first.
    set<YUInt32>(hExtractor, YFINGEREX_PARAMETER_MODE,
                 y::matchers::scannerModes[mode % std::size(y::matchers::scannerModes)].value);
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_TEMPLATE_SIZE, templateSizes[kinds & 3]);
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_EXTRACTED_RIDGE_COUNTS, ridgeCounts[((kinds >> 2) & 7) % 5]);
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_RETURNED_IMAGE, std::min((kinds >> 5) & 3, 2));
    if (kinds & 128) set<YBool>(hExtractor, YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS, Y_FALSE);
    // Palms are processed at 500 ppi or less (see the resolutions above).
    const YByte processing = in.byte();
    const YInt32 ceiling = palm ? 500 : 1000;
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_PROC_HORZ_RESOLUTION,
                std::min(processingResolutions[processing & 3], ceiling));
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_PROC_VERT_RESOLUTION,
                std::min(processingResolutions[(processing >> 2) & 3], ceiling));
    const YUInt16 maxWidth = in.uint16(), maxHeight = in.uint16();
    if (maxWidth != 0) set<YInt32>(hExtractor, YFINGEREX_PARAMETER_MAX_CROPPED_WIDTH, maxWidth);
    if (maxHeight != 0) set<YInt32>(hExtractor, YFINGEREX_PARAMETER_MAX_CROPPED_HEIGHT, maxHeight);
    set<YInt32>(hExtractor, YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT, in.byte());
    set<YByte>(hExtractor, YFINGEREX_PARAMETER_CROP_MAX_VARIANCE, in.byte());
    s.impressionType = in.byte() % 16;
    s.position = in.byte() % 40;
    return s;
}

std::vector<Object> readRecords(Reader& in, bool noCopy)
{
    std::vector<Object> records;
    const int count = in.byte() % (maxSavedRecords + 1);
    for (int i = 0; i < count; ++i) {
        size_t available = 0;
        const uint8_t* bytes = in.take(in.uint16(), &available);
        HYFingerRecord hRecord = nullptr;
        const YResult read =
            YFingerRecordCreateFromMemory(bytes, YSizeType(available), noCopy ? ytfNoCopy : 0, nullptr, &hRecord);
        require((read == 0) == (hRecord != nullptr));
        if (read == 0) records.emplace_back(hRecord);
    }
    return records;
}

Object imageFrom(Reader& in, const Settings& s)
{
    HYImage hImage = nullptr;
    require(YImageCreate(ypfGrayscale, s.width, s.height, 0, 0, 0, &hImage) == 0);
    Object image(hImage);
    YImage& fields = *y::images::imageOf(hImage);
    fields.horzResolution = s.horzResolution;
    fields.vertResolution = s.vertResolution;
    for (YUInt32 y = 0; y < s.height; ++y) in.fill(y::images::rowOf(fields, 0, y), s.width);
    return image;
}

bool resolutionAccepted(YSingle resolution) { return resolution >= 50 && resolution <= 5000; }

// Extraction refuses resolutions outside 50..5000 ppi (NaN too), an impression type of
// the other kind and a position the impression type does not allow.
bool extractionRefused(const Settings& s)
{
    const bool palmImpression = s.impressionType >= 10;
    const bool positionFits = palmImpression ? s.position >= 20 && s.position <= 36 : s.position <= 10;
    return !resolutionAccepted(s.horzResolution) || !resolutionAccepted(s.vertResolution) ||
           palmImpression != s.palm || !positionFits;
}

Object extract(HYObject hExtractor, HYImage hImage, const Settings& s)
{
    YExtractionStatus status = yesNone;
    HYFingerRecord hRecord = nullptr;
    const YResult result = YFingerExtractorExtract(hExtractor, hImage, s.position, s.impressionType, &status, &hRecord);
    Object record(hRecord);
    if (extractionRefused(s)) {
        require(result == -10 && hRecord == nullptr);
        return nullptr;
    }
    require(result == 0);
    if (status == YExtractionStatus(YFINGEREX_STATUS_EXTRACTED)) {
        require(hRecord != nullptr && y::templates::isPalmRecord(*y::templates::fingerRecordOf(hRecord)) == s.palm);
    } else {
        require(hRecord == nullptr && (status == YExtractionStatus(YFINGEREX_STATUS_TOO_FEW_MINUTIAE) ||
                                       status == YExtractionStatus(YFINGEREX_STATUS_POOR_QUALITY)));
    }
    return record;
}

std::vector<YFingerMinutia> mainMinutiae(HYFingerRecord hRecord)
{
    const YFingerSubRecord& main = y::templates::fingerRecordOf(hRecord)->subRecords[yfsrSubRecord];
    const YFingerMinutia* m = y::templates::minutiaeOf(main);
    return {m, m + main.Minutiae.Count};
}

// An update from the image keeps the record's minutiae where they are; it refuses a
// record of the other kind or of another product than the normal extractor's.
void update(HYObject hExtractor, HYImage hImage, HYFingerRecord hRecord, const Settings& s, bool lazilyRead)
{
    YFingerRecord& record = *y::templates::fingerRecordOf(hRecord);
    const YResult decoded = YFingerSubRecordUpdate(y::templates::handleOfSubRecord(record.subRecords[yfsrSubRecord]));
    require(decoded == 0 || (lazilyRead && decoded == -13));
    if (decoded < 0) return;
    const std::vector<YFingerMinutia> before = mainMinutiae(hRecord);
    const bool refused = !resolutionAccepted(s.horzResolution) || !resolutionAccepted(s.vertResolution) ||
                         y::templates::isPalmRecord(record) != s.palm || record.cbeffProductType != 256;
    const YResult result = YFingerExtractorUpdateRecord(hExtractor, hImage, hRecord);
    if (refused) {
        require(result == -10);
        return;
    }
    // A lazily read record meets a malformed sub-record only when it is first decoded.
    require(result == 0 || (lazilyRead && result == -13));
    if (result < 0) return;
    const std::vector<YFingerMinutia> after = mainMinutiae(hRecord);
    require(after.size() == before.size());
    for (size_t i = 0; i < after.size(); ++i)
        require(after[i].x == before[i].x && after[i].y == before[i].y && after[i].type == before[i].type &&
                after[i].angle == before[i].angle);
}

// Light and small records of any record: refused only for a source that is not a
// large record of the normal extractor (light) and never (small), unless a lazily
// read record's light sub-records turn out malformed.
void deriveRecords(HYFingerRecord hRecord, const Settings& s, bool lazilyRead)
{
    const YFingerRecord& source = *y::templates::fingerRecordOf(hRecord);
    HYFingerRecord hLight = nullptr;
    const YResult light = YFingerExtractorCreateLightRecord(hRecord, s.withoutInverted ? Y_TRUE : Y_FALSE,
                                                            s.withRidgeCounts ? Y_TRUE : Y_FALSE, &hLight);
    const Object lightRecord(hLight);
    const bool large = source.cbeffProductType == 256 && source.subRecordFlags == 31;
    require(large ? light == 0 || light == -4 || (lazilyRead && light == -13) : light == -10);
    if (light == 0) {
        const YFingerRecord& made = *y::templates::fingerRecordOf(hLight);
        require(made.cbeffProductType == 512 && made.subRecordFlags == (s.withoutInverted ? 0 : 1));
        require(made.subRecords[yfsrSubRecord].Minutiae.Count == source.subRecords[yfsrLightSubRecord].Minutiae.Count);
    }
    HYFingerRecord hSmall = nullptr;
    const YResult small = YFingerExtractorCreateSmallRecord(hRecord, &hSmall);
    const Object smallRecord(hSmall);
    require(small == 0 || small == -4 || (lazilyRead && small == -13));
    YBool isSmall = Y_FALSE;
    if (small == 0) require(YFingerExtractorIsSmallRecord(hSmall, &isSmall) == 0 && isSmall == Y_TRUE);
}

// Generalises the first three to ten records; records of the other kind are refused.
void generalize(HYObject hExtractor, const std::vector<HYFingerRecord>& records, bool palm, bool lazilyRead)
{
    if (records.size() < 3) return;
    const YInt32 count = YInt32(std::min<size_t>(records.size(), 10));
    bool oneKind = true;
    for (YInt32 i = 0; i < count; ++i)
        oneKind = oneKind && y::templates::isPalmRecord(*y::templates::fingerRecordOf(records[size_t(i)])) == palm;
    YExtractionStatus status = yesNone;
    YInt32 base = -2;
    HYFingerRecord hMade = nullptr;
    const YResult result = YFingerExtractorGeneralizeEx(hExtractor, count, records.data(), &status, &base, &hMade);
    const Object made(hMade);
    if (!oneKind) {
        require(result == -10 && hMade == nullptr);
        return;
    }
    require(result == 0 || result == -4 || (lazilyRead && result == -13));
    if (result < 0) return;
    if (status == YFINGEREX_STATUS_EXTRACTED) {
        require(hMade != nullptr && base >= 0 && base < count);
    } else {
        require(hMade == nullptr);
        require(status == YFINGEREX_STATUS_NOT_GENERALIZED ? base == -1 : status == YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (size < headerSize || !yfuzz::prepareInput(size, &bufferSize)) return 0;
#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
    const ytest::AllocationCounter allocations;
#endif
    {
        const bool palm = (data[4] & 1) != 0;
        HYFingerExtractor hExtractor = nullptr;
        require(YFingerExtractorCreateEx(palm ? Y_TRUE : Y_FALSE, &hExtractor) == 0);
        const Object extractor(hExtractor);
        Reader in(data, size);
        const Settings settings = configure(hExtractor, in, palm);
        std::vector<Object> records = readRecords(in, settings.noCopy);
        const Object image = imageFrom(in, settings);

        Object extracted = extract(hExtractor, image.get(), settings);
        std::vector<HYFingerRecord> handles;
        if (extracted != nullptr) {
            // Derived records come from the record as extracted, before the update
            // keeps only its main sub-record.
            deriveRecords(extracted.get(), settings, false);
            update(hExtractor, image.get(), extracted.get(), settings, false);
            handles.push_back(extracted.get());
        }
        for (const Object& record : records) {
            deriveRecords(record.get(), settings, settings.noCopy);
            update(hExtractor, image.get(), record.get(), settings, settings.noCopy);
            handles.push_back(record.get());
        }
        generalize(hExtractor, handles, palm, settings.noCopy);
    }
#ifdef VIGILUX_FUZZ_COUNTS_ALLOCATIONS
    constexpr size_t allocationLimit = size_t{256} << 20;
    require(!ytest::AllocationCounter::works() || allocations.largest() <= allocationLimit);
#endif
    return 0;
}
