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
    /* A face or iris record created with it may be refilled from a buffer later; a
     * face record's feature blocks are then 16-byte aligned. */
    ytfReusable = 0x04000000,
    /* A face or iris record created with it keeps pointers into the buffer it is read
     * from instead of copies; that buffer must outlive the record. */
    ytfNoCopy = 0x08000000
};

#endif
