/*
 * Routes the decoding of a sub-record's stored minutiae by major version, 2 or 3, handing the
 * decoder's result straight back; any other version raises an error and leaves the sub-record
 * untouched.
 */
#include "biometrics/templates/FingerMinutiaDecoding.h"

#include "biometrics/templates/FingerRecordV2.h"
#include "biometrics/templates/FingerRecordV3.h"
#include "core/YCheck.h"

namespace y::templates {

YResult decodeStoredMinutiae(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    switch (record.readContext.majorVersion) {
    case 2:
        return decodeSubRecordV2(record, subRecord);
    case 3:
        return decodeSubRecordV3(record, subRecord);
    default:
        // Version 1 decodes its minutiae while it reads them.
        return raise(Y_ERROR_NOT_IMPLEMENTED);
    }
}

} // namespace y::templates
