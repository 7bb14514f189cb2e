// The registry's BMP operations until the BMP codec is part of the library.
#include "images/formats/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(bmp)
