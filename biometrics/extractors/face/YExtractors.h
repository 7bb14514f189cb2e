/* The biometric template extractors library: its information record. */
#ifndef VIGILUX_EXTRACTORS_YEXTRACTORS_H
#define VIGILUX_EXTRACTORS_YEXTRACTORS_H

#include "core/YCore.h"

Y_BEGIN_C_DECLS

YResult YExtractorsGetInfo(YLibraryInfoW* pInfo);
YResult YExtractorsGetInfoA(YLibraryInfoA* pInfo);

Y_END_C_DECLS

#endif
