// The encoder settings of the three biometric profiles and of the library defaults.
#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"

#include <algorithm>
#include <bit>

namespace {

using namespace y::images;

// 8 / 0.55, 8 / 0.35, 8 / 0.25, 8 / 0.15, 8 / 0.10, 8 / 0.06, 8 / 0.04, 8 / 0.025 and
// 8 / 0.015 (compression ratios of 8-bit samples at those bits per pixel), each
// rounded to single precision; given by their bit patterns so that no compiler's
// rounding can move them.
constexpr YUInt32 bitPatterns[] = {0x4168BA2E, 0x41B6DB6E, 0x42000000, 0x42555555, 0x42A00000,
                                   0x43055556, 0x43480000, 0x43A00000, 0x44055556};
constexpr YUInt32 ratioTen = 0x41200000;

constexpr YInt32 progressionRlcp = 1;
constexpr YInt32 progressionRpcl = 2;

// How often the larger side can be halved while it is above 64 pixels.
YInt32 halvingsAbove64(YUInt32 width, YUInt32 height)
{
    YInt32 count = 0;
    for (YUInt32 side = std::max(width, height); side > 64; side /= 2) ++count;
    return count;
}

// Layers at the ratios above; the face profile puts a layer at ratio 10 before them.
void setLayers(YJpeg2000WriteInfo* info, bool leadingTen)
{
    YInt32 layer = 0;
    if (leadingTen) info->compressionRatios[layer++] = std::bit_cast<YSingle>(ratioTen);
    for (YUInt32 pattern : bitPatterns) info->compressionRatios[layer++] = std::bit_cast<YSingle>(pattern);
    info->layerCount = layer;
}

bool has8Or16Bits(YPixelFormat format) { return bitsPerChannelOf(format) == 8 || bitsPerChannelOf(format) == 16; }

YResult profileRefused(const YWChar* message) { return y::raise(Y_ERROR_FORMAT, message); }

} // namespace

extern "C" YResult YJpeg2000GetProfileWriteInfo(HYImage hImage, YJpeg2000Profile profile,
                                                YJpeg2000WriteInfo* pWriteInfo)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    if (pWriteInfo == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    const YImage& image = *imageOf(hImage);
    const YPixelFormat format = image.pixelFormat;
    YJpeg2000WriteInfo info = {};
    switch (profile) {
    case yj2kpFingerprint1000ppi:
        if (format != ypfGrayscale) {
            return profileRefused(L"Profile Fingerprint1000ppi can be applied only to grayscale images with 8 bit depth");
        }
        info.irreversible = Y_TRUE;
        info.resolutionCount = 6;
        info.progressionOrder = progressionRpcl;
        setLayers(&info, false);
        break;
    case yj2kpFaceLossy:
        if (!has8Or16Bits(format)) {
            return profileRefused(L"Profile FaceLossy can be applied only to images with 8-16 bit depth");
        }
        info.irreversible = Y_TRUE;
        info.resolutionCount = halvingsAbove64(image.width, image.height);
        info.progressionOrder = progressionRlcp;
        setLayers(&info, true);
        break;
    case yj2kpFaceLossless:
        if (!has8Or16Bits(format)) {
            return profileRefused(L"Profile FaceLossless can be applied only to images with 8-16 bit depth");
        }
        info.irreversible = Y_FALSE;
        info.resolutionCount = halvingsAbove64(image.width, image.height);
        info.progressionOrder = progressionRlcp;
        info.layerCount = 1;
        break;
    default:
        // OpenJPEG's defaults: reversible, 6 resolutions, LRCP; one layer at ratio 10.
        info.irreversible = Y_FALSE;
        info.resolutionCount = 6;
        info.progressionOrder = 0;
        info.layerCount = 1;
        info.compressionRatios[0] = std::bit_cast<YSingle>(ratioTen);
        break;
    }
    *pWriteInfo = info;
    return Y_OK;
}
