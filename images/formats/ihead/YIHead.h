/* NIST IHead images over streams, files and memory buffers: the raster format of NIST's
 * older fingerprint and character databases, an ASCII header of 288 bytes after an
 * 8-byte field holding that length, then the pixel data.
 *
 * Reading takes grayscale of 1, 2, 4 or 8 bits per pixel, uncompressed (rows padded to
 * the alignment, a multiple of 8 bits) or, for 8 bits, compressed with the lossless
 * predictive Huffman code of compression 6. The image is grayscale of that depth
 * (0x1001, 0x101001, 0x201001, 0x301001; signed when the signed flag is 1) with the
 * density as both resolutions. Writing always produces 8-bit uncompressed grayscale,
 * converted from the image.
 *
 * Results: -15 when the stream ends inside the header or the data; -13 for a header
 * length other than 288, a required number absent, a number that does not parse or is
 * negative, a flag other than 0, "0" or "1", and compressed data that is damaged or ends
 * before the last pixel; -6 for a depth, compression, alignment, unit size or flag that
 * is not supported (among them alignment 0 and compression 6 below 8 bits); -10 for a
 * predictor outside 1 to 7.
 *
 * Every function clears the calling thread's error record on entry and reports a NULL
 * pointer argument (pInfo excepted) with -11 "Argument is NULL". On failure no image is
 * handed out and *pHImage and *pInfo are left as they were. */
#ifndef VIGILUX_IMAGES_YIHEAD_H
#define VIGILUX_IMAGES_YIHEAD_H

#include "core/YStream.h"
#include "images/YImage.h"

/* The header as read, in file order. The three texts are copies of the stored fields
 * with a terminating zero added; the caller frees them with YMemFree. */
typedef struct YIHeadInfo_ {
    YInt32 headerLength; /* 288 */
    YAChar* identifier;   /* 80 characters */
    YAChar* creationDate; /* 26 characters */
    YInt32 width;
    YInt32 height;
    YInt32 depth; /* bits per pixel */
    YInt32 density; /* pixels per inch */
    YInt32 compression; /* 0 none, 6 lossless predictive Huffman */
    YInt32 compressedLength;
    YInt32 alignment; /* bits */
    YInt32 unitSize;
    YInt32 significantBitFlag;
    YInt32 byteOrderFlag;
    YInt32 pixelOffset;
    YInt32 whitePixelValue;
    YInt32 signedFlag;
    YInt32 rowColumnMajorFlag;
    YInt32 topToBottomFlag;
    YInt32 leftToRightFlag;
    YAChar* parent; /* 80 characters */
    YInt32 parentX;
    YInt32 parentY;
} YIHeadInfo;

/* The settings of a save: reserved must be 0. */
typedef struct YIHeadWriteInfo_ {
    YInt32 reserved;
} YIHeadWriteInfo;

Y_BEGIN_C_DECLS

/* One image from the stream's current position, a file or the caller's buffer (neither
 * copied nor kept); the Ex forms also fill pInfo when it is not NULL and ignore
 * reserved. */
YResult YIHeadLoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YIHeadLoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YIHeadLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
YResult YIHeadLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);
YResult YIHeadLoadImageFromFileExA(const char* szFileName, YInt32 reserved, YIHeadInfo* pInfo, HYImage* pHImage);
YResult YIHeadLoadImageFromFileExW(const YWChar* szFileName, YInt32 reserved, YIHeadInfo* pInfo, HYImage* pHImage);
YResult YIHeadLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32 reserved, YIHeadInfo* pInfo,
                                    HYImage* pHImage);

/* Saves check the image first: wider or higher than 9999999, resolutions that differ or
 * no colour space give -6, settings other than {0} -10; only then is the file (created
 * or overwritten) or the memory buffer (freed by the caller with YMemFree) made. The
 * density written is the resolution rounded to whole pixels per inch, 0 above
 * 9999999. The forms without settings use {0}. */
YResult YIHeadSaveImageToStream(HYImage hImage, HYStream hStream);
YResult YIHeadSaveImageToFileA(HYImage hImage, const char* szFileName);
YResult YIHeadSaveImageToFileW(HYImage hImage, const YWChar* szFileName);
YResult YIHeadSaveImageToMemory(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize);
YResult YIHeadSaveImageToStreamEx(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, HYStream hStream);
YResult YIHeadSaveImageToFileExA(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, const char* szFileName);
YResult YIHeadSaveImageToFileExW(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, const YWChar* szFileName);
YResult YIHeadSaveImageToMemoryEx(HYImage hImage, const YIHeadWriteInfo* pWriteInfo, void** ppBuffer,
                                  YSizeType* pBufferSize);

Y_END_C_DECLS

#endif
