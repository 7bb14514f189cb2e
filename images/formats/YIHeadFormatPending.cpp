// The registry's NIST IHead operations until the NIST IHead codec is part of the library.
#include "images/formats/YImageFormatInternal.h"

Y_IMAGE_FORMAT_PENDING(ihead)
