/* Pixel format codes of the image library.
 *
 * A YPixelFormat is an unsigned 32-bit code of bit fields:
 *   bits 0-7    colour space: 0 none, 1 grayscale, 3 RGB
 *   bits 8-11   alpha kind: 0 none, 1 straight, 2 premultiplied
 *   bits 12-15  channel count, alpha included
 *   bits 16-19  channel type: 0 unsigned integer, 1 signed integer, 2 floating point
 *   bits 20-23  log2 of the bits per channel (1 to 64 bits)
 *   bits 24-27  palette index code m: 0 not indexed, 1-4 for 1-, 2-, 4- or 8-bit
 *               indices into palette entries described by the low 24 bits
 *   bit 28      planar: every channel in a plane of its own
 * Pixels of 1, 2 and 4 bits are packed with the first pixel in the most significant
 * bits of each byte; wider channels are stored little-endian. */
#ifndef VIGILUX_IMAGES_YPIXELFORMAT_H
#define VIGILUX_IMAGES_YPIXELFORMAT_H

#include "core/YTypes.h"

typedef YUInt32 YPixelFormat;

/* The formats that the image library and its codecs name. */
enum {
    ypfMonochrome = 0x1001,       /* 1-bit grayscale */
    ypfGrayscale = 0x301001,      /* 8-bit grayscale */
    ypfGrayscale16 = 0x401001,    /* 16-bit grayscale */
    ypfRgb = 0x303003,            /* 24-bit RGB: bytes red, green, blue */
    ypfRgb48 = 0x403003,          /* RGB, 16 bits per channel */
    ypfRgba = 0x304103,           /* RGB with straight alpha, 8 bits per channel */
    ypfIndexed1 = 0x1303003,      /* 1-bit index into 24-bit RGB entries */
    ypfIndexed4 = 0x3303003,      /* 4-bit index into 24-bit RGB entries */
    ypfIndexed8 = 0x4303003,      /* 8-bit index into 24-bit RGB entries */
    ypfPlanarRgb = 0x10303003     /* RGB, 8 bits per channel, three planes */
};

#endif
