// One captured frame: its time stamp, source, pixel data with the plane descriptions
// that the grabbers fill from the video format's bitmap header, and, once the capturer
// has converted it, an image of the image library over its pixels.
#pragma once

#include "images/YImage.h"

#include <cstddef>
#include <cstdint>

namespace capture {

// The most planes a frame describes.
constexpr int maxFramePlanes = 16;

// One plane of a frame, 24 bytes.
struct FramePlaneFormat {
    uint16_t width;      // pixels
    uint16_t height;     // rows
    uint16_t stride;     // bytes per row: (width × 3 + 3) rounded down to a multiple of 4
    uint16_t padding;    // bytes at the end of each row: stride − width × 3
    uint8_t bitCount;    // bits per pixel (low byte of the header's bit count)
    uint8_t one;         // always 1
    uint8_t planes;      // low byte of the header's plane count
    uint8_t bottomUp;    // 1 when the rows are stored bottom-up
    uint32_t imageSize;  // stride × height
    uint32_t xPelsPerMeter;
    uint32_t yPelsPerMeter;
};
static_assert(sizeof(FramePlaneFormat) == 24);

// The largest 24-bit frame a FramePlaneFormat describes: its 16-bit stride holds
// 3 × width + 3, its 16-bit height the rows.
constexpr int maxPlaneWidth = 21844;
constexpr int maxPlaneHeight = 65535;
static_assert(offsetof(FramePlaneFormat, bitCount) == 8);
static_assert(offsetof(FramePlaneFormat, bottomUp) == 11);
static_assert(offsetof(FramePlaneFormat, imageSize) == 12);
static_assert(offsetof(FramePlaneFormat, yPelsPerMeter) == 20);

// A time stamp and frequency of -1 mark a frame without time (media files): the
// capturer takes such a frame at once.
constexpr int64_t noFrameTime = -1;

class IFrameImageData {
public:
    virtual int64_t GetTimestamp() = 0;
    virtual int64_t GetTimestampFrequency() = 0;
    virtual int64_t GetSource() = 0;
    virtual int32_t GetAuxiliary() = 0;
    virtual uint8_t* GetData() = 0;
    virtual HYImage GetImage() = 0;
    virtual int32_t GetDataSize() = 0;
    // The plane's descriptor (planes 0 to 15), NULL for any other plane.
    virtual FramePlaneFormat* GetPlaneFormat(int plane) = 0;
    virtual int32_t GetPlaneCount() = 0;
    virtual bool GetOwnsData() = 0;
    virtual void SetTimestamp(int64_t timestamp) = 0;
    virtual void SetTimestampFrequency(int64_t frequency) = 0;
    virtual void SetSource(int64_t source) = 0;
    virtual void SetAuxiliary(int32_t auxiliary) = 0;
    virtual void SetData(uint8_t* data) = 0;
    virtual void SetImage(HYImage image) = 0;
    virtual void SetDataSize(int32_t dataSize) = 0;
    virtual void SetOwnsData(bool ownsData) = 0;
    // Copies the 24 bytes of the descriptor into the plane (0 to 15; others ignored).
    virtual void SetPlaneFormat(const FramePlaneFormat* format, int plane) = 0;
    // 0 to 16 planes; other counts are ignored.
    virtual void SetPlaneCount(int32_t count) = 0;
    // Deletes the frame when it owns its data and is not destroyed yet; a frame that does
    // not own its data is left to its creator.
    virtual void ReleaseFrame() = 0;
    // A new frame with the same fields as this one except the image; no pixels copied.
    virtual IFrameImageData* Clone() = 0;
    // Takes every field of the other frame except the image; no pixels copied, so the two
    // share the data pointer and never both may own it.
    virtual void CopyFrom(IFrameImageData* other) = 0;
    // A new empty frame: everything zero or NULL, no planes.
    virtual IFrameImageData* NewFrame() = 0;
    virtual void Destroy(int flags) = 0;

protected:
    ~IFrameImageData() = default;
};

class FrameImageData final : public IFrameImageData {
public:
    FrameImageData() = default;
    FrameImageData(const FrameImageData&) = delete;
    FrameImageData& operator=(const FrameImageData&) = delete;
    ~FrameImageData();

    int64_t GetTimestamp() override { return timestamp_; }
    int64_t GetTimestampFrequency() override { return timestampFrequency_; }
    int64_t GetSource() override { return source_; }
    int32_t GetAuxiliary() override { return auxiliary_; }
    uint8_t* GetData() override { return data_; }
    HYImage GetImage() override { return image_; }
    int32_t GetDataSize() override { return dataSize_; }
    FramePlaneFormat* GetPlaneFormat(int plane) override;
    int32_t GetPlaneCount() override { return planeCount_; }
    bool GetOwnsData() override { return ownsData_; }
    void SetTimestamp(int64_t timestamp) override { timestamp_ = timestamp; }
    void SetTimestampFrequency(int64_t frequency) override { timestampFrequency_ = frequency; }
    void SetSource(int64_t source) override { source_ = source; }
    void SetAuxiliary(int32_t auxiliary) override { auxiliary_ = auxiliary; }
    void SetData(uint8_t* data) override { data_ = data; }
    void SetImage(HYImage image) override { image_ = image; }
    void SetDataSize(int32_t dataSize) override { dataSize_ = dataSize; }
    void SetOwnsData(bool ownsData) override { ownsData_ = ownsData; }
    void SetPlaneFormat(const FramePlaneFormat* format, int plane) override;
    void SetPlaneCount(int32_t count) override;
    void ReleaseFrame() override;
    IFrameImageData* Clone() override;
    void CopyFrom(IFrameImageData* other) override;
    IFrameImageData* NewFrame() override;
    void Destroy(int flags) override;

private:
    // Frees the owned data and image, once.
    void freeContents();

    int64_t timestamp_ = 0;
    int64_t timestampFrequency_ = 0;
    int64_t source_ = 0;
    uint8_t* data_ = nullptr;
    int32_t auxiliary_ = 0;
    int32_t dataSize_ = 0;
    FramePlaneFormat planes_[maxFramePlanes] = {};
    bool ownsData_ = false;
    bool destroyed_ = false;
    HYImage image_ = nullptr;
    int32_t planeCount_ = 0;
};

// Disposes of a frame that the capturer made: one that owns its data goes with
// ReleaseFrame, one that does not (nothing to free but the frame itself) is destroyed,
// so that neither kind is left behind.
void discardFrame(IFrameImageData* frame);

} // namespace capture
