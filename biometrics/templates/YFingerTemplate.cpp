// The finger and palm template object: its record list, the build from saved bytes
// and saving, served by the shared record-list template code, and the rule that keeps
// finger and palm records apart.
#include "biometrics/templates/YFingerTemplate.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "biometrics/templates/FingerTemplateInternal.h"
#include "biometrics/templates/RecordListTemplate.h"
#include "core/YObjectInternal.h"

#include <cstddef>

using namespace y::templates;

namespace {

// Declared ahead because the type definition below names it, while its body needs
// fingerTemplateType, which in turn needs the type descriptor.
void freeFingerTemplate(HYObject hTemplate);

// Gives the field's address rather than its value, so the shared template code that receives this
// function can set the flag as well as read it.
YInt32* palmFlagOf(HYObject hTemplate) { return &y::instanceOf<YFingerTemplate>(hTemplate)->isPalm; }

// A palm record (impression type 10 or more) only in a palm template, a finger record
// only in a finger template.
YResult admitFingerRecord(HYObject hTemplate, HYObject hRecord)
{
    // Both sides are plain booleans before they are compared, so a nonzero isPalm of whatever
    // value counts as palm. A record of impression type 10 gives true; against a template whose
    // isPalm is 0 the two differ and the record is refused.
    if (isPalmRecord(*fingerRecordOf(hRecord)) != (*palmFlagOf(hTemplate) != 0)) {
        return y::raise(Y_ERROR_ARGUMENT, L"Can not add to palm YFingerTemplate finger YFingerRecord or vice versa");
    }
    return Y_OK;
}

} // namespace

Y_DEFINE_TYPE(YFingerTemplate, YObjectTypeDescriptor, Y_FALSE, YFingerTemplate, freeFingerTemplate, 0, nullptr,
              nullptr)

namespace y::templates {

// Binds the shared record-list code to finger records: the byte format, how one record is cloned
// and saved, and the admission rule. The entries are matched by position, so their order must
// follow the fields of RecordListKind.
const RecordListKind fingerTemplateKind{&fingerTemplateFormat,
                                        L"YFingerTemplate already contains YFINGERT_MAX_RECORD_COUNT records",
                                        YFingerRecordClone, YFingerRecordSaveToMemory, admitFingerRecord};

} // namespace y::templates

namespace {

// constinit makes the compiler reject this object unless it can be initialised before dynamic
// initialisation starts, so start-up code elsewhere can already use it. The offset tells the
// shared code where the list sits inside the instance; it follows the struct when fields are
// moved.
constinit const RecordListTemplateType fingerTemplateType{YFingerTemplateTypeDescriptor, &fingerTemplateKind,
                                                          offsetof(YFingerTemplate, Records), palmFlagOf};

void freeFingerTemplate(HYObject hTemplate) { fingerTemplateType.free(hTemplate); }

} // namespace

extern "C" {

YResult YFingerTemplateCreate(HYFingerTemplate* pHTemplate) { return fingerTemplateType.create(pHTemplate); }

YResult YFingerTemplateCreateEx(YBool isPalm, YTemplateFlags, HYFingerTemplate* pHTemplate)
{
    // Any nonzero isPalm, such as 2, becomes true here, so the shared code sees just two kinds.
    return fingerTemplateType.create(pHTemplate, isPalm != 0);
}

YResult YFingerTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                        YFingerTemplateReadInfo* pReadInfo, HYFingerTemplate* pHTemplate)
{
    // The record reader's signature depends on the finger read-info type, so it comes in with this
    // call instead of through fingerTemplateKind.
    return fingerTemplateType.createFromMemory<YFingerTemplateReadInfo, YFingerRecordReadInfo>(
        YFingerRecordCreateFromMemory, pBuffer, bufferSize, flags, pReadInfo, pHTemplate);
}

