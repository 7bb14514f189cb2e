// The JPEG 2000 format's public functions and its operations in the format registry.
#include "images/formats/jpeg2000/YJpeg2000.h"

#include "images/formats/YImageFormatFamilies.h"
#include "images/formats/YImageFormatInternal.h"
#include "images/formats/jpeg2000/YJpeg2000Internal.h"

namespace {

using namespace y::images;

// The save helpers carry the settings untyped: both functions take them as const void* and expect
// a YJpeg2000WriteInfo, so a save in this file must pass no other struct.
constexpr ImageWriter jpeg2000Writer = {jpeg2000Codec::checkCanWrite, jpeg2000Codec::write};

// The settings of a profile for the image, or its error.
YResult settingsOf(HYImage hImage, YJpeg2000Profile profile, YJpeg2000WriteInfo* pSettings)
{
    return YJpeg2000GetProfileWriteInfo(hImage, profile, pSettings);
}

// The library defaults with one layer at the ratio.
YResult settingsWithRatio(HYImage hImage, YSingle compressionRatio, YJpeg2000WriteInfo* pSettings)
{
    // The defaults come first because the profile function overwrites the whole struct, which
    // would wipe a ratio set earlier. They give one layer, so slot 0 is the one that counts: a
    // ratio of 20 replaces the default 10, and 0 lifts the rate limit.
    Y_RETURN_IF_FAILED(settingsOf(hImage, jpeg2000Codec::defaultProfile, pSettings));
    pSettings->compressionRatios[0] = compressionRatio;
    return Y_OK;
}

// Builds the settings, then runs the save with them.
template <typename Build, typename Save>
YResult saveWith(Build build, Save save)
{
    // The settings live in this frame, so the save must be done with the pointer by the time it
    // returns.
    YJpeg2000WriteInfo settings = {};
    // A failed build returns before the save runs, so the destination is not touched.
    Y_RETURN_IF_FAILED(build(&settings));
    return save(&settings);
}

} // namespace

namespace y::images {

// The untyped info argument is ignored, so a load through the registry reports no codestream size.
YResult jpeg2000Read(HYStream hStream, void*, HYImage* pHImage) { return YJpeg2000LoadImageFromStream(hStream, pHImage); }

YResult jpeg2000CheckCanWrite(HYImage hImage, const YWChar*, YBool* pResult)
{
    YJpeg2000WriteInfo settings = {};
    // These are the same defaults jpeg2000Write uses, so the answer applies to the write that
    // follows. The default profile refuses no pixel format; if the call fails for another reason,
    // *pResult is not set here.
    Y_RETURN_IF_FAILED(settingsOf(hImage, jpeg2000Codec::defaultProfile, &settings));
    return jpeg2000Codec::checkCanWrite(hImage, &settings, pResult);
}

YResult jpeg2000Write(HYImage hImage, const YWChar*, HYStream hStream)
{
    YJpeg2000WriteInfo settings = {};
    Y_RETURN_IF_FAILED(settingsOf(hImage, jpeg2000Codec::defaultProfile, &settings));
    // No check runs here: the codec's write expects an image that jpeg2000CheckCanWrite has
    // already accepted.
    return jpeg2000Codec::write(hImage, &settings, hStream);
}

} // namespace y::images

extern "C" {

YResult YJpeg2000LoadImageFromStream(HYStream hStream, HYImage* pHImage)
{
    return loadImageFromStream(jpeg2000Codec::read, hStream, nullptr, pHImage);
}

YResult YJpeg2000LoadImageFromFileA(const char* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(jpeg2000Codec::read, szFileName, nullptr, pHImage);
}

YResult YJpeg2000LoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage)
{
    return loadImageFromFile(jpeg2000Codec::read, szFileName, nullptr, pHImage);
}

YResult YJpeg2000LoadImageFromFileExA(const char* szFileName, YJpeg2000Info* pInfo, HYImage* pHImage)
{
    // pInfo travels as void* and the reader casts it back to YJpeg2000Info*. It is filled after
    // decoding but before the image is built, so a load that fails in the later steps can still
    // have changed it.
    return loadImageFromFile(jpeg2000Codec::read, szFileName, pInfo, pHImage);
}

YResult YJpeg2000LoadImageFromFileExW(const YWChar* szFileName, YJpeg2000Info* pInfo, HYImage* pHImage)
{
    return loadImageFromFile(jpeg2000Codec::read, szFileName, pInfo, pHImage);
}

