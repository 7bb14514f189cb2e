/* The byte order in which binary readers and writers lay out multi-byte values. */
#ifndef VIGILUX_CORE_YBYTEORDER_H
#define VIGILUX_CORE_YBYTEORDER_H

#include "core/YTypes.h"

typedef YInt32 YByteOrder;
enum {
    yboLittleEndian = 0, /* least significant byte first */
    yboBigEndian = 1     /* most significant byte first; each value reversed as a whole */
};

#endif
