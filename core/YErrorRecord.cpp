// The calling thread's error record: the error slot, building and replacing records,
// and reading them. Records are built with malloc directly, never through the core's
// memory functions, because those record errors themselves.
#include "core/YErrors.h"

#include "core/YErrorInternal.h"
#include "core/YTextInternal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Exists from YErrorStartup to YErrorShutdown. Outside that window (a module that never
// ran the start-up, or static destructors after the shut-down) setters keep nothing.
std::atomic<YTlsSlot*> errorSlot{nullptr};

// Destructor handed to YTlsAlloc: a record still in the slot when its thread ends is freed with
// its whole inner chain.
void freeRecord(void* record)
{
    YErrorFree(static_cast<YErrorRecord*>(record));
}

// Takes the thread's current record out of the slot; frees it unless it is kept.
YErrorRecord* takeCurrent(YTlsSlot* slot, bool keep)
{
    auto* current = static_cast<YErrorRecord*>(YTlsGetValue(slot));
    if (current == nullptr) return nullptr;
    // The slot is emptied before the record is freed or handed on, so it never points at freed
    // memory and a kept record has the caller as its only owner.
    YTlsSetValue(slot, nullptr);
    if (keep) return current;
    YErrorFree(current);
    return nullptr;
}

// Fills one frame with its own copies of the texts, all or nothing. A NULL fileName is accepted,
// but a failed copy makes the frame incomplete. The entry may come from realloc with undefined
// contents, so every field is written here.
bool fillFrame(YErrorFrame* frame, const char* functionName, const YWChar* fileName, YInt32 line)
{
    frame->functionName = y::text::ansiToWideDup(functionName);
    frame->fileName = y::text::wideDup(fileName);
    frame->line = line;
    bool complete = frame->functionName != nullptr && (fileName == nullptr || frame->fileName != nullptr);
    // The copy that did succeed is freed and both pointers are cleared, so the caller has nothing
    // to release inside a failed frame.
    if (!complete) {
        std::free(frame->functionName);
        std::free(frame->fileName);
        frame->functionName = frame->fileName = nullptr;
    }
    return complete;
}

// The texts a new record takes over; whoever holds them frees them on failure.
struct RecordTexts {
    YWChar* message = nullptr;
    YWChar* paramName = nullptr;
    YWChar* externalCall = nullptr;

    // free accepts NULL, so a partly filled set can be released. commitRecord works on a by-value
    // copy, so the clearing below does not reach the struct of its caller, whose pointers must not
    // be used after that call.
    void release()
    {
        std::free(message);
        std::free(paramName);
        std::free(externalCall);
        message = paramName = externalCall = nullptr;
    }
};

// What a record holds besides its texts. functionName decides whether a first frame is made;
// fileName and line count only together with it. Some setters initialize this struct by position,
// so the member order matters.
struct RecordFields {
    YResult code;
    YInt32 externalValue = 0;
    YInt32 externalCode = 0;
    const char* functionName = nullptr;
    const YWChar* fileName = nullptr;
    YInt32 line = 0;
    bool keepInner = false;
};