YResult YJpeg2000LoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage)
{
    return loadImageFromMemory(jpeg2000Codec::read, pBuffer, bufferSize, nullptr, pHImage);
}

YResult YJpeg2000SaveImageToStream(HYImage hImage, YSingle compressionRatio, HYStream hStream)
{
    // Both lambdas capture by reference, which works because saveWith runs them before it returns.
    // The settings are built first, so an unusable image is reported before the stream is looked
    // at.
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsWithRatio(hImage, compressionRatio, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToStream(jpeg2000Writer, hImage, s, hStream); });
}

YResult YJpeg2000SaveImageToFileA(HYImage hImage, YSingle compressionRatio, const char* szFileName)
{
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsWithRatio(hImage, compressionRatio, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToFile(jpeg2000Writer, hImage, s, szFileName); });
}

YResult YJpeg2000SaveImageToFileW(HYImage hImage, YSingle compressionRatio, const YWChar* szFileName)
{
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsWithRatio(hImage, compressionRatio, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToFile(jpeg2000Writer, hImage, s, szFileName); });
}

YResult YJpeg2000SaveImageToMemory(HYImage hImage, YSingle compressionRatio, void** ppBuffer, YSizeType* pBufferSize)
{
    // The buffer pointers are used only by the second lambda, so they keep their values when the
    // settings cannot be built.
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsWithRatio(hImage, compressionRatio, s); },
                    [&](YJpeg2000WriteInfo* s) {
                        return saveImageToMemory(jpeg2000Writer, hImage, s, ppBuffer, pBufferSize);
                    });
}

YResult YJpeg2000SaveImageToStreamWithProfile(HYImage hImage, YJpeg2000Profile profile, HYStream hStream)
{
    // A profile that does not suit the image ends in the first lambda: Fingerprint1000ppi on an
    // RGB image returns -13 and nothing reaches the stream.
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsOf(hImage, profile, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToStream(jpeg2000Writer, hImage, s, hStream); });
}

YResult YJpeg2000SaveImageToFileWithProfileA(HYImage hImage, YJpeg2000Profile profile, const char* szFileName)
{
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsOf(hImage, profile, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToFile(jpeg2000Writer, hImage, s, szFileName); });
}

YResult YJpeg2000SaveImageToFileWithProfileW(HYImage hImage, YJpeg2000Profile profile, const YWChar* szFileName)
{
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsOf(hImage, profile, s); },
                    [&](YJpeg2000WriteInfo* s) { return saveImageToFile(jpeg2000Writer, hImage, s, szFileName); });
}

YResult YJpeg2000SaveImageToMemoryWithProfile(HYImage hImage, YJpeg2000Profile profile, void** ppBuffer,
                                              YSizeType* pBufferSize)
{
    // The face profiles derive their resolution count from the image: 512 x 480 halves 512 to 256,
    // 128 and 64, giving 3. FaceLossless leaves its single ratio at 0, so that layer has no rate
    // limit.
    return saveWith([&](YJpeg2000WriteInfo* s) { return settingsOf(hImage, profile, s); },
                    [&](YJpeg2000WriteInfo* s) {
                        return saveImageToMemory(jpeg2000Writer, hImage, s, ppBuffer, pBufferSize);
                    });
}

YResult YJpeg2000SaveImageToStreamEx(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, HYStream hStream)
{
    // The caller's settings skip saveWith and go to the writer as they are, so judging them is
    // left to its check.
    return saveImageToStream(jpeg2000Writer, hImage, pWriteInfo, hStream);
}

YResult YJpeg2000SaveImageToFileExA(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, const char* szFileName)
{
    return saveImageToFile(jpeg2000Writer, hImage, pWriteInfo, szFileName);
}

YResult YJpeg2000SaveImageToFileExW(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, const YWChar* szFileName)
{
    return saveImageToFile(jpeg2000Writer, hImage, pWriteInfo, szFileName);
}

YResult YJpeg2000SaveImageToMemoryEx(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, void** ppBuffer,
                                     YSizeType* pBufferSize)
{
    // A resolution count too high for the image is lowered, not refused: 6 requested for 20 x 300
    // becomes 5, as floor(log2(20)) + 1 = 5.
    return saveImageToMemory(jpeg2000Writer, hImage, pWriteInfo, ppBuffer, pBufferSize);
}

} // extern "C"
