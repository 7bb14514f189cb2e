/* The image format registry: seven static format objects (BMP, TIFF, JPEG, PNG, WSQ,
 * NIST IHead, JPEG 2000, in that order), the choice of a format by file name, and
 * loading and saving images through a format object whatever the format.
 *
 * Each format object carries its name, default extension and file filter and the
 * operations that its codec fills. The objects are their own owners: YObjectFree leaves
 * them alone. They never change after start, so any thread may use them.
 *
 * Every function clears the calling thread's error record on entry (the type descriptor
 * getter excepted). Narrow (A) functions take file names in UTF-8. */
#ifndef VIGILUX_IMAGES_YIMAGEFORMAT_H
#define VIGILUX_IMAGES_YIMAGEFORMAT_H

#include "core/YStream.h"
#include "images/YImage.h"

typedef HYObject HYImageFormat;

/* Prepares reading a stream that holds several images; hands out a state of the codec's
 * making that close-file frees. */
typedef YResult (*YImageFormatOpenFileProc)(HYStream hStream, void** ppState);
typedef void (*YImageFormatCloseFileProc)(void* pState);
/* The next image of the stream. With open-file: NULL and 0 when no image is left;
 * without it the one image of the stream, pState unused. */
typedef YResult (*YImageFormatReadProc)(HYStream hStream, void* pState, HYImage* pHImage);
/* *pResult = 1 when the format can write the image with the settings that szExtension
 * (".ext" with its dot, or NULL) selects, else 0. */
typedef YResult (*YImageFormatCheckCanWriteProc)(HYImage hImage, const YWChar* szExtension, YBool* pResult);
/* Writes one image; called only after check-can-write accepted it. */
typedef YResult (*YImageFormatWriteProc)(HYImage hImage, const YWChar* szExtension, HYStream hStream);
/* Writes count images to one stream; called only after check-can-write accepted each. */
typedef YResult (*YImageFormatWriteMultipleProc)(YInt32 count, const HYImage* arhImages, const YWChar* szExtension,
                                                 HYStream hStream);

/* The instance behind a format handle. An operation is NULL when the format lacks it. */
typedef struct YImageFormat_ {
    YObject base;
    const YWChar* name;
    const YWChar* defaultFileExtension; /* without the dot */
    const YWChar* fileFilter;           /* patterns separated by ";" */
    YImageFormatOpenFileProc openFile;
    YImageFormatCloseFileProc closeFile;
    YImageFormatReadProc read;
    YImageFormatCheckCanWriteProc checkCanWrite;
    YImageFormatWriteProc write;
    YImageFormatWriteMultipleProc writeMultiple;
} YImageFormat;

/* Flags of YImageFormatSelectA/W: 1 the format must read, 2 it must write, 3 both. */

Y_BEGIN_C_DECLS

HYType YImageFormatTypeDescriptor(void);

/* The registry. An index outside 0 to 6 gives -12. */
YResult YImageFormatGetFormatCount(YInt32* pValue);
YResult YImageFormatGetFormat(YInt32 index, HYImageFormat* pHImageFormat);
YResult YImageFormatGetBmp(HYImageFormat* pValue);
YResult YImageFormatGetTiff(HYImageFormat* pValue);
YResult YImageFormatGetJpeg(HYImageFormat* pValue);
YResult YImageFormatGetPng(HYImageFormat* pValue);
YResult YImageFormatGetWsq(HYImageFormat* pValue);
YResult YImageFormatGetIHead(HYImageFormat* pValue);
YResult YImageFormatGetJpeg2000(HYImageFormat* pValue);

/* The first format in registry order whose file filter matches the name (letter case
 * ignored) and that offers what flags asks for; NULL with result 0 when none does. */
YResult YImageFormatSelectA(const char* szFileName, YInt32 flags, HYImageFormat* pHImageFormat);
YResult YImageFormatSelectW(const YWChar* szFileName, YInt32 flags, HYImageFormat* pHImageFormat);

