/* JPEG images over streams, files and memory buffers.
 *
 * Lossy (baseline and progressive) JPEG is read and written through libjpeg. Reading
 * gives 8-bit grayscale for one-component streams, 24-bit RGB (bytes R, G, B) for
 * YCbCr and RGB streams and one 8-bit channel per component, with no colour space, for
 * streams of 2 or more than 4 components; CMYK and YCCK streams are refused with -6.
 * A stream cut short is finished by libjpeg and still gives an image. Writing takes
 * images of grayscale or RGB colour space, converted to 8 bits per channel, at a
 * quality of 1 to 100, with the resolution as JFIF density in dots per inch.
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

#endif
