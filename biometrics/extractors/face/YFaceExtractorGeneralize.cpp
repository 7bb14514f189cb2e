// The extractor's generalisation entry points: the records of several templates of one
// person made into one template.
#include "biometrics/extractors/face/FaceRecordGeneralization.h"
#include "core/YCheck.h"

extern "C" {

// Merges several templates of one person into one by handing them to GeneralizeTemplatesOn,
// through two C entry points that differ only in what they report. The first also gives back a
// status and a base template index, while the second leaves the outcome to its result code alone.
// Both check the handle and the pointers and demand at least one template before the work starts.
YResult YFaceExtractorGeneralize(HYFaceExtractor hExtractor, YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                                 YInt32* pStatus, YInt32* pBaseTemplateIndex, HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    Y_CHECK_NOT_NULL(arHTemplates);
    Y_CHECK_NOT_NULL(pStatus);
    Y_CHECK_NOT_NULL(pBaseTemplateIndex);
    Y_CHECK_NOT_NULL(pHTemplate);
    *pStatus = yesNone;
    if (templateCount < 1) return y::raiseOutOfRange(L"templateCount");
    // A failure returns here, so *pStatus stays yesNone and *pBaseTemplateIndex keeps the caller's
    // value.
    Y_RETURN_IF_FAILED(GeneralizeTemplatesOn(hExtractor, templateCount, arHTemplates, pHTemplate));
    *pStatus = yesTemplateExtracted;
    *pBaseTemplateIndex = 0;
    return Y_OK;
}

YResult YFaceExtractorGeneralizeTemplates(HYFaceExtractor hExtractor, YInt32 templateCount,
                                          const HYFaceTemplate* arHTemplates, HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    Y_CHECK_NOT_NULL(arHTemplates);
    Y_CHECK_NOT_NULL(pHTemplate);
    if (templateCount < 1) return y::raiseOutOfRange(L"templateCount");
    return GeneralizeTemplatesOn(hExtractor, templateCount, arHTemplates, pHTemplate);
}

} // extern "C"
