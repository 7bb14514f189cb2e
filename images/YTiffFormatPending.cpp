// The registry's TIFF operations until the TIFF codec is part of the library.
#include "images/YImageFormatInternal.h"

namespace y::images {

YResult tiffOpenFile(HYStream, void**) { return codecNotBuilt(); }
void tiffCloseFile(void*) {}
YResult tiffRead(HYStream, void*, HYImage*) { return codecNotBuilt(); }

} // namespace y::images
