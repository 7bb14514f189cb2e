/* TIFF images over streams, files and memory buffers, read only: every page (image file
 * directory) of a file, through the TIFF format's image file (YImageFile.h) or, for the
 * first page, through the load functions below.
 *
 * Pages may be stored in strips or tiles, packed or one plane per sample, uncompressed,
 * LZW (with the horizontal or floating-point predictor) or PackBits, with fill order 1
 * or 2, in either byte order. Samples are unsigned, signed or floating point; grayscale
 * (white-is-zero or black-is-zero) and RGB pages may carry one alpha sample, palette
 * pages take their colour map's value size. BigTIFF is not read (-13).
 *
 * Results: -15 when the stream ends inside the header, a directory, a value or the pixel
 * data; -13 for a malformed file (byte-order mark, magic, tag order and forms, missing
 * or inconsistent structure, value arrays longer than the stream, units whose decoded
 * size does not fit 32 bits); -6 for what the reader does not support (compression,
 * orientation, fill order, planar configuration, bit depth, sample format, extra sample
 * type, predictor, photometric interpretation, colour map type). LZW and PackBits data
 * that end early or are malformed are not an error: the bytes left undecoded are zero.
 *
 * Every function clears the calling thread's error record on entry and reports a NULL
 * pointer argument (pInfo excepted) with -11 "Argument is NULL". On failure no image is
 * handed out and nothing of *pInfo is allocated. */
#ifndef VIGILUX_IMAGES_YTIFF_H
#define VIGILUX_IMAGES_YTIFF_H

#include "core/YStream.h"
#include "images/YImage.h"
#include "images/formats/YImageFile.h"

/* A tag's value as stored: its field type (7 with count 0 when the tag is absent), the
 * number of values (of ASCII values: the number of zero-terminated strings) and the
 * values in machine byte order (ASCII with a terminating zero), or NULL for a field
 * type outside 1 to 12. */
typedef struct YTiffTagValue_ {
    YInt32 type;
    YInt32 count;
    void* values;
} YTiffTagValue;

/* One sample of a pixel. */
typedef struct YTiffSample_ {
    YInt32 bitsPerSample;
    YInt32 sampleFormat;    /* 1 unsigned integer, 2 signed integer, 3 floating point */
    YInt32 extraSampleType; /* -1 for colour samples, else 0 unspecified, 1 associated alpha, 2 unassociated */
} YTiffSample;

/* One strip or tile. */
typedef struct YTiffStrip_ {
    YUInt32 offset;
    YUInt32 byteCount; /* 0 when the byte counts are absent */
} YTiffStrip;

/* A tag the reader does not understand (or a repeated one), kept on request. */
typedef struct YTiffTag_ {
    YUInt16 tag;
    YUInt16 padding;
    YTiffTagValue value;
} YTiffTag;

/* What a page's directory holds. Each string field is a block of zero-terminated
 * strings followed by their number (NULL and 0 when absent). Every pointer belongs to
 * the caller, who frees it with YMemFree. */
typedef struct YTiffInfo_ {
    YInt32 subfileType;
    YUInt32 width;
    YUInt32 height;
    YInt32 samplesPerPixel;
    YInt32 extraSampleCount;
    YTiffSample* samples; /* samplesPerPixel records */
    YInt32 compression;
    YInt32 photometric;
    YInt32 threshholding;
    YInt32 cellWidth;
    YInt32 cellLength;
    YInt32 fillOrder;
    YAChar* documentName;
    YInt32 documentNameCount;
    YAChar* imageDescription;
    YInt32 imageDescriptionCount;
    YAChar* make;
    YInt32 makeCount;
    YAChar* model;
    YInt32 modelCount;
    YInt32 layout; /* 1 strips, 2 tiles */
    YInt32 stripCount;
    YTiffStrip* strips;
    YInt32 orientation;
    YUInt32 rowsPerStrip; /* 0 for tiles, 4294967295 when absent */
    YUInt32 xResolutionNumerator;
    YUInt32 xResolutionDenominator;
    YUInt32 yResolutionNumerator;
    YUInt32 yResolutionDenominator;
    YInt32 planarConfiguration;
    YAChar* pageName;
    YInt32 pageNameCount;
    YUInt32 xPositionNumerator;
    YUInt32 xPositionDenominator;
    YUInt32 yPositionNumerator;
    YUInt32 yPositionDenominator;
    YInt32 resolutionUnit;
    YInt32 pageNumber; /* -1 when absent */
    YInt32 pageCount;  /* 0 when absent */
    YAChar* software;
    YInt32 softwareCount;
    YAChar* dateTime; /* "YYYY:MM:DD HH:MM:SS" or NULL */
    YAChar* artist;
    YInt32 artistCount;
    YAChar* hostComputer;
    YInt32 hostComputerCount;
    YInt32 predictor;
    YTiffTagValue colorMap;
    YUInt32 tileWidth; /* tile fields 0 for strips */
    YUInt32 tileLength;
    YUInt32 tilesAcross;
    YUInt32 tilesDown;
    YTiffTagValue minSampleValue;
    YTiffTagValue maxSampleValue;
    YAChar* rightsNotice;
    YInt32 rightsNoticeCount;
    YInt32 otherTagCount;
    YTiffTag* otherTags; /* NULL when none is kept */
} YTiffInfo;

/* Load flags, a bit set. */
typedef enum YTiffLoadFlags_ {
    /* Photometric interpretations above 3 load as images without colour space, every
     * sample a channel. */
    ytlfOtherPhotometric = 1,
    /* With an info record: keep every tag not understood, and every repeated tag. */
    ytlfKeepOtherTags = 0x10000
} YTiffLoadFlags;

Y_BEGIN_C_DECLS

/* The first page of the TIFF file at the stream's current position, in a file or in the
 * caller's buffer (neither copied nor kept). A file without a page gives -10. The Ex
 * forms take load flags and fill pInfo when it is not NULL. */
YResult YTiffLoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YTiffLoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YTiffLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
YResult YTiffLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);
YResult YTiffLoadImageFromStreamEx(HYStream hStream, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage);
YResult YTiffLoadImageFromFileExA(const char* szFileName, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage);
YResult YTiffLoadImageFromFileExW(const YWChar* szFileName, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage);
YResult YTiffLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32 flags, YTiffInfo* pInfo,
                                   HYImage* pHImage);

/* The next page of an image file opened with the TIFF format; NULL with result 0 when
 * there is none. An image file of another format gives -10, a closed one -7. A page
 * that fails ends the file. */
YResult YTiffImageFileReadNextImage(HYImageFile hImageFile, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage);

Y_END_C_DECLS

#endif
