// The registry's PNG operations until the PNG codec is part of the library.
#include "images/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(png)
