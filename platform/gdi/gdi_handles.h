/* The handle types of the bitmap layer, in a form that C headers can name. */
#ifndef VIGILUX_PLATFORM_GDI_HANDLES_H
#define VIGILUX_PLATFORM_GDI_HANDLES_H

typedef struct GdiBitmapHandle_* HBITMAP;
typedef struct GdiDcHandle_* HDC;
typedef void* HGDIOBJ;

#endif
