// Reading version-1 finger records. Every part is measured against what is left of
// the buffer, in 64 bits, before a byte of it is read.
#include "biometrics/templates/FingerBlockOrientations.h"
#include "biometrics/templates/FingerRecordV1.h"
#include "biometrics/templates/TemplateBytes.h"
#include "core/YCheck.h"

#include <algorithm>

namespace y::templates {

namespace {

enum : YByte {
    v1Curvatures = 0x01,
    v1SingularPoints = 0x02,
    v1BlockOrientations = 0x04,
    v1GValues = 0x08,
    v1UnknownFlags = 0xF0
};

enum : YInt32 { v1IgnoredPoint = 0, v1Core = 1, v1DoubleCore = 2, v1Delta = 3 };

constexpr YInt32 originBias = 2048;
constexpr YInt32 v1AngleSteps = 240;
// Lies outside the 0-239 range of real angles, so it cannot be confused with one.
constexpr YInt32 v1NoAngle = 255;
constexpr YInt32 invalidMinutiaType = 3;
constexpr YUInt16 v1Resolution = 500;
constexpr YInt32 blockPixels = 16;
constexpr YSizeType pointSize = 4;
constexpr YInt32 noSingularPointAngle = -1;

// Each part runs from -2048 to 2047, so a placed point can be negative or beyond the finger range.
struct Origin {
    YInt32 x;
    YInt32 y;
};

// A minutia or singular point as stored: its word placed at the origin.
struct StoredPoint {
    YInt32 x;
    YInt32 y;
    YInt32 angle;
    YInt32 kind; // minutia type or singular-point kind
};

// Word 0x00A0F178 holds x offset 5, y offset 60, kind 1 and angle 120; at origin (100, -50) it
// becomes the point (105, 10). The x offset needs no mask because the shift leaves just its 11
// bits.
StoredPoint storedPoint(YUInt32 word, const Origin& origin)
{
    return {origin.x + static_cast<YInt32>(word >> 21), origin.y + static_cast<YInt32>((word >> 10) & 0x7FF),
            static_cast<YInt32>(word & 0xFF), static_cast<YInt32>((word >> 8) & 0x3)};
}

// Must pass before a point is cast to 16 bits, where a negative coordinate would wrap to a large
// one.
bool withinFingerRange(const StoredPoint& point)
{
    return point.x >= 0 && point.y >= 0 && point.x <= YFINGERR_MAX_FINGER_COORDINATE &&
           point.y <= YFINGERR_MAX_FINGER_COORDINATE;
}

// 240 steps per turn to 256, rounded.
YInt32 angleFrom240(YInt32 angle) { return (angle * 256 + v1AngleSteps / 2) / v1AngleSteps; }

// Only grows a size, so points and grid can be applied in any order and the largest demand wins.
void extendTo(YUInt16& size, YInt32 atLeast)
{
    if (atLeast > size) size = static_cast<YUInt16>(atLeast);
}

// Walks the buffer once with offset_ as its cursor. The layout stores no part offsets, so a part
// that the flags skip must still be measured and passed over, or the next one would be read from
// the wrong place.
class V1Reader {
public:
    V1Reader(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags, bool refill)
        : record_(record), buffer_(buffer), bufferSize_(bufferSize), flags_(flags), refill_(refill)
    {
    }