// Replaces the thread's record with one made of the given texts. complete is false
// when one of the texts the record needs could not be made: the thread is then left
// without a record.
void commitRecord(RecordTexts texts, bool complete, const RecordFields& fields)
{
    YTlsSlot* slot = errorSlot.load(std::memory_order_acquire);
    // The texts were handed over by the caller, so they are freed here even though nothing is
    // stored.
    if (slot == nullptr) {
        texts.release();
        return;
    }
    // With keepInner the old record comes back detached and becomes the inner record of the new
    // one; otherwise it is freed and previous is NULL. The slot is empty from here on, so each
    // early return below leaves the thread without a record.
    YErrorRecord* previous = takeCurrent(slot, fields.keepInner);
    auto* record = complete && texts.message != nullptr
        ? static_cast<YErrorRecord*>(std::calloc(1, sizeof(YErrorRecord)))
        : nullptr;
    // A kept previous record is freed as well and not put back, so an outdated error cannot pass
    // for the current one.
    if (record == nullptr) {
        texts.release();
        YErrorFree(previous);
        return;
    }
    record->code = fields.code;
    // From here the record owns the texts and, through inner, the previous record. A later failure
    // needs just YErrorFree(record); releasing texts too would free them twice.
    record->message = texts.message;
    record->paramName = texts.paramName;
    record->externalCall = texts.externalCall;
    record->inner = previous;
    record->externalValue = fields.externalValue;
    record->externalCode = fields.externalCode;
    if (fields.functionName != nullptr) {
        record->frames = static_cast<YErrorFrame*>(std::calloc(1, sizeof(YErrorFrame)));
        // frameCount is still 0 while the frame is filled, so on failure YErrorFree skips the
        // frame's texts, which fillFrame has already released, and frees only the array with the
        // rest of the record.
        if (record->frames == nullptr || !fillFrame(record->frames, fields.functionName, fields.fileName, fields.line)) {
            YErrorFree(record);
            return;
        }
        record->frameCount = 1;
    }
    // If the slot does not take the record, nobody owns it, so it is freed at once.
    if (!YTlsSetValue(slot, record)) YErrorFree(record);
}

// A copy of the text, or of the code's default message when it is NULL.
YWChar* messageCopy(const YWChar* message, YResult code)
{
    return y::text::wideDup(message != nullptr ? message : YErrorDefaultMessage(code));
}

} // namespace

namespace y::detail {

// Shared by the system-error setters: a record with a system message, a parameter
// name and an external call, always replacing the previous record.
void setSystemError(YResult code, YWChar* message, YWChar* paramName, bool paramWanted, YWChar* externalCall,
                    bool externalWanted, YInt32 externalCode)
{
    RecordTexts texts{message, paramName, externalCall};
    bool complete = (!paramWanted || paramName != nullptr) && (!externalWanted || externalCall != nullptr);
    RecordFields fields{code};
    fields.externalCode = externalCode;
    commitRecord(texts, complete, fields);
}

} // namespace y::detail

