/*
 * Drops the fourth byte of each 32-bit RGB pixel inside the sample's own buffer. During connection
 * the input type is checked first; every output type is then derived from it by convertedType,
 * both when offered and when compared. Transform works out its row sizes from the same connected
 * input type. Registration is tied to the lifetime of a TestConverterClass object.
 */
#include "support/media_test_converter.h"

#include "platform/media/registry.h"
#include "platform/media/transform.h"

#include <cstdlib>
#include <cstring>

namespace ytest {

using namespace media;

namespace {

bool isVideoOfDepth(const CMediaType& type, int bitCount)
{
    // The format block may be read as a VIDEOINFOHEADER only after both its kind and its length
    // have been checked.
    if (!(type.formattype == FORMAT_VideoInfo) || type.cbFormat < sizeof(VIDEOINFOHEADER)) return false;
    const auto* format = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    return format->bmiHeader.biBitCount == bitCount && format->bmiHeader.biCompression == BI_RGB;
}

class TestConverter final : public CTransInPlaceFilter {
public:
    TestConverter() : CTransInPlaceFilter(testConverterName, testConverterClass) {}

    HRESULT CheckInputType(const CMediaType* input) override
    {
        return isVideoOfDepth(*input, 32) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override
    {
        CMediaType converted = convertedType(*input);
        return *output == converted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    // The 24-bit image is smaller than the 32-bit one it replaces in the same buffer, so nothing
    // is requested here.
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (!InputPin()->IsConnected()) return E_UNEXPECTED;
        if (position != 0) return VFW_S_NO_MORE_ITEMS;
        *type = convertedType(InputPin()->CurrentMediaType());
        return S_OK;
    }

    // Rows shrink from 4 to 3 bytes a pixel, so moving forward never overwrites bytes
    // not yet read.
    HRESULT Transform(IMediaSample* sample) override
    {
        const auto* input = reinterpret_cast<const VIDEOINFOHEADER*>(InputPin()->CurrentMediaType().pbFormat);
        BITMAPINFOHEADER target = input->bmiHeader;
        target.biBitCount = 24;
        int64_t sourceStride = bitmapStride(input->bmiHeader);
        int64_t targetStride = bitmapStride(target);
        uint8_t* pixels = nullptr;
        sample->GetPointer(&pixels);
        // biHeight is negative for top-down images, hence the absolute value as row count.
        for (int64_t y = 0; y < std::abs(target.biHeight); ++y) {
            for (int64_t x = 0; x < target.biWidth; ++x) {
                // Source and target can overlap, which memmove allows: pixel 1 of row 0 moves from
                // bytes 4-6 to 3-5. At width 8, row 1 starts at byte 32 in the source and 24 in
                // the target.
                std::memmove(pixels + y * targetStride + x * 3, pixels + y * sourceStride + x * 4, 3);
            }
        }
        return sample->SetActualDataLength(static_cast<int32_t>(bitmapImageSize(target)));
    }

private:
    static CMediaType convertedType(const CMediaType& input)
    {
        CMediaType type = input;
        type.subtype = MEDIASUBTYPE_RGB24;
        auto* format = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
        format->bmiHeader.biBitCount = 24;
        // The size follows from biBitCount, so the new depth has to be set first.
        format->bmiHeader.biSizeImage = static_cast<uint32_t>(bitmapImageSize(format->bmiHeader));
        type.lSampleSize = format->bmiHeader.biSizeImage;
        return type;
    }
};

} // namespace

TestConverterClass::TestConverterClass()
{
    registerMediaClass(testConverterClass, testConverterName, createObject<TestConverter, IBaseFilter>,
                       ClassKind::intermediate);
}

TestConverterClass::~TestConverterClass()
{
    unregisterMediaClass(testConverterClass);
}

} // namespace ytest
