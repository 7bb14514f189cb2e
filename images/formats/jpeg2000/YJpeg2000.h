/* JPEG 2000 images in the JP2 file format over streams, files and memory buffers.
 *
 * OpenJPEG codes the codestream; the JP2 boxes around it are this library's own, so
 * that the capture resolution travels in a 'resc' box, an 8-bit palette of 256 RGB
 * entries stays with the image as its palette, and channel definitions are honoured.
 *
 * Reading gives, for a file without a kept palette: colour space RGB for sRGB and sYCC
 * (sYCC converted to RGB), grayscale for greyscale, none otherwise; one channel per
 * component, straight alpha with 2 or 4 components, planar with 2 or more; signed
 * channels when every component is signed; bits per channel the smallest of 8, 16 or
 * 32 that holds the widest component, narrower components stretched over the whole
 * range. Subsampled components are widened to the image size. A palette file gives
 * 0x4303003 with its 256 entries. The resolutions come from the 'resc' box (0 without).
 *
 * Writing brings the image to 8 or 16 bits per channel, unsigned or signed, one channel
 * packed or several planar, without palette, through a converted copy when needed; at
 * most 4 channels. A 'resc' box is written when both resolutions are positive and
 * finite.
 *
 * Every function clears the calling thread's error record on entry and reports a NULL
 * pointer argument (pInfo excepted) with -11 "Argument is NULL". A source that holds no
 * JP2 image or a damaged one, and any failure of OpenJPEG, is -1 "Operation failed";
 * boxes this library cannot represent give -6. On failure no image is handed out and
 * *pHImage is left as it was. Streams are read from their position to their end. */
#ifndef VIGILUX_IMAGES_YJPEG2000_H
#define VIGILUX_IMAGES_YJPEG2000_H

#include "core/YStream.h"
#include "images/YImage.h"

#define Y_JPEG2000_MAX_LAYER_COUNT 16

/* Encoder settings. */
typedef struct YJpeg2000WriteInfo_ {
    YBool irreversible;      /* non-zero: irreversible 9/7 wavelet; zero: reversible 5/3 */
    YInt32 resolutionCount;  /* resolution levels (decomposition levels + 1); brought into
                                1 to log2(smaller side) + 1 when written */
    YInt32 progressionOrder; /* 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL */
    YInt32 layerCount;       /* quality layers, 1 to 16 */
    YSingle compressionRatios[Y_JPEG2000_MAX_LAYER_COUNT]; /* per layer; 0: no rate limit */
} YJpeg2000WriteInfo;

/* Encoder profiles; any other number selects the library defaults (reversible, 6
 * resolutions, LRCP, one layer at ratio 10). */
typedef YInt32 YJpeg2000Profile;
enum {
    yj2kpFingerprint1000ppi = 1000,
    yj2kpFaceLossy = 2000,
    yj2kpFaceLossless = 2001
};

/* What the Ex loads report: the codestream's image width and height. */
typedef struct YJpeg2000Info_ {
    YUInt32 width;
    YUInt32 height;
} YJpeg2000Info;

Y_BEGIN_C_DECLS

/* The settings of a profile for an image. Fingerprint1000ppi takes only 8-bit grayscale
 * (0x301001), FaceLossy and FaceLossless only 8 or 16 bits per channel (-13 with the
 * profile's message otherwise). */
YResult YJpeg2000GetProfileWriteInfo(HYImage hImage, YJpeg2000Profile profile, YJpeg2000WriteInfo* pWriteInfo);

YResult YJpeg2000LoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YJpeg2000LoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YJpeg2000LoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
/* pInfo (may be NULL) is filled once the codestream has been decoded. */
YResult YJpeg2000LoadImageFromFileExA(const char* szFileName, YJpeg2000Info* pInfo, HYImage* pHImage);
YResult YJpeg2000LoadImageFromFileExW(const YWChar* szFileName, YJpeg2000Info* pInfo, HYImage* pHImage);
/* Decodes straight from the caller's buffer, which is neither copied nor kept. */
YResult YJpeg2000LoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);

/* Library-default settings with one layer at the given ratio. */
YResult YJpeg2000SaveImageToStream(HYImage hImage, YSingle compressionRatio, HYStream hStream);
YResult YJpeg2000SaveImageToFileA(HYImage hImage, YSingle compressionRatio, const char* szFileName);
YResult YJpeg2000SaveImageToFileW(HYImage hImage, YSingle compressionRatio, const YWChar* szFileName);
YResult YJpeg2000SaveImageToMemory(HYImage hImage, YSingle compressionRatio, void** ppBuffer,
                                   YSizeType* pBufferSize);
/* The settings of a profile. */
YResult YJpeg2000SaveImageToStreamWithProfile(HYImage hImage, YJpeg2000Profile profile, HYStream hStream);
YResult YJpeg2000SaveImageToFileWithProfileA(HYImage hImage, YJpeg2000Profile profile, const char* szFileName);
YResult YJpeg2000SaveImageToFileWithProfileW(HYImage hImage, YJpeg2000Profile profile, const YWChar* szFileName);
YResult YJpeg2000SaveImageToMemoryWithProfile(HYImage hImage, YJpeg2000Profile profile, void** ppBuffer,
                                              YSizeType* pBufferSize);
/* The given settings. layerCount outside 1 to 16, or a negative or NaN ratio among the
 * first layerCount, gives -10 "Invalid argument". */
YResult YJpeg2000SaveImageToStreamEx(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, HYStream hStream);
YResult YJpeg2000SaveImageToFileExA(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, const char* szFileName);
YResult YJpeg2000SaveImageToFileExW(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, const YWChar* szFileName);
YResult YJpeg2000SaveImageToMemoryEx(HYImage hImage, const YJpeg2000WriteInfo* pWriteInfo, void** ppBuffer,
                                     YSizeType* pBufferSize);

Y_END_C_DECLS

#endif