YResult YFingerTemplateIsPalm(HYFingerTemplate hTemplate, YInt32* pValue)
{
    YErrorClear();
    // The handle is checked before the out-argument, so a call with both wrong reports the handle.
    // The value is written after both checks, which leaves it untouched on failure.
    Y_CHECK_HANDLE(hTemplate, YFingerTemplateTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = fingerTemplateType.isPalm(hTemplate) ? 1 : 0;
    return Y_OK;
}

YResult YFingerTemplateGetRecordCount(HYFingerTemplate hTemplate, YInt32* pValue)
{
    return fingerTemplateType.getRecordCount(hTemplate, pValue);
}

YResult YFingerTemplateGetRecord(HYFingerTemplate hTemplate, YInt32 index, HYFingerRecord* pValue)
{
    return fingerTemplateType.getRecord(hTemplate, index, pValue);
}

YResult YFingerTemplateGetRecordCapacity(HYFingerTemplate hTemplate, YInt32* pValue)
{
    return fingerTemplateType.getRecordCapacity(hTemplate, pValue);
}

YResult YFingerTemplateSetRecordCapacity(HYFingerTemplate hTemplate, YInt32 value)
{
    return fingerTemplateType.setRecordCapacity(hTemplate, value);
}

YResult YFingerTemplateAddRecord(HYFingerTemplate hTemplate, YUInt16 width, YUInt16 height, YUInt16 horzResolution,
                                 YUInt16 vertResolution, YTemplateFlags flags, HYFingerRecord* pHRecord)
{
    return fingerTemplateType.addRecord(hTemplate, pHRecord, [=](HYObject* pHNew) {
        // The new record takes its kind from the template, which is what admitFingerRecord asks
        // for. The flag is read through hTemplate, so the handle has to be checked before this
        // function object runs.
        const YBool isPalm = fingerTemplateType.isPalm(hTemplate) ? Y_TRUE : Y_FALSE;
        return YFingerRecordCreateEx(isPalm, width, height, horzResolution, vertResolution, flags, pHNew);
    });
}

YResult YFingerTemplateAddRecordFromMemory(HYFingerTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                           YTemplateFlags flags, HYFingerRecord* pHRecord)
{
    return fingerTemplateType.addRecord(hTemplate, pHRecord, [=](HYObject* pHNew) {
        // Here the kind comes from the saved bytes, not from the template, so admission can fail:
        // a version 3 record of impression type 12 is refused by a finger template. The null
        // argument means that no read info is wanted.
        return YFingerRecordCreateFromMemory(pBuffer, bufferSize, flags, nullptr, pHNew);
    });
}

YResult YFingerTemplateAddRecordCopy(HYFingerTemplate hTemplate, HYFingerRecord hSrcRecord,
                                     HYFingerRecord* pHRecord)
{
    return fingerTemplateType.addRecord(hTemplate, pHRecord, [hSrcRecord](HYObject* pHNew) {
        // A null source is reported as a null argument before any cloning. The template receives a
        // clone, so the caller keeps hSrcRecord and later changes to one do not reach the other.
        return hSrcRecord != nullptr ? YFingerRecordClone(hSrcRecord, pHNew) : y::raise(Y_ERROR_ARGUMENT_NULL);
    });
}

YResult YFingerTemplateRemoveRecordAt(HYFingerTemplate hTemplate, YInt32 index)
{
    return fingerTemplateType.removeRecordAt(hTemplate, index);
}

YResult YFingerTemplateClearRecords(HYFingerTemplate hTemplate)
{
    return fingerTemplateType.clearRecords(hTemplate);
}

YResult YFingerTemplateClone(HYFingerTemplate hTemplate, HYFingerTemplate* pHClonedTemplate)
{
    return fingerTemplateType.clone(hTemplate, pHClonedTemplate);
}

YResult YFingerTemplateSaveToMemory(HYFingerTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                    YTemplateFlags flags, YSizeType* pSize)
{
    return fingerTemplateType.saveToMemory(hTemplate, pBuffer, bufferSize, flags, pSize);
}

YResult YFingerTemplateGetSize(HYFingerTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize)
{
    // A size query is a save without a buffer. Passing the same flags matters, since they choose
    // the record versions and whether only the first record counts.
    return YFingerTemplateSaveToMemory(hTemplate, nullptr, 0, flags, pSize);
}

YResult YFingerTemplateReadInfoDispose(YFingerTemplateReadInfo* pReadInfo)
{
    // No result is taken from the shared helper, so this call reports Y_OK in every case.
    disposeTemplateReadInfo(pReadInfo);
    return Y_OK;
}

} // extern "C"