/* Texts by the text-out rule: with pValue NULL the length only; A forms in UTF-8. */
YResult YImageFormatGetNameA(HYImageFormat hImageFormat, char* pValue);
YResult YImageFormatGetNameW(HYImageFormat hImageFormat, YWChar* pValue);
YResult YImageFormatGetDefaultFileExtensionA(HYImageFormat hImageFormat, char* pValue);
YResult YImageFormatGetDefaultFileExtensionW(HYImageFormat hImageFormat, YWChar* pValue);
YResult YImageFormatGetFileFilterA(HYImageFormat hImageFormat, char* pValue);
YResult YImageFormatGetFileFilterW(HYImageFormat hImageFormat, YWChar* pValue);

/* 1 when the format has read; has write or write-multiple; has write-multiple. */
YResult YImageFormatCanRead(HYImageFormat hImageFormat, YBool* pValue);
YResult YImageFormatCanWrite(HYImageFormat hImageFormat, YBool* pValue);
YResult YImageFormatCanWriteMultiple(HYImageFormat hImageFormat, YBool* pValue);

/* The first image of a stream (read from its current position; it stays the caller's),
 * a file or a caller's buffer. A NULL pHImage (checked first) and a source without an
 * image give -10. */
YResult YImageFormatLoadImageFromStream(HYImageFormat hImageFormat, HYStream hStream, HYImage* pHImage);
YResult YImageFormatLoadImageFromFileA(HYImageFormat hImageFormat, const char* szFileName, HYImage* pHImage);
YResult YImageFormatLoadImageFromFileW(HYImageFormat hImageFormat, const YWChar* szFileName, HYImage* pHImage);
YResult YImageFormatLoadImageFromMemory(HYImageFormat hImageFormat, const void* pBuffer, YSizeType bufferSize,
                                        HYImage* pHImage);
/* As the file load; a NULL hImageFormat is replaced by the format selected for reading
 * by the file name, and none gives -6. */
YResult YImageCreateFromFileA(const char* szFileName, HYImageFormat hImageFormat, HYImage* pHImage);
YResult YImageCreateFromFileW(const YWChar* szFileName, HYImageFormat hImageFormat, HYImage* pHImage);

/* Saves. The format must write (-6) and accept the image (its check failing passes its
 * code on, a refusal gives -10) before a file is created or overwritten or a memory
 * buffer made; the caller frees a memory buffer with YMemFree. A file save passes the
 * name's extension to the codec, which may choose its settings by it. */
YResult YImageFormatSaveImageToStream(HYImageFormat hImageFormat, HYImage hImage, HYStream hStream);
YResult YImageFormatSaveImageToFileA(HYImageFormat hImageFormat, HYImage hImage, const char* szFileName);
YResult YImageFormatSaveImageToFileW(HYImageFormat hImageFormat, HYImage hImage, const YWChar* szFileName);
YResult YImageFormatSaveImageToMemory(HYImageFormat hImageFormat, HYImage hImage, void** ppBuffer,
                                      YSizeType* pBufferSize);
/* Several images to one destination: count at least 1 (-12); a format without
 * write-multiple takes exactly one image (-6 otherwise). */
YResult YImageFormatSaveImagesToStream(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                       HYStream hStream);
YResult YImageFormatSaveImagesToFileA(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                      const char* szFileName);
YResult YImageFormatSaveImagesToFileW(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                      const YWChar* szFileName);
YResult YImageFormatSaveImagesToMemory(HYImageFormat hImageFormat, YInt32 count, const HYImage* arhImages,
                                       void** ppBuffer, YSizeType* pBufferSize);
/* As the file save; a NULL hImageFormat is replaced by the format selected for writing
 * by the file name, and none gives -6. */
YResult YImageSaveToFileA(HYImage hImage, const char* szFileName, HYImageFormat hImageFormat);
YResult YImageSaveToFileW(HYImage hImage, const YWChar* szFileName, HYImageFormat hImageFormat);

Y_END_C_DECLS

#endif
