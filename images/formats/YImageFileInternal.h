// The image file's steps that the registry's loads share with the public functions.
#pragma once

#include "images/formats/YImageFile.h"

namespace y::images {

// YImageFormatOpenFileFromStream without clearing the error record.
YResult openImageFile(HYImageFormat hImageFormat, HYStream hStream, YBool ownsStream, HYImageFile* pHImageFile);

// YImageFormatOpenFileA / W without clearing the error record.
YResult openImageFile(HYImageFormat hImageFormat, const char* szFileName, HYImageFile* pHImageFile);
YResult openImageFile(HYImageFormat hImageFormat, const YWChar* szFileName, HYImageFile* pHImageFile);

// The next image of an open image file (the handle and pHImage already checked); a
// closed file gives -7.
YResult readNextImage(HYImageFile hImageFile, HYImage* pHImage);

} // namespace y::images