    YResult read()
    {
        if (bufferSize_ < fingerRecordV1FixedSize) return raise(Y_ERROR_END_OF_STREAM);
        storedFlags_ = buffer_[0];
        if ((storedFlags_ & v1UnknownFlags) != 0) return raise(Y_ERROR_FORMAT);
        // The layout has no image size, so the image starts at 1 x 1 and is widened by the points
        // and the grid that are read.
        record_.width = record_.height = 1;
        record_.horzResolution = record_.vertResolution = v1Resolution;
        // Uses storedFlags_, which must be set by now; readMinutiae and readGValues then go by
        // this format.
        record_.minutiaFormat = keptMinutiaFormat();
        record_.g = buffer_[1];
        // Bytes 00 08 80 make 0x800800: both halves are 2048, which gives the origin (0, 0).
        const YUInt32 origin = buffer_[2] | buffer_[3] << 8 | buffer_[4] << 16;
        origin_ = {static_cast<YInt32>(origin >> 12) - originBias, static_cast<YInt32>(origin & 0xFFF) - originBias};
        minutiaCount_ = loadU16(buffer_ + 5);
        offset_ = fingerRecordV1FixedSize;
        record_.readContext.majorVersion = 1;
        record_.readContext.minorVersion = 0;

        // Minutiae come first both in the buffer and by need: readGValues uses their offset and
        // the kept list.
        Y_RETURN_IF_FAILED(readMinutiae());
        if ((storedFlags_ & v1SingularPoints) != 0) Y_RETURN_IF_FAILED(readSingularPoints());
        if ((storedFlags_ & v1BlockOrientations) != 0) Y_RETURN_IF_FAILED(readBlockOrientations());
        if ((storedFlags_ & v1GValues) != 0) Y_RETURN_IF_FAILED(readGValues());
        return Y_OK;
    }

    YUInt64 bytesRead() const { return offset_; }

private:
    // A field is kept only if the buffer carries it and the caller does not skip it.
    YInt32 keptMinutiaFormat() const
    {
        YInt32 format = 0;
        if ((storedFlags_ & v1Curvatures) != 0 && (flags_ & ytfSkipCurvatures) == 0) format |= yfmfCurvature;
        if ((storedFlags_ & v1GValues) != 0 && (flags_ & ytfSkipGs) == 0) format |= yfmfG;
        return format;
    }

    // The next bytes bytes must be in the buffer.
    YResult need(YUInt64 bytes) const
    {
        // Comparing with what is left avoids a sum that could wrap. It relies on offset_ not
        // passing bufferSize_, so every advance must be covered by a check first.
        if (bytes > bufferSize_ - offset_) return raise(Y_ERROR_END_OF_STREAM);
        return Y_OK;
    }

    // Goes by the stored flag, not by the kept format: a skipped curvature byte still takes its
    // place in the buffer.
    YUInt64 minutiaSize() const { return (storedFlags_ & v1Curvatures) != 0 ? pointSize + 1 : pointSize; }

    const YByte* minutiaAt(YInt32 i) const { return buffer_ + minutiaeOffset_ + i * minutiaSize(); }

    // A point at x = 300 needs a width of 301. As the resolution is 500, where coordinates equal
    // pixels, this is just enough for pointInsideRecord to accept the point.
    void extendImage(const StoredPoint& point)
    {
        extendTo(record_.width, point.x + 1);
        extendTo(record_.height, point.y + 1);
    }

