/*
 * Merges the records of several templates into one new template. The records are gathered into a
 * flat list, tested for a common product type and passed to the generalisation with the record
 * limit stored in the extractor. The list only borrows the record handles, so the source templates
 * must stay alive until the generalisation has returned.
 */
#include "biometrics/extractors/face/FaceRecordGeneralization.h"

#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/generalization/GeneralizeFaceRecords.h"
#include "core/YCheck.h"

#include <new>

namespace {

// The first non-zero type becomes the expected one, and zeros are accepted only before it. Types
// 0, 0, 5, 5 pass, because the third record sets the expectation to 5; types 5, 0 are refused,
// because the 0 then differs from 5.
YResult checkProductTypes(const std::vector<HYFaceRecord>& records)
{
    YInt16 expected = 0;
    for (HYFaceRecord hRecord : records) {
        YInt16 productType = 0;
        Y_RETURN_IF_FAILED(YFaceRecordGetFeaturesVersion(hRecord, &productType));
        // Records before the first one with a product type carry 0.
        if (expected == 0) expected = productType;
        if (productType != expected) {
            return y::raise(Y_ERROR_ARGUMENT, L"Inconsistent CbeffProductType field in the records");
        }
    }
    return Y_OK;
}

YResult appendTemplateRecords(HYFaceTemplate hTemplate, std::vector<HYFaceRecord>& records)
{
    Y_RETURN_IF_FAILED(y::checkHandle(hTemplate, YFaceTemplateTypeDescriptor(), L"arHTemplates[i]"));
    YInt32 count = 0;
    Y_RETURN_IF_FAILED(YFaceTemplateGetRecordCount(hTemplate, &count));
    if (count <= 0) return y::raiseInvalid(L"arHTemplates[i]");
    for (YInt32 r = 0; r < count; ++r) {
        HYFaceRecord hRecord = nullptr;
        Y_RETURN_IF_FAILED(YFaceTemplateGetRecord(hTemplate, r, &hRecord));
        records.push_back(hRecord);
    }
    return Y_OK;
}

} // namespace

YResult GeneralizeFaceRecordsOn(HYFaceExtractor hExtractor, YInt32 recordCount, const HYFaceRecord* ppRecords,
                                HYFaceTemplate hTemplate)
{
    // GeneralizeTemplatesOn leaves the extractor handle to this check, so there a bad template is
    // reported before a bad extractor.
    Y_CHECK_HANDLE(hExtractor, YFaceExtractorTypeDescriptor());
    return GeneralizeFaceRecords(faceExtractorOf(hExtractor)->Stream.MaxRecordsPerTemplate, recordCount, ppRecords,
                                 hTemplate);
}

YResult GatherTemplateRecords(YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                              std::vector<HYFaceRecord>& records)
{
    // Growing the list can throw, and the exception is turned into an error code here. After a
    // failure the list may still hold the records gathered up to that point.
    try {
        records.clear();
        for (YInt32 t = 0; t < templateCount; ++t) {
            Y_RETURN_IF_FAILED(appendTemplateRecords(arHTemplates[t], records));
        }
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    return checkProductTypes(records);
}

YResult GeneralizeTemplatesOn(HYFaceExtractor hExtractor, YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                              HYFaceTemplate* pHTemplate)
{
    std::vector<HYFaceRecord> records;
    Y_RETURN_IF_FAILED(GatherTemplateRecords(templateCount, arHTemplates, records));
    // More records than an int32 counts are refused by the generalisation's own limit.
    const YInt32 recordCount =
        records.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<YInt32>(records.size());
    HYFaceTemplate hGeneralized = nullptr;
    Y_RETURN_IF_FAILED(YFaceTemplateCreate(&hGeneralized));
    // The code is kept in a variable instead of being returned at once, because the new template
    // has to be freed on failure before the function leaves.
    const YResult result = GeneralizeFaceRecordsOn(hExtractor, recordCount, records.data(), hGeneralized);
    if (result < 0) {
        YObjectFree(hGeneralized);
        return result;
    }
    *pHTemplate = hGeneralized;
    return Y_OK;
}
