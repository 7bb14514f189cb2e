/* The image file: the images of one stream, read one after the other through a format
 * of the registry (YImageFormat.h). A format with open-file (TIFF) yields every image
 * of the file; any other format yields its one image and then NULL.
 *
 * An image file keeps a position in its stream: one thread at a time. Every function
 * clears the calling thread's error record on entry (the type descriptor getter
 * excepted). Image files are freed with YObjectFree, which also frees a stream the
 * image file owns. */
#ifndef VIGILUX_IMAGES_YIMAGEFILE_H
#define VIGILUX_IMAGES_YIMAGEFILE_H

#include "images/formats/YImageFormat.h"

typedef HYObject HYImageFile;

/* The instance behind an image file handle. */
typedef struct YImageFile_ {
    YObject base;
    YBool isOpen;
    HYImageFormat imageFormat;
    HYStream stream;
    YBool ownsStream; /* the image file closes and frees the stream */
    void* state;      /* open-file's state, or a 4-byte flag: set once the one image was read */
} YImageFile;

Y_BEGIN_C_DECLS

HYType YImageFileTypeDescriptor(void);

/* A new image file reading hStream with the format, which must read (-6). The stream
 * passes to the image file (with ownsStream) only when the open succeeds; after a
 * failure it stays the caller's and *pHImageFile is NULL. */
YResult YImageFormatOpenFileFromStream(HYImageFormat hImageFormat, HYStream hStream, YBool ownsStream,
                                       HYImageFile* pHImageFile);
/* Over a file opened for reading, which the image file owns. */
YResult YImageFormatOpenFileA(HYImageFormat hImageFormat, const char* szFileName, HYImageFile* pHImageFile);
YResult YImageFormatOpenFileW(HYImageFormat hImageFormat, const YWChar* szFileName, HYImageFile* pHImageFile);
/* Over a read-only stream on the caller's buffer, which must stay valid while the image
 * file lives. */
YResult YImageFormatOpenFileFromMemory(HYImageFormat hImageFormat, const void* pBuffer, YSizeType bufferSize,
                                       HYImageFile* pHImageFile);
/* As YImageFormatOpenFileA/W; a NULL hImageFormat is replaced by the format selected for
 * reading by the file name, and none gives -6. */
YResult YImageFileCreateFromFileA(const char* szFileName, HYImageFormat hImageFormat, HYImageFile* pHImageFile);
YResult YImageFileCreateFromFileW(const YWChar* szFileName, HYImageFormat hImageFormat, HYImageFile* pHImageFile);

/* The next image (the caller's), or NULL with result 0 when none is left; a closed file
 * gives -7. */
YResult YImageFileReadImage(HYImageFile hImageFile, HYImage* pHImage);
/* Closes an owned stream and clears the open flag; closing a closed file does nothing. */
YResult YImageFileClose(HYImageFile hImageFile);
YResult YImageFileIsOpen(HYImageFile hImageFile, YBool* pValue);
YResult YImageFileGetImageFormat(HYImageFile hImageFile, HYImageFormat* pValue);

Y_END_C_DECLS

#endif
