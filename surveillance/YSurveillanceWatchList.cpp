// The engine's public watch-list functions over its WatchList.
#include "surveillance/SurveillanceInternal.h"

extern "C" {

YResult YSurveillanceAddTemplate(HYSurveillance hSurveillance, const void* pTemplate, YInt32 size, void* templateId)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return WatchListAdd(&surveillance->engine->watchList, pTemplate, size, templateId);
}

YResult YSurveillanceRemoveTemplate(HYSurveillance hSurveillance, void* templateId)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return WatchListRemove(&surveillance->engine->watchList, templateId);
}

YResult YSurveillanceRemoveAllTemplates(HYSurveillance hSurveillance)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return WatchListRemoveAll(&surveillance->engine->watchList);
}

YResult YSurveillanceGetTemplateIds(HYSurveillance hSurveillance, void** arTemplateIds)
{
    YResult result = 0;
    Surveillance* surveillance = enterSurveillance(hSurveillance, &result);
    if (surveillance == nullptr) return result;
    return WatchListGetTemplateIds(&surveillance->engine->watchList, arTemplateIds);
}

} // extern "C"
