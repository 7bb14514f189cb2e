/* BMP (DIB) images over streams, files, memory buffers and caller-supplied pixel rows.
 *
 * Reading accepts every header generation: the headerless Windows 2.x bitmap, the
 * 12-byte core header, the OS/2 2.x header in its truncated lengths, the 40- and
 * 56-byte information headers and the version 4 and 5 headers, with uncompressed,
 * bit-field, RLE8, RLE4 and RLE24 pixel data. 1-, 4- and 8-bit files load as palette
 * indices into RGB entries, 24-bit files as RGB, 16- and 32-bit files as RGB or RGBA of
 * 8 bits per channel, or of 16 bits when a mask is wider than 8 bits. Huffman 1D, JPEG
 * and PNG pixel data is not decoded (-5).
 *
 * Writing produces a 14-byte file header, a 40-byte information header (the 108-byte
 * version 4 header when the pixels carry alpha), a colour table and uncompressed or
 * bit-field rows in one of fifteen pixel kinds; the conversion engine brings the
 * image's pixels to the kind row by row.
 *
 * Alpha in files, colour tables and DIB sections is stored complemented: 255 - alpha
 * is written and maximum - stored value read back. Only YBmpCreateImageFromBits and
 * YBmpSaveImageToBits keep alpha as it is.
 *
 * Every function clears the calling thread's error record on entry and reports a NULL
 * pointer argument (pInfo excepted) with -11 "Argument is NULL". On failure no image
 * or buffer is handed out. A save checks the image and its settings before it creates
 * a file or buffer; a file whose writing fails stays on disk as far as it was written. */
#ifndef VIGILUX_IMAGES_YBMP_H
#define VIGILUX_IMAGES_YBMP_H

#include "core/YStream.h"
#include "images/YImage.h"
#include "platform/gdi/gdi_handles.h"

/* The pixel layouts the writer produces (YBmpWriteInfo.pixelKind). */
typedef enum YBmpPixelKind_ {
    ybpkIndexed1 = 1,       /* 1-bit indices */
    ybpkIndexed4 = 2,       /* 4-bit indices */
    ybpkIndexed8 = 3,       /* 8-bit indices */
    ybpkIndexedAlpha1 = 4,  /* 1-bit indices, colour table with alpha (pixel buffers only) */
    ybpkIndexedAlpha4 = 5,  /* 4-bit indices, colour table with alpha (pixel buffers only) */
    ybpkIndexedAlpha8 = 6,  /* 8-bit indices, colour table with alpha (pixel buffers only) */
    ybpkRgb555 = 7,         /* 16 bits 5-5-5, no bit fields */
    ybpkRgb555Bitfields = 8,/* 16 bits 5-5-5 as bit fields */
    ybpkRgb565 = 9,         /* 16 bits 5-6-5 as bit fields */
    ybpkArgb1555 = 10,      /* 16 bits 1-5-5-5 as bit fields */
    ybpkRgb24 = 11,         /* 24 bits blue, green, red */
    ybpkRgb32 = 12,         /* 32 bits, no bit fields */
    ybpkRgb32Bitfields = 13,/* 32 bits as bit fields */
    ybpkArgb32 = 14,        /* 32 bits with alpha */
    ybpkPArgb32 = 15        /* 32 bits with premultiplied alpha (pixel buffers only) */
} YBmpPixelKind;

/* Write settings. */
typedef struct YBmpWriteInfo_ {
    YInt32 pixelKind; /* a YBmpPixelKind, 1 to 15 */
    YInt32 bottomUp;  /* 1: rows bottom-up, positive height; 0: top-down, negative height */
} YBmpWriteInfo;

/* The header of a file as the Ex loads decoded it. */
typedef struct YBmpInfo_ {
    YInt32 headerKind;       /* 1 Windows 2.x, 2 core, 3 information, 4 version 4, 5 version 5, 22 OS/2 2.x */
    YUInt32 fileSize;        /* 0 for kind 1 */
    YInt32 hotspotX;         /* the file header's reserved words; for OS/2 the hotspot, y turned top-down */
    YInt32 hotspotY;
    YUInt32 pixelDataOffset; /* from the file header's start; 0 for kind 1 */
    YUInt32 headerSize;      /* 0 for kind 1 */
    YInt32 bottomUp;         /* 1 bottom-up, 0 top-down */
    YUInt32 width;
    YUInt32 height;          /* absolute value */
    YUInt32 rowBytes;        /* the stored row size */
    YUInt32 imageSize;       /* pixel data bytes, after the size rules */
    YInt32 planes;
    YInt32 bitsPerPixel;
    YInt32 compression;      /* 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 4 Huffman 1D, 5 JPEG, 6 RLE24, 7 PNG */
    YInt32 horzPixelsPerMetre;
    YInt32 vertPixelsPerMetre;
    YUInt32 coloursUsed;      /* after defaulting */
    YUInt32 coloursImportant;
    YInt32 os2Units;
    YUInt16 os2Reserved;
    YInt32 os2Rendering;
    YUInt32 os2Size1;
    YUInt32 os2Size2;
    YInt32 os2ColourEncoding;
    YUInt32 redMask;
    YUInt32 greenMask;
    YUInt32 blueMask;
    YUInt32 alphaMask;
    YInt32 colourSpaceType;   /* 0 calibrated RGB, 1 sRGB, 2 Windows, 100 linked, 101 embedded profile */
    YInt32 redX;
    YInt32 redY;
    YInt32 redZ;
    YInt32 greenX;
    YInt32 greenY;
    YInt32 greenZ;
    YInt32 blueX;
    YInt32 blueY;
    YInt32 blueZ;
    YUInt32 gammaRed;
    YUInt32 gammaGreen;
    YUInt32 gammaBlue;
    YInt32 intent;           /* 8 when the header has none */
    YUInt32 reserved;        /* the version 5 header's reserved word */
    YUInt32 colourTableSize;  /* bytes */
    void* colourTable;        /* as read (3- or 4-byte entries, blue first) or NULL; the caller frees it with YMemFree */
} YBmpInfo;

