// The RLE8, RLE4 and RLE24 decoder. Counts and codes come in pairs: a run of one value,
// or an escape (end of line, end of bitmap, delta, absolute run). The decoder counts
// pixels over the padded row width and stores only those inside the image; data that
// runs out before its end-of-bitmap code leaves the remaining pixels zero.
#include "core/YCheck.h"
#include "images/formats/bmp/YBmpInternal.h"

#include <algorithm>
#include <cstdint>

namespace y::images::bmpCodec {

namespace {

// The compressed bytes, read in blocks of up to 128, never more than the data size.
class CompressedBytes {
public:
    CompressedBytes(HYBinaryReader reader, YUInt32 size) : reader_(reader), remaining_(size) {}

    // The next byte; *pEnded when the data is used up.
    YResult next(YByte* pByte, bool* pEnded)
    {
        if (at_ == count_) {
            *pEnded = remaining_ == 0;
            if (*pEnded) return Y_OK;
            count_ = std::min<YUInt32>(remaining_, sizeof buffer_);
            Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader_, buffer_, count_));
            remaining_ -= count_;
            at_ = 0;
        }
        *pEnded = false;
        *pByte = buffer_[at_++];
        return Y_OK;
    }

private:
    HYBinaryReader reader_;
    YUInt32 remaining_;
    YByte buffer_[128] = {};
    YUInt32 at_ = 0;
    YUInt32 count_ = 0;
};

// The position in the image and the storing of pixels.
class RleCanvas {
public:
    RleCanvas(YImage& image, const PixelData& data)
        : image_(image), data_(data),
          paddedWidth_(static_cast<YUInt32>(uint64_t{data.rowBytes} * 8 / data.bitsPerPixel))
    {
    }

    bool finished() const { return row_ >= image_.height; }
    bool atLineStart() const { return lineStart_; }
    YUInt32 column() const { return x_; }

    // One pixel: an index (RLE8, RLE4) or the red, green, blue bytes (RLE24).
    void store(YUInt32 value)
    {
        if (x_ < image_.width) {
            YByte* row = rowOf(image_, 0, data_.bottomUp ? image_.height - 1 - row_ : row_);
            switch (data_.bitsPerPixel) {
            case 8:
                row[x_] = static_cast<YByte>(value);
                break;
            case 4:
                row[x_ / 2] |= static_cast<YByte>(x_ % 2 == 0 ? (value & 0xF) << 4 : value & 0xF);
                break;
            default:
                row[3 * size_t{x_}] = static_cast<YByte>(value >> 16);
                row[3 * size_t{x_} + 1] = static_cast<YByte>(value >> 8);
                row[3 * size_t{x_} + 2] = static_cast<YByte>(value);
                break;
            }
        }
        if (++x_ == paddedWidth_) nextRow();
        lineStart_ = false;
    }

    void endOfLine()
    {
        if (lineStart_ || x_ != 0) nextRow();
        lineStart_ = true;
    }

    void delta(YUInt32 dx, YUInt32 dy)
    {
        x_ += dx;
        if (x_ >= paddedWidth_) nextRow();
        row_ = static_cast<YUInt32>(std::min<uint64_t>(uint64_t{row_} + dy, image_.height));
        lineStart_ = true;
    }

private:
    void nextRow()
    {
        x_ = 0;
        ++row_;
    }

    YImage& image_;
    const PixelData& data_;
    YUInt32 paddedWidth_;
    YUInt32 x_ = 0;
    YUInt32 row_ = 0;
    bool lineStart_ = true;
};

class RleDecoder {
public:
    RleDecoder(HYBinaryReader reader, const PixelData& data, YImage& image)
        : bytes_(reader, data.size), canvas_(image, data), bitsPerPixel_(data.bitsPerPixel)
    {
    }

    YResult run()
    {
        while (!canvas_.finished()) {
            YByte count = 0;
            if (!read(&count)) return result_;
            if (count != 0) {
                if (!encodedRun(count)) return result_;
                continue;
            }
            YByte code = 0;
            if (!read(&code)) return result_;
            if (code == 0) {
                canvas_.endOfLine();
            } else if (code == 1) {
                return Y_OK;
            } else if (code == 2) {
                YByte dx = 0, dy = 0;
                if (!read(&dx) || !read(&dy)) return result_;
                canvas_.delta(dx, dy);
            } else if (!absoluteRun(code)) {
                return result_;
            }
        }
        return Y_OK;
    }

private:
    // False when decoding stops: the data ended (result Y_OK) or a read failed.
    bool read(YByte* pByte)
    {
        bool ended = false;
        result_ = bytes_.next(pByte, &ended);
        return result_ >= 0 && !ended;
    }

    // One RLE24 pixel: blue, green, red in the data, as 0xRRGGBB.
    bool readTriplet(YUInt32* pValue)
    {
        YByte blue = 0, green = 0, red = 0;
        if (!read(&blue) || !read(&green) || !read(&red)) return false;
        *pValue = YUInt32{red} << 16 | YUInt32{green} << 8 | blue;
        return true;
    }

    bool encodedRun(YUInt32 count)
    {
        YUInt32 value = 0;
        if (bitsPerPixel_ == 24) {
            if (!readTriplet(&value)) return false;
        } else {
            YByte byte = 0;
            if (!read(&byte)) return false;
            value = byte;
        }
        for (YUInt32 i = 0; i < count && !canvas_.finished(); ++i) {
            // RLE4 runs alternate the two nibbles, the high one first.
            canvas_.store(bitsPerPixel_ == 4 ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
        }
        return true;
    }

    bool absoluteRun(YUInt32 count)
    {
        YUInt32 bytesRead = 0;
        YByte pair = 0;
        for (YUInt32 i = 0; i < count; ++i) {
            YUInt32 value = 0;
            if (bitsPerPixel_ == 24) {
                if (!readTriplet(&value)) return false;
                bytesRead += 3;
            } else if (bitsPerPixel_ == 4) {
                if (i % 2 == 0) {
                    if (!read(&pair)) return false;
                    ++bytesRead;
                }
                value = i % 2 == 0 ? pair >> 4 : pair & 0xF;
            } else {
                YByte byte = 0;
                if (!read(&byte)) return false;
                ++bytesRead;
                value = byte;
            }
            if (canvas_.finished()) return true;
            canvas_.store(value);
        }
        // Absolute runs end on a 16-bit boundary of the data.
        YByte padding = 0;
        if (bytesRead % 2 != 0 && !read(&padding)) return false;
        return true;
    }

    CompressedBytes bytes_;
    RleCanvas canvas_;
    YUInt32 bitsPerPixel_;
    YResult result_ = Y_OK;
};

// The depth each RLE compression stores.
YUInt32 rleDepth(YUInt32 compression)
{
    return compression == compressionRle8 ? 8 : compression == compressionRle4 ? 4 : 24;
}

} // namespace

YResult decodeRle(HYBinaryReader reader, const PixelData& data, YImage& image)
{
    if (data.bitsPerPixel != rleDepth(data.compression) || bitsPerPixelOf(image.pixelFormat) != data.bitsPerPixel) {
        return raise(Y_ERROR_NOT_IMPLEMENTED);
    }
    Y_RETURN_IF_FAILED(YMemFill(image.planes[0], 0, image.stride * image.height));
    RleDecoder decoder(reader, data, image);
    return decoder.run();
}

} // namespace y::images::bmpCodec
