/* Information about the templates library. */
#ifndef VIGILUX_TEMPLATES_YTEMPLATES_H
#define VIGILUX_TEMPLATES_YTEMPLATES_H

#include "core/YCore.h"

/* Declares one library information query in a wide and a narrow text form. */
Y_BEGIN_C_DECLS

YResult YTemplatesGetInfoW(YLibraryInfoW* pInfo);
YResult YTemplatesGetInfoA(YLibraryInfoA* pInfo);

Y_END_C_DECLS

#endif
