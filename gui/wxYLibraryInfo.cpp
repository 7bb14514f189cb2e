/*
 * Adapts the information functions of six libraries to the single wxYInfoCallback signature, so
 * that a caller can hold them in one list and call them alike. pInfo goes to the library
 * unchanged, and CheckResult turns a failing result into an exception.
 */
#include "gui/wxYLibraryInfo.h"

#include "biometrics/extractors/face/YExtractors.h"
#include "biometrics/templates/YTemplates.h"
#include "devices/CameraMan.h"
#include "gui/wxYException.h"
#include "images/YImages.h"
#include "surveillance/YSurveillance.h"

namespace Yarvelle::Gui {

void wxYImagesGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(YImagesGetInfoW(pInfo)); }
void wxYTemplatesGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(YTemplatesGetInfoW(pInfo)); }
void wxYTemplateExtractorsGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(YExtractorsGetInfo(pInfo)); }
void wxYDeviceManagerGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(DeviceManagerGetInfoW(pInfo)); }
void wxYSurveillanceGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(YSurveillanceGetInfo(pInfo)); }
void wxYCoreGetInfo(YLibraryInfoW* pInfo) { wxYException::CheckResult(YCoreGetInfoW(pInfo)); }

} // namespace Yarvelle::Gui