    // Minutiae outside the coordinate range are dropped, and those past the 255th in
    // range; every one in range still widens the image.
    YResult readMinutiae()
    {
        Y_RETURN_IF_FAILED(need(YUInt64{minutiaCount_} * minutiaSize()));
        minutiaeOffset_ = offset_;
        YFingerSubRecord& subRecord = record_.subRecords[yfsrSubRecord];
        const YInt32 room = std::min<YInt32>(minutiaCount_, YFINGERR_MAX_FINGER_MINUTIA_COUNT);
        Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(subRecord.Minutiae, YFingerMinutia, room));
        Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, room));
        const YFingerMinutiaNeighbors empty = emptyNeighborList();
        const bool keepCurvatures = (record_.minutiaFormat & yfmfCurvature) != 0;
        for (YInt32 i = 0; i < minutiaCount_; ++i) {
            const YByte* stored = minutiaAt(i);
            const StoredPoint point = storedPoint(loadU32(stored), origin_);
            // Tested before the range check, so a malformed minutia fails the whole read even if
            // its position would have had it dropped.
            if (point.angle >= v1AngleSteps || point.kind == invalidMinutiaType) return raise(Y_ERROR_FORMAT);
            if (!withinFingerRange(point)) continue;
            extendImage(point);
            if (subRecord.Minutiae.Count == YFINGERR_MAX_FINGER_MINUTIA_COUNT) continue;
            const YFingerMinutia minutia{static_cast<YUInt16>(point.x),
                                         static_cast<YUInt16>(point.y),
                                         point.kind,
                                         static_cast<YByte>(angleFrom240(point.angle)),
                                         YFINGERR_NO_MINUTIA_QUALITY,
                                         keepCurvatures ? stored[pointSize] : YByte{YFINGERR_NO_MINUTIA_CURVATURE},
                                         YFINGERR_NO_MINUTIA_G};
            Y_RETURN_IF_FAILED(Y_LIST_ADD(subRecord.Minutiae, YFingerMinutia, &minutia));
            // Each minutia gets an empty list to keep both counts equal; planSubRecord refuses a
            // sub-record where they differ.
            Y_RETURN_IF_FAILED(Y_LIST_ADD(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty));
        }
        // Advances over all stored minutiae, including the dropped ones.
        offset_ += YUInt64{minutiaCount_} * minutiaSize();
        return Y_OK;
    }

    // A point beyond its kind's limit is dropped without an error. The caller has already widened
    // the image for it, as it has for an ignored point of kind 0. The point must be within the
    // finger range.
    YResult keepSingularPoint(const StoredPoint& point)
    {
        const auto x = static_cast<YUInt16>(point.x);
        const auto y = static_cast<YUInt16>(point.y);
        switch (point.kind) {
        case v1Core: {
            if (record_.Cores.Count == YFINGERR_MAX_FINGER_CORE_COUNT) return Y_OK;
            // No angle becomes -1. Otherwise 60 gives (15360 + 120) / 240 = 64, and the largest,
            // 239, gives 255.
            const YInt32 angle = point.angle == v1NoAngle ? noSingularPointAngle : angleFrom240(point.angle) & 0xFF;
            const YFingerCore core{x, y, angle};
            return Y_LIST_ADD(record_.Cores, YFingerCore, &core);
        }
        case v1Delta: {
            if (record_.Deltas.Count == YFINGERR_MAX_FINGER_DELTA_COUNT) return Y_OK;
            // The stored angle of a delta has been validated but is not kept; all three angles are
            // absent.
            const YFingerDelta delta{x, y, noSingularPointAngle, noSingularPointAngle, noSingularPointAngle};
            return Y_LIST_ADD(record_.Deltas, YFingerDelta, &delta);
        }
        case v1DoubleCore: {
            if (record_.DoubleCores.Count == YFINGERR_MAX_FINGER_DOUBLE_CORE_COUNT) return Y_OK;
            const YFingerDoubleCore doubleCore{x, y};
            return Y_LIST_ADD(record_.DoubleCores, YFingerDoubleCore, &doubleCore);
        }
        default:
            return Y_OK; // kind 0 is ignored
        }
    }

    YResult readSingularPoints()
    {
        Y_RETURN_IF_FAILED(need(1));
        const YByte count = buffer_[offset_++];
        Y_RETURN_IF_FAILED(need(count * pointSize));
        // When skipped, the points are neither validated nor used to widen the image.
        if ((flags_ & ytfSkipSingularPoints) == 0) {
            for (YInt32 i = 0; i < count; ++i) {
                const StoredPoint point = storedPoint(loadU32(buffer_ + offset_ + i * pointSize), origin_);
                if (point.angle >= v1AngleSteps && point.angle != v1NoAngle) return raise(Y_ERROR_FORMAT);
                if (!withinFingerRange(point)) continue;
                extendImage(point);
                Y_RETURN_IF_FAILED(keepSingularPoint(point));
            }
        }
        offset_ += count * pointSize;
        return Y_OK;
    }

    YResult readBlockOrientations()
    {
        Y_RETURN_IF_FAILED(need(2));
        const YByte widthLessOne = buffer_[offset_], heightLessOne = buffer_[offset_ + 1];
        // The bytes hold the side less one, so 127 is the largest accepted and stands for 128.
        if (widthLessOne >= maxBlockGridSide || heightLessOne >= maxBlockGridSide) return raise(Y_ERROR_FORMAT);
        offset_ += 2;
        const YInt32 width = widthLessOne + 1, height = heightLessOne + 1;
        // A skipped grid is only measured.
        const bool keep = (flags_ & ytfSkipBlockOrientations) == 0;
        // Storage must be ready before decoding, which is handed the record's grid pointer as its
        // destination.
        if (keep) Y_RETURN_IF_FAILED(reserveGridForRead(record_, width, height, refill_));
        YSizeType consumed = 0;
        // The coded length is not stored, so even a skipped grid is run through the decoder, with
        // a null destination, to learn where the G values begin.
        Y_RETURN_IF_FAILED(decodeBlockOrientations(buffer_ + offset_, static_cast<YSizeType>(bufferSize_ - offset_),
                                                   width, height, keep ? record_.blockOrientations : nullptr,
                                                   &consumed));
        offset_ += consumed;
        if (keep) {
            // The dimensions are set only after decoding succeeds. Each block covers 16 pixels a
            // side, so a 20 x 25 grid widens the image to at least 320 x 400.
            record_.boWidth = width;
            record_.boHeight = height;
            extendTo(record_.width, blockPixels * width);
            extendTo(record_.height, blockPixels * height);
        }
        return Y_OK;
    }

    // The i-th G value belongs to the i-th stored minutia; those of dropped minutiae
    // are passed over.
    YResult readGValues()
    {
        Y_RETURN_IF_FAILED(need(minutiaCount_));
        if ((record_.minutiaFormat & yfmfG) != 0) {
            YFingerSubRecord& subRecord = record_.subRecords[yfsrSubRecord];
            YInt32 kept = 0;
            // Repeats the range test of readMinutiae on the stored words to match G values with
            // kept minutiae; both tests must stay the same. If the second of three minutiae was
            // dropped, G bytes 0 and 2 go to kept minutiae 0 and 1. The bound on kept ends the
            // loop where the minutia limit cut the list.
            for (YInt32 i = 0; i < minutiaCount_ && kept < subRecord.Minutiae.Count; ++i) {
                if (withinFingerRange(storedPoint(loadU32(minutiaAt(i)), origin_)))
                    minutiaeOf(subRecord)[kept++].g = buffer_[offset_ + i];
            }
        }
        offset_ += minutiaCount_;
        return Y_OK;
    }

    YFingerRecord& record_;
    const YByte* buffer_;
    // Held in 64 bits so that differences and offsets are computed without narrowing.
    YUInt64 bufferSize_;
    YTemplateFlags flags_;
    bool refill_;
    // What the buffer contains, as opposed to flags_, which says what the caller wants skipped.
    YByte storedFlags_ = 0;
    Origin origin_{};
    YUInt16 minutiaCount_ = 0;
    YUInt64 offset_ = 0;
    // Kept after offset_ has moved on, so that readGValues can look at the stored minutiae again.
    YUInt64 minutiaeOffset_ = 0;
};

} // namespace

// pReadInfo is written only on success; after a failure it keeps its earlier contents.
YResult readFingerRecordV1(YFingerRecord& record, const YByte* buffer, YSizeType bufferSize, YTemplateFlags flags,
                           bool refill, YFingerRecordReadInfo* pReadInfo)
{
    V1Reader reader(record, buffer, bufferSize, flags, refill);
    Y_RETURN_IF_FAILED(reader.read());
    if (pReadInfo != nullptr) *pReadInfo = {1, 0, static_cast<YUInt32>(reader.bytesRead()), 0};
    return Y_OK;
}

} // namespace y::templates
