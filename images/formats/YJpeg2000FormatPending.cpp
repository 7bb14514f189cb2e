// The registry's JPEG 2000 operations until the JPEG 2000 codec is part of the library.
#include "images/formats/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(jpeg2000)
