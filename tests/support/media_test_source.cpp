/*
 * Generates numbered RGB frames on a single output pin. TestSource fixes the media type when
 * constructed, and its Stream pin offers and accepts that type, sizes buffers from the same stream
 * settings and fills samples on request. Filling stops at the frame limit or at a chosen failing
 * frame.
 */
#include "support/media_test_source.h"

#include <algorithm>

namespace ytest {

using namespace media;

namespace {

constexpr CLSID testSourceClass{0x8344a0e7, 0x7b8f, 0x4fce, {0x99, 0x94, 0xa1, 0x02, 0x2f, 0x10, 0x55, 0xeb}};

} // namespace

uint8_t framePatternByte(int index, size_t offset)
{
    // Index 258 gives 2, 1, 0, 0 in the first four bytes. Later bytes wrap modulo 256: index 1 at
    // offset 4 gives 31 + 28 = 59.
    if (offset < 4) return static_cast<uint8_t>(static_cast<uint32_t>(index) >> (8 * offset));
    return static_cast<uint8_t>(static_cast<uint32_t>(index) * 31u + offset * 7);
}

TestStream unpacedStream(int frames)
{
    TestStream stream;
    stream.frames = frames;
    stream.timed = false;
    return stream;
}

CMediaType rgbVideoType(int width, int height, int bitCount, uint32_t compression, const GUID& subtype)
{
    VIDEOINFOHEADER format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = static_cast<uint16_t>(bitCount);
    format.bmiHeader.biCompression = compression;
    // bitmapImageSize reads the fields set above, so this comes after them.
    format.bmiHeader.biSizeImage = static_cast<uint32_t>(bitmapImageSize(format.bmiHeader));
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = true;
    type.lSampleSize = format.bmiHeader.biSizeImage;
    type.SetFormat(&format, sizeof format);
    return type;
}

int64_t imageSizeOf(const TestStream& stream)
{
    BITMAPINFOHEADER header{};
    header.biWidth = stream.width;
    header.biHeight = stream.height;
    header.biBitCount = static_cast<uint16_t>(stream.bitCount);
    return bitmapImageSize(header);
}

class TestSource::Stream final : public CSourceStream {
public:
    Stream(TestSource* source, const TestStream& stream) : CSourceStream(source, L"Output"), source_(source), stream_(stream)
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return *type == source_->type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = source_->type_;
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties) override
    {
        // At least two buffers are requested, and a larger count already in properties is kept.
        properties->cBuffers = std::max(properties->cBuffers, 2);
        properties->cbBuffer = static_cast<int32_t>(imageSizeOf(stream_));
        return S_OK;
    }

    HRESULT Active() override
    {
        // Reset before the base class starts the worker thread, which reads next_ in FillBuffer.
        next_ = 0;
        return CSourceStream::Active();
    }

    HRESULT FillBuffer(IMediaSample* sample) override
    {
        // S_FALSE tells the base class that the stream has ended. A negative frame count skips
        // this test, so the stream goes on. Being checked first, the end also wins over a failAt
        // at or past the frame count.
        if (stream_.frames >= 0 && next_ >= stream_.frames) return S_FALSE;
        if (next_ == stream_.failAt) return E_FAIL;
        uint8_t* pixels = nullptr;
        sample->GetPointer(&pixels);
        auto size = static_cast<int32_t>(imageSizeOf(stream_));
        for (int32_t offset = 0; offset < size; ++offset) pixels[offset] = framePatternByte(next_, static_cast<size_t>(offset));
        // The whole image is written even for a short frame; only the reported length drops, from
        // 96 to 95 bytes for the default 8 × 4 frame at 24 bits.
        sample->SetActualDataLength(stream_.shortFrames.count(next_) != 0 ? size - 1 : size);
        if (stream_.timed) {
            REFERENCE_TIME start = next_ * stream_.frameDuration;
            // The end time is capped at INT64_MAX, because a very long frameDuration would
            // overflow the sum. With the default duration frame 2 runs from 800000 to 1200000.
            REFERENCE_TIME end = start > INT64_MAX - stream_.frameDuration ? INT64_MAX : start + stream_.frameDuration;
            sample->SetTime(&start, &end);
        }
        ++next_;
        ++source_->delivered_;
        return S_OK;
    }

private:
    // Not a counted reference: the filter owns this pin, so the pointer stays valid.
    TestSource* source_;
    TestStream stream_;
    int next_ = 0;
};

TestSource::TestSource(const TestStream& stream)
    : CSource(L"Test Source", testSourceClass),
      type_(rgbVideoType(stream.width, stream.height, stream.bitCount, BI_RGB,
                         stream.bitCount == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24))
{
    // The frame duration goes into the type before the pin that offers it exists.
    reinterpret_cast<VIDEOINFOHEADER*>(type_.pbFormat)->AvgTimePerFrame = stream.frameDuration;
    AddPin(std::make_unique<Stream>(this, stream));
}

ComPtr<TestSource> TestSource::create(const TestStream& stream)
{
    return ComPtr<TestSource>::adopt(new TestSource(stream));
}

IPin* TestSource::output()
{
    return GetPin(0);
}

} // namespace ytest
