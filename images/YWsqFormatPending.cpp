// The registry's WSQ operations until the WSQ codec is part of the library.
#include "images/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(wsq)
