/* Information about the matchers library. */
#ifndef VIGILUX_MATCHERS_YMATCHERS_H
#define VIGILUX_MATCHERS_YMATCHERS_H

#include "core/YCore.h"

Y_BEGIN_C_DECLS

YResult YMatchersGetInfoW(YLibraryInfoW* pInfo);
YResult YMatchersGetInfoA(YLibraryInfoA* pInfo);

Y_END_C_DECLS

#endif
