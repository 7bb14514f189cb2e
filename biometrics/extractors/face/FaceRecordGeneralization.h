// Generalisation of face records on an extractor: its MaxRecordsPerTemplate is the
// number of records that may come out.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/templates/YFaceTemplate.h"

#include <vector>

// GeneralizeFaceRecords (generalization/GeneralizeFaceRecords.h) with K the extractor's
// MaxRecordsPerTemplate. hExtractor NULL -11 or not a face extractor -10.
YResult GeneralizeFaceRecordsOn(HYFaceExtractor hExtractor, YInt32 recordCount, const HYFaceRecord* ppRecords,
                                HYFaceTemplate hTemplate);

// The records of templateCount (at least 1) templates in order, still owned by their
// templates. A NULL entry -11 "arHTemplates[i] is NULL", one that is not a face template
// -10, one without records -10 "arHTemplates[i] is invalid"; a record whose
// CbeffProductType differs from that of the first record with a non-zero one -10
// "Inconsistent CbeffProductType field in the records"; no memory -4.
YResult GatherTemplateRecords(YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                              std::vector<HYFaceRecord>& records);

// Gathers the records of the templates and generalises them into a new template with
// the extractor's MaxRecordsPerTemplate; on failure the new template is freed and
// *pHTemplate left untouched. The arguments are checked by the caller.
YResult GeneralizeTemplatesOn(HYFaceExtractor hExtractor, YInt32 templateCount, const HYFaceTemplate* arHTemplates,
                              HYFaceTemplate* pHTemplate);
