// The registry's TIFF operations until the TIFF codec is part of the library.
#include "images/formats/YImageFormatInternal.h"

namespace y::images {

YResult tiffOpenFile(HYStream, void**) { return codecNotBuilt(); }
void tiffCloseFile(void*) {}
YResult tiffRead(HYStream, void*, HYImage*) { return codecNotBuilt(); }

} // namespace y::images
