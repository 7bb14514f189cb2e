/* The image library's information record. */
#ifndef VIGILUX_IMAGES_YIMAGES_H
#define VIGILUX_IMAGES_YIMAGES_H

#include "core/YCore.h"

Y_BEGIN_C_DECLS

YResult YImagesGetInfoA(YLibraryInfoA* pInfo);
YResult YImagesGetInfoW(YLibraryInfoW* pInfo);

Y_END_C_DECLS

#endif
