/* JPEG images over streams, files and memory buffers.
 *
 * Lossy (baseline and progressive) JPEG is read and written through libjpeg. Reading
 * gives 8-bit grayscale for one-component streams, 24-bit RGB (bytes R, G, B) for
 * YCbCr and RGB streams and one 8-bit channel per component, with no colour space, for
 * two-component streams (libjpeg-turbo fails on more than four components, -1); CMYK
 * and YCCK streams are refused with -6.
 * A stream cut short is finished by libjpeg and still gives an image. Writing takes
 * images of grayscale or RGB colour space, converted to 8 bits per channel, at a
 * quality of 1 to 100, with the resolution as JFIF density in dots per inch.
 *
 * Lossless JPEG (SOF3) is read and written by a codec of our own: reading takes sample
 * precisions of 2 to 8 bits (above 8: -1), predictors 1 to 7, point transforms, restart
 * intervals and any arrangement of scans, with 1×1 sampling only (else -1); three
 * components are read as RGB as they are stored. Writing keeps the 8-bit grayscale or
 * RGB samples exactly (predictor 4, one scan per component); sides above 65535 fail with
 * -1 "Failed to encode image".
 *
 * Every function clears the calling thread's error record on entry; a NULL pointer
 * argument gives -11 "Argument is NULL". Errors inside libjpeg give -1 "Operation
 * failed"; nothing is ever printed. On failure no image is handed out and the caller's
 * handle variable keeps its value. */
#ifndef VIGILUX_IMAGES_YJPEG_H
#define VIGILUX_IMAGES_YJPEG_H

#include "core/YStream.h"
#include "images/YImage.h"

/* The settings of a save. */
typedef struct YJpegWriteInfo_ {
    YInt32 lossless; /* non-zero: lossless JPEG (SOF3); zero: lossy */
    YInt32 quality;  /* 1 to 100; checked also for lossless saves, used only by lossy ones */
} YJpegWriteInfo;

/* What the Ex loads report of the image read. */
typedef struct YJpegInfo_ {
    YUInt32 width;
    YUInt32 height;
} YJpegInfo;

Y_BEGIN_C_DECLS

/* Loads read one image from the stream's current position, a file or the caller's
 * buffer (neither copied nor kept); the Ex forms also fill pInfo when it is not NULL. */
YResult YJpegLoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YJpegLoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YJpegLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
YResult YJpegLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);
YResult YJpegLoadImageFromFileExA(const char* szFileName, YJpegInfo* pInfo, HYImage* pHImage);
YResult YJpegLoadImageFromFileExW(const YWChar* szFileName, YJpegInfo* pInfo, HYImage* pHImage);
YResult YJpegLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YJpegInfo* pInfo, HYImage* pHImage);

/* Saves check the arguments and whether the image can be written before they create
 * anything: an image without colour space or with a side above 2^31 - 1 gives -6, a
 * quality outside 1 to 100 -10. Files are created or overwritten; a file whose writing
 * fails stays as far as it was written. Memory saves hand out a new buffer that the
 * caller frees with YMemFree. The plain forms save lossy at the quality given. */
YResult YJpegSaveImageToStream(HYImage hImage, YInt32 quality, HYStream hStream);
YResult YJpegSaveImageToFileA(HYImage hImage, YInt32 quality, const char* szFileName);
YResult YJpegSaveImageToFileW(HYImage hImage, YInt32 quality, const YWChar* szFileName);
YResult YJpegSaveImageToMemory(HYImage hImage, YInt32 quality, void** ppBuffer, YSizeType* pBufferSize);
/* Lossless saves ({1, 75}), whatever the file name. */
YResult YJpegSaveImageToStreamLossless(HYImage hImage, HYStream hStream);
YResult YJpegSaveImageToFileLosslessA(HYImage hImage, const char* szFileName);
YResult YJpegSaveImageToFileLosslessW(HYImage hImage, const YWChar* szFileName);
YResult YJpegSaveImageToMemoryLossless(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize);
/* Saves with the settings given. */
YResult YJpegSaveImageToStreamEx(HYImage hImage, const YJpegWriteInfo* pWriteInfo, HYStream hStream);
YResult YJpegSaveImageToFileExA(HYImage hImage, const YJpegWriteInfo* pWriteInfo, const char* szFileName);
YResult YJpegSaveImageToFileExW(HYImage hImage, const YJpegWriteInfo* pWriteInfo, const YWChar* szFileName);
YResult YJpegSaveImageToMemoryEx(HYImage hImage, const YJpegWriteInfo* pWriteInfo, void** ppBuffer,
                                 YSizeType* pBufferSize);

Y_END_C_DECLS

#endif
