// The registry's WSQ operations until the WSQ codec is part of the library.
#include "images/formats/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(wsq)