extern "C" {

YBool YErrorStartup(void)
{
    YTlsSlot* slot = nullptr;
    if (!YTlsAlloc(freeRecord, &slot)) return Y_FALSE;
    // Published only after YTlsAlloc has set the slot up; the release store pairs with the acquire
    // loads in the functions that use the slot.
    errorSlot.store(slot, std::memory_order_release);
    return Y_TRUE;
}

void YErrorShutdown(void)
{
    // Taking the pointer out before freeing the slot makes later setters find no slot and drop
    // their texts.
    YTlsSlot* slot = errorSlot.exchange(nullptr, std::memory_order_acq_rel);
    YTlsFree(slot);
}

YResult YErrorClear(void)
{
    YTlsSlot* slot = errorSlot.load(std::memory_order_acquire);
    if (slot != nullptr) takeCurrent(slot, false);
    return Y_OK;
}

// The record stays owned by the slot. The next setter or YErrorClear on this thread may free it,
// so the pointer must not be kept across such calls.
YErrorRecord* YErrorGetLast(void)
{
    return static_cast<YErrorRecord*>(YTlsGetValue(errorSlot.load(std::memory_order_acquire)));
}

// Walks the inner chain in a loop, so a long chain costs no extra stack. It does not touch the
// slot, so a record still stored there has to be taken out first, as takeCurrent does.
void YErrorFree(YErrorRecord* record)
{
    while (record != nullptr) {
        YErrorRecord* inner = record->inner;
        for (YInt32 i = 0; i < record->frameCount; ++i) {
            std::free(record->frames[i].functionName);
            std::free(record->frames[i].fileName);
        }
        std::free(record->frames);
        std::free(record->externalCall);
        std::free(record->paramName);
        std::free(record->message);
        std::free(record);
        record = inner;
    }
}

void YErrorSet(YResult code, const YWChar* message, const YWChar* paramName, const char* functionName,
               const YWChar* fileName, YInt32 line, YBool keepInner)
{
    RecordTexts texts{messageCopy(message, code), y::text::wideDup(paramName)};
    // Only the parameter name is checked here; a message that could not be copied is caught in
    // commitRecord.
    bool complete = paramName == nullptr || texts.paramName != nullptr;
    RecordFields fields{code};
    fields.functionName = functionName;
    fields.fileName = fileName;
    fields.line = line;
    fields.keepInner = keepInner != 0;
    commitRecord(texts, complete, fields);
}

void YErrorSetEx(YResult code, YWChar* message, YBool copyMessage, YWChar* paramName, YBool copyParamName,
                 YWChar* externalCall, YBool copyExternalCall, const char* functionName, const YWChar* fileName,
                 YInt32 line, YInt32 externalValue, YInt32 externalCode, YBool keepInner)
{
    // A text whose copy flag is zero is taken over, not copied. It must come from malloc, because
    // it is released with std::free, and the caller must not use it afterwards, even if no record
    // results. The default message replaces a NULL message only when copyMessage is set; a NULL
    // message handed over leaves the thread without a record.
    RecordTexts texts{copyMessage ? messageCopy(message, code) : message,
                      copyParamName ? y::text::wideDup(paramName) : paramName,
                      copyExternalCall ? y::text::wideDup(externalCall) : externalCall};
    bool complete = (paramName == nullptr || texts.paramName != nullptr) &&
                    (externalCall == nullptr || texts.externalCall != nullptr);
    RecordFields fields{code, externalValue, externalCode, functionName, fileName, line, keepInner != 0};
    commitRecord(texts, complete, fields);
}

void YErrorSetStrings(YResult code, const YWChar* message, const YWChar* paramName, const YWChar* externalCall,
                      YInt32 externalValue, YInt32 externalCode, YBool keepInner)
{
    // The code's default message is not substituted here, unlike in YErrorSet, so the message has
    // to come from the caller.
    RecordTexts texts{y::text::wideDup(message), y::text::wideDup(paramName), y::text::wideDup(externalCall)};
    bool complete = (paramName == nullptr || texts.paramName != nullptr) &&
                    (externalCall == nullptr || texts.externalCall != nullptr);
    // functionName stays NULL, so the record starts without frames. keepInner is set by name
    // because the frame fields lie between it and externalCode.
    RecordFields fields{code, externalValue, externalCode};
    fields.keepInner = keepInner != 0;
    commitRecord(texts, complete, fields);
}

void YErrorAppendFrame(const char* functionName, const YWChar* fileName, YInt32 line)
{
    if (functionName == nullptr) return;
    YErrorRecord* record = YErrorGetLast();
    if (record == nullptr) return;
    // Grows the array by exactly one entry: with frameCount 2 it gets room for three, the new
    // frame goes to index 2 and the count becomes 3.
    auto* frames = static_cast<YErrorFrame*>(
        std::realloc(record->frames, (static_cast<size_t>(record->frameCount) + 1) * sizeof(YErrorFrame)));
    // A failed realloc leaves the old array valid, so the record survives and merely lacks this
    // frame.
    if (frames == nullptr) return;
    // Stored before the frame is filled, because realloc may have moved the array and freed the
    // old block.
    record->frames = frames;
    // The count rises only for a complete frame. After a failure the spare entry lies beyond
    // frameCount, where frameAt and YErrorFree do not look.
    if (fillFrame(&frames[record->frameCount], functionName, fileName, line)) ++record->frameCount;
}

// Reading records.

YResult YErrorGetCode(const YErrorRecord* record) { return record == nullptr ? 0 : record->code; }

YResult YErrorGetMessageA(const YErrorRecord* record, char* szValue)
{
    return record == nullptr ? -1 : y::text::copyOutAnsi(record->message, szValue);
}

YResult YErrorGetMessageW(const YErrorRecord* record, YWChar* szValue)
{
    return record == nullptr ? -1 : y::text::copyOutW(record->message, szValue);
}

YResult YErrorGetParamNameA(const YErrorRecord* record, char* szValue)
{
    // Only a missing record gives -1 here; a record that names no parameter yields an empty text.
    if (record == nullptr) return -1;
    return y::text::copyOutAnsi(record->paramName != nullptr ? record->paramName : L"", szValue);
}

YResult YErrorGetParamNameW(const YErrorRecord* record, YWChar* szValue)
{
    if (record == nullptr) return -1;
    return y::text::copyOutW(record->paramName != nullptr ? record->paramName : L"", szValue);
}

YResult YErrorGetExternalCallA(const YErrorRecord* record, char* szValue)
{
    if (record == nullptr) return -1;
    return y::text::copyOutAnsi(record->externalCall != nullptr ? record->externalCall : L"", szValue);
}

YResult YErrorGetExternalCallW(const YErrorRecord* record, YWChar* szValue)
{
    if (record == nullptr) return -1;
    return y::text::copyOutW(record->externalCall != nullptr ? record->externalCall : L"", szValue);
}

// -1 separates a missing record from a record with 0 frames.
YInt32 YErrorGetFrameCount(const YErrorRecord* record) { return record == nullptr ? -1 : record->frameCount; }

// Shared bounds check of the frame getters. With frameCount 2, indexes 0 and 1 are valid, while -1
// and 2 give NULL, which the getters report as -1.
static const YErrorFrame* frameAt(const YErrorRecord* record, YInt32 index)
{
    if (record == nullptr || index < 0 || index >= record->frameCount) return nullptr;
    return &record->frames[index];
}

YResult YErrorGetFrameFunctionA(const YErrorRecord* record, YInt32 index, char* szValue)
{
    const YErrorFrame* frame = frameAt(record, index);
    if (frame == nullptr) return -1;
    return y::text::copyOutAnsi(frame->functionName != nullptr ? frame->functionName : L"", szValue);
}

YResult YErrorGetFrameFunctionW(const YErrorRecord* record, YInt32 index, YWChar* szValue)
{
    const YErrorFrame* frame = frameAt(record, index);
    if (frame == nullptr) return -1;
    return y::text::copyOutW(frame->functionName != nullptr ? frame->functionName : L"", szValue);
}

YResult YErrorGetFrameFileA(const YErrorRecord* record, YInt32 index, char* szValue)
{
    const YErrorFrame* frame = frameAt(record, index);
    // A frame without a file name gives the same -1 as a bad index and leaves szValue untouched,
    // whereas a missing function name would read as empty text.
    if (frame == nullptr || frame->fileName == nullptr) return -1;
    return y::text::copyOutAnsi(frame->fileName, szValue);
}

YResult YErrorGetFrameFileW(const YErrorRecord* record, YInt32 index, YWChar* szValue)
{
    const YErrorFrame* frame = frameAt(record, index);
    if (frame == nullptr || frame->fileName == nullptr) return -1;
    return y::text::copyOutW(frame->fileName, szValue);
}

YInt32 YErrorGetFrameLine(const YErrorRecord* record, YInt32 index)
{
    const YErrorFrame* frame = frameAt(record, index);
    return frame == nullptr ? -1 : frame->line;
}

// The inner record still belongs to the outer one and is freed with it, so it must not be freed
// separately.
YErrorRecord* YErrorGetInner(const YErrorRecord* record) { return record == nullptr ? nullptr : record->inner; }
YInt32 YErrorGetExternalValue(const YErrorRecord* record) { return record == nullptr ? 0 : record->externalValue; }
YInt32 YErrorGetExternalCode(const YErrorRecord* record) { return record == nullptr ? 0 : record->externalCode; }

} // extern "C"
