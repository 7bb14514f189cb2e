/* The one flags word that every create, read and save function of the templates
 * library takes and passes on to the objects it creates, reads or saves. Each function
 * uses only the bits that concern it. */
#ifndef VIGILUX_TEMPLATES_YTEMPLATEFLAGS_H
#define VIGILUX_TEMPLATES_YTEMPLATEFLAGS_H

#include "core/YTypes.h"

typedef YUInt32 YTemplateFlags;

enum {
    /* Template create-from-buffer keeps only the first record (all are still
     * validated); template save writes only the first record. */
    ytfFirstRecordOnly = 0x00000100,
    /* Face record save writes only the first feature block. */
    ytfFirstBlockOnly = 0x00010000,
    /* Finger and palm records read only the bits that concern them, so this one shares
     * its value with ytfFirstBlockOnly. Read: neighbour lists left empty. Save:
     * ridge-counts type 0, no ridge counts. */
    ytfSkipRidgeCounts = 0x00010000,
    /* Finger record read: cores, deltas and double cores skipped. Save: none written. */
    ytfSkipSingularPoints = 0x00020000,
    /* Finger record read: the block-orientation grid skipped. Save: none written. */
    ytfSkipBlockOrientations = 0x00040000,
    /* Finger record create: coordinates are checked against the fixed ranges only, not
     * against the image. */
    ytfUnboundedCoordinates = 0x00080000,
    /* Finger record read and save: minutia qualities, curvatures or G values dropped. */
    ytfSkipQualities = 0x00100000,
    ytfSkipCurvatures = 0x00200000,
    ytfSkipGs = 0x00400000,
    /* Finger record read: only the main sub-record is kept. */
    ytfFirstSubRecordOnly = 0x01000000,
    /* Finger record create: the record may be refilled from a buffer by its read
     * function. */
    ytfAllowRefill = 0x02000000,
    /* A face or iris record created with it may be refilled from a buffer later; a
     * face record's feature blocks are then 16-byte aligned. */
    ytfReusable = 0x04000000,
    /* A face or iris record created with it keeps pointers into the buffer it is read
     * from instead of copies; that buffer must outlive the record. */
    ytfNoCopy = 0x08000000
};

/* Finger record save: the format version sits in bits 28-31 (0: the kind's default). */
#define YTF_VERSION_SHIFT 28
#define YTF_VERSION_MASK 0xF0000000u
#define YTF_VERSION_OF(flags) ((YInt32)(((flags) & YTF_VERSION_MASK) >> YTF_VERSION_SHIFT))

#endif
