/* PNG images over streams, files and memory buffers (libpng with zlib).
 *
 * Reading delivers the samples as the file stores them: grayscale of 1, 2, 4, 8 and 16
 * bits (0x1001, 0x101001, 0x201001, 0x301001, 0x401001), RGB of 8 and 16 bits
 * (0x303003, 0x403003), palette indices of 1, 2, 4 and 8 bits into the PLTE entries
 * (0x1303003, 0x2303003, 0x3303003, 0x4303003), grayscale with alpha (0x302101,
 * 0x402101) and RGB with alpha (0x304103, 0x404103). 16-bit samples are little-endian
 * in the image. The pHYs chunk gives the resolutions (pixels per inch); without it they
 * are 0. Transparency chunks and other ancillary chunks are ignored; images wider or
 * higher than 1000000 pixels are refused.
 *
 * Writing first brings the image to a format PNG holds (straight alpha, packed,
 * unsigned samples of at most 16 bits, default value range) through a converted copy
 * when needed; the caller's image is never changed.
 *
 * Every function clears the calling thread's error record on entry and reports a NULL
 * pointer argument (pInfo excepted) with -11 "Argument is NULL". Any failure inside
 * libpng, a stream's failure or short read included, is -1 "Operation failed"; nothing
 * is printed. On failure no image is handed out and *pHImage is left as it was. A save
 * checks the image before it creates a file or buffer; a file whose writing fails stays
 * on disk as far as it was written. */
#ifndef VIGILUX_IMAGES_YPNG_H
#define VIGILUX_IMAGES_YPNG_H

#include "core/YStream.h"
#include "images/YImage.h"

/* What the Ex loads report of the image read. */
typedef struct YPngInfo_ {
    YUInt32 width;
    YUInt32 height;
} YPngInfo;

/* Write settings. The saves that take a level use {0, level}; the PNG format object
 * writes with {0, 6}. */
typedef struct YPngWriteInfo_ {
    YBool interlaced;         /* non-zero: Adam7 interlacing */
    YInt32 compressionLevel; /* zlib level, handed to libpng unchanged */
} YPngWriteInfo;

Y_BEGIN_C_DECLS

/* One image from the stream's current position. */
YResult YPngLoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YPngLoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YPngLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
/* The caller's buffer is neither copied nor kept. */
YResult YPngLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);
/* As above; on success pInfo (may be NULL) gets the image's width and height. */
YResult YPngLoadImageFromFileExA(const char* szFileName, YPngInfo* pInfo, HYImage* pHImage);
YResult YPngLoadImageFromFileExW(const YWChar* szFileName, YPngInfo* pInfo, HYImage* pHImage);
YResult YPngLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YPngInfo* pInfo, HYImage* pHImage);

/* Saves to the stream's position, to a file created or overwritten, or to a new buffer
 * that the caller frees with YMemFree. */
YResult YPngSaveImageToStream(HYImage hImage, YInt32 compressionLevel, HYStream hStream);
YResult YPngSaveImageToFileA(HYImage hImage, YInt32 compressionLevel, const char* szFileName);
YResult YPngSaveImageToFileW(HYImage hImage, YInt32 compressionLevel, const YWChar* szFileName);
YResult YPngSaveImageToMemory(HYImage hImage, YInt32 compressionLevel, void** ppBuffer, YSizeType* pBufferSize);
YResult YPngSaveImageToStreamEx(HYImage hImage, const YPngWriteInfo* pWriteInfo, HYStream hStream);
YResult YPngSaveImageToFileExA(HYImage hImage, const YPngWriteInfo* pWriteInfo, const char* szFileName);
YResult YPngSaveImageToFileExW(HYImage hImage, const YPngWriteInfo* pWriteInfo, const YWChar* szFileName);
YResult YPngSaveImageToMemoryEx(HYImage hImage, const YPngWriteInfo* pWriteInfo, void** ppBuffer,
                                YSizeType* pBufferSize);

Y_END_C_DECLS

#endif