Y_BEGIN_C_DECLS

/* One bitmap from the stream's current position. */
YResult YBmpLoadImageFromStream(HYStream hStream, HYImage* pHImage);
YResult YBmpLoadImageFromFileA(const char* szFileName, HYImage* pHImage);
YResult YBmpLoadImageFromFileW(const YWChar* szFileName, HYImage* pHImage);
/* The caller's buffer is neither copied nor kept. */
YResult YBmpLoadImageFromMemory(const void* pBuffer, YSizeType bufferSize, HYImage* pHImage);
/* As above; on success pInfo (may be NULL) gets the decoded header. reserved is ignored. */
YResult YBmpLoadImageFromFileExA(const char* szFileName, YInt32 reserved, YBmpInfo* pInfo, HYImage* pHImage);
YResult YBmpLoadImageFromFileExW(const YWChar* szFileName, YInt32 reserved, YBmpInfo* pInfo, HYImage* pHImage);
YResult YBmpLoadImageFromMemoryEx(const void* pBuffer, YSizeType bufferSize, YInt32 reserved, YBmpInfo* pInfo,
                                  HYImage* pHImage);

/* An image from a caller's rows in BMP layout (stride bytes each, at least a packed
 * row) of 1, 4, 8, 16, 24 or 32 bits per pixel; alpha is taken as it is. */
YResult YBmpCreateImageFromBits(YInt32 bitsPerPixel, YBool paletteHasAlpha, YUInt32 paletteLength,
                                YUInt32 alphaMask, YUInt32 redMask, YUInt32 greenMask, YUInt32 blueMask,
                                YBool premultiplied, YInt32 bottomUp, YUInt32 width, YUInt32 height, YUInt32 stride,
                                const void* pBits, YSingle horzResolution, YSingle vertResolution, HYImage* pHImage);

/* The default settings for an image: its pixel kind and bottom-up 1. The ForBits form
 * also allows the kinds of colour tables with alpha and premultiplied alpha, and sets
 * only the pixel kind. */
YResult YBmpGetDefaultWriteInfo(HYImage hImage, YBmpWriteInfo* pWriteInfo);
YResult YBmpGetDefaultWriteInfoForBits(HYImage hImage, YBmpWriteInfo* pWriteInfo);

/* Saves a complete file to the stream's position, to a file created or overwritten, or
 * to a new buffer that the caller frees with YMemFree; the plain forms use the default
 * settings. Settings the image cannot be written with give -10. */
YResult YBmpSaveImageToStream(HYImage hImage, HYStream hStream);
YResult YBmpSaveImageToFileA(HYImage hImage, const char* szFileName);
YResult YBmpSaveImageToFileW(HYImage hImage, const YWChar* szFileName);
YResult YBmpSaveImageToMemory(HYImage hImage, void** ppBuffer, YSizeType* pBufferSize);
YResult YBmpSaveImageToStreamEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, HYStream hStream);
YResult YBmpSaveImageToFileExA(HYImage hImage, const YBmpWriteInfo* pWriteInfo, const char* szFileName);
YResult YBmpSaveImageToFileExW(HYImage hImage, const YBmpWriteInfo* pWriteInfo, const YWChar* szFileName);
YResult YBmpSaveImageToMemoryEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, void** ppBuffer,
                                YSizeType* pBufferSize);

/* Writes only the pixel rows (stride bytes each, 0 for rows padded to 4 bytes) into the
 * caller's buffer, which must hold stride × height bytes, alpha as it is. Hands out the
 * colour table (3-byte RGB or, with *pPaletteHasAlpha, 4-byte RGBA entries; NULL and 0
 * for kinds without one), which the caller frees with YMemFree. */
YResult YBmpSaveImageToBits(HYImage hImage, YInt32 pixelKind, void* pBits, YUInt32 stride, YInt32 bottomUp,
                            void** ppPalette, YUInt32* pPaletteLength, YBool* pPaletteHasAlpha);

/* GDI bitmaps. The load takes a DIB section or a device-dependent bitmap (which has no
 * colour table to give, so 1-, 4- and 8-bit ones give -6) and only reads it; a
 * platform call that fails gives the code mapped from its error number, with the
 * call's name as external call. The save creates a DIB section in the settings' pixel
 * kind and row order (kinds 4, 5, 6 and 15 give -10), which the caller deletes with
 * DeleteObject; on failure no section is left. */
YResult YBmpLoadImageFromHBitmap(HBITMAP hBitmap, HYImage* pHImage);
YResult YBmpSaveImageToHBitmapEx(HYImage hImage, const YBmpWriteInfo* pWriteInfo, HBITMAP* phBitmap);
YResult YBmpSaveImageToHBitmap(HYImage hImage, HBITMAP* phBitmap);

Y_END_C_DECLS

#endif
