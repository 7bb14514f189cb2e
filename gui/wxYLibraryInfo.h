// Information callbacks of the system's libraries, for the About box: each fills a record
// from one library's own information function and raises that function's failure as a
// wxYException.
#pragma once

#include "core/YCore.h"

namespace Yarvelle::Gui {

// Fills the record or throws a wxYException*.
typedef void (*wxYInfoCallback)(YLibraryInfoW* pInfo);

void wxYImagesGetInfo(YLibraryInfoW* pInfo);
void wxYTemplatesGetInfo(YLibraryInfoW* pInfo);
void wxYTemplateExtractorsGetInfo(YLibraryInfoW* pInfo);
void wxYDeviceManagerGetInfo(YLibraryInfoW* pInfo);
void wxYSurveillanceGetInfo(YLibraryInfoW* pInfo);
void wxYCoreGetInfo(YLibraryInfoW* pInfo);

} // namespace Yarvelle::Gui
