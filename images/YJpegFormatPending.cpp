// The registry's JPEG operations until the JPEG codec is part of the library.
#include "images/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(jpeg)
