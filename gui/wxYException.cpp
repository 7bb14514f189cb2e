/*
 * Turns negative result codes into exception objects and throws them by pointer. CheckResult
 * passes a failed code to FromError, which takes the thread's error record or falls back on the
 * default message; Create then picks the class from a table generated out of Y_EXCEPTION_TABLE.
 * Throw searches the same table by class information to recover the static type before throwing.
 * Inner records become a chain of owned inner exceptions, which GetFullText writes out
 * recursively.
 */
#include "gui/wxYException.h"

#include "gui/wxYText.h"

#include <array>

namespace Yarvelle {

// These two classes have no row in Y_EXCEPTION_TABLE, so their class information is written by
// hand.
wxIMPLEMENT_ABSTRACT_CLASS(wxYException, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(wxYarvelleException, wxYCoreException);

} // namespace Yarvelle

// Run-time class information of every table class, registered in its own namespace so
// that the class name is the bare one ("wxYIOException").
#define Y_EXCEPTION_IMPLEMENT(ns, Class, Base, code, shape)                                               \
    namespace ns {                                                                                        \
    wxIMPLEMENT_ABSTRACT_CLASS(Class, Base);                                                              \
    }
Y_EXCEPTION_TABLE(Y_EXCEPTION_IMPLEMENT)

namespace Yarvelle {

namespace {

// The fields of a native error that the factory chooses from.
struct ErrorFields {
    // References to Create's own arguments, so an ErrorFields must not outlive that call.
    const wxString& paramName;
    const wxString& message;
    YInt32 externalValue;
    YInt32 externalCode;
};

// How each shape builds its class from the fields.
template <typename Class>
wxYException* createPlain(const ErrorFields& f)
{
    return new Class(f.message);
}
// The file family takes the parameter name as its file name: the core records the path
// of a missing or unloadable file there.
template <typename Class>
wxYException* createArgument(const ErrorFields& f)
{
    return new Class(f.message, f.paramName);
}
template <typename Class>
wxYException* createExternal(const ErrorFields& f)
{
    return new Class(f.message, f.externalCode);
}
template <typename Class>
wxYException* createClr(const ErrorFields& f)
{
    // Takes the external value where the other external classes take the external code; the class
    // itself passes 0 as the code to its base.
    return new Class(f.message, f.externalValue);
}

// The factory table pastes a row's shape onto Y_EXCEPTION_CREATE_, so each shape used in
// Y_EXCEPTION_TABLE needs a definition here.
#define Y_EXCEPTION_CREATE_Plain createPlain
#define Y_EXCEPTION_CREATE_ArgumentRoot createArgument
#define Y_EXCEPTION_CREATE_Argument createArgument
#define Y_EXCEPTION_CREATE_File createArgument
#define Y_EXCEPTION_CREATE_ExternalRoot createExternal
#define Y_EXCEPTION_CREATE_External createExternal
#define Y_EXCEPTION_CREATE_Clr createClr

// A handler catches a thrown pointer by the pointer's static type, so each exception is
// thrown as a pointer to its own class.
template <typename Class>
[[noreturn]] void throwAs(wxYException* exception)
{
    // The cast is unchecked: it holds only because Throw compares the class information first.
    throw static_cast<Class*>(exception);
}

// One row per table class: code and create serve Create, classInfo and raise serve Throw.
struct FactoryEntry {
    YResult code;
    wxYException* (*create)(const ErrorFields&);
    const wxClassInfo* classInfo;
    void (*raise)(wxYException*);
};

#define Y_EXCEPTION_FACTORY_ENTRY(ns, Class, Base, code, shape)                                           \
    FactoryEntry{code, &Y_EXCEPTION_CREATE_##shape<ns::Class>, wxCLASSINFO(ns::Class), &throwAs<ns::Class>},

// The row for -11, for example, holds createArgument and throwAs, both instantiated for
// wxYArgumentNullException.
const FactoryEntry factoryTable[] = {Y_EXCEPTION_TABLE(Y_EXCEPTION_FACTORY_ENTRY)};

// "%d" of the code, in full for every 32-bit value.
wxString decimal(YInt32 value) { return wxString::Format(L"%d", static_cast<int>(value)); }

// A label and a name, or nothing when the name is empty.
wxString labelledName(const wchar_t* label, const wxString& name) { return name.empty() ? wxString() : label + name; }

} // namespace

wxYException::wxYException(const wxString& message) : wxYException(Y_ERROR_FAILED, message) {}

wxYException::wxYException(YResult code) : wxYException(code, DefaultMessage(code)) {}

wxYException::wxYException(YResult code, const wxString& message, wxYException* inner)
    : code_(code), message_(message), inner_(inner)
{
    // This constructor already owns inner, so a rejected code must free it here before
    // CheckErrorCode throws.
    if (code >= 0) {
        // The destructor does not run for an object whose constructor throws.
        delete inner;
        inner_ = nullptr;
    }
    // Raising from here cannot recurse further, because the exception it builds carries -12, a
    // negative code.
    CheckErrorCode(code);
}

wxYException::~wxYException() { delete inner_; }

wxString wxYException::ToString() const { return wxString(); }

wxString wxYException::GetFullText() const
{
    // GetClassInfo is virtual, so the name is that of the object's real class even when called
    // through a base pointer.
    wxString text = wxString(GetClassInfo()->GetClassName()) + L": " + message_;
    const wxString details = ToString();
    if (!details.empty()) text += L"\n" + details;
    // The inner text, with its own call stack, comes before this exception's stack: "A: x ---> B:
    // y", the closing line, then the frames of A.
    if (inner_) text += L" ---> " + inner_->GetFullText() + L"\n   --- End of inner exception stack trace ---";
    if (!callStack_.empty()) text += L"\n" + callStack_;
    return text;
}

wxString wxYArgumentException::ToString() const
{
    return labelledName(L"ParamName: ", paramName_);
}

wxString IO::wxYFileNotFoundException::ToString() const
{
    return labelledName(L"FileName: ", fileName_);
}

wxString IO::wxYFileLoadException::ToString() const
{
    return labelledName(L"FileName: ", fileName_);
}

wxString wxYExternalException::ToString() const
{
    // Zero counts as no external code and adds no details line; 5 gives "ErrorCode: 5".
    return externalCode_ == 0 ? wxString() : L"ErrorCode: " + decimal(externalCode_);
}

wxString wxYClrException::ToString() const { return wxString(); }

// The class name does not tell which code failed, so the number is written out, as in "Code: -50".
wxString wxYarvelleException::ToString() const { return L"Code: " + decimal(GetCode()); }

void wxYException::CheckErrorCode(YResult code)
{
    if (code >= 0) RaiseArgumentOutOfRange(L"error is greater than or equal to zero", L"code");
}

wxYException* wxYException::Create(const wxString& paramName, const wxString& message, YResult code,
                                   YInt32 externalValue, YInt32 externalCode)
{
    // Code -1 belongs to the root class, which is not in the factory table.
    if (code == Y_ERROR_FAILED) return new wxYException(message);
    const ErrorFields fields{paramName, message, externalValue, externalCode};
    for (const FactoryEntry& entry : factoryTable) {
        if (entry.code == code) return entry.create(fields);
    }
    // A code of zero or above matches no row either, and this constructor then raises
    // wxYArgumentOutOfRangeException.
    return new wxYarvelleException(code, message);
}

wxString wxYException::DefaultMessage(YResult code)
{
    return gui::readText([code](YWChar* buffer) { return YErrorGetDefaultMessageW(code, buffer); });
}

wxString wxYException::FormatCallStack(const YErrorRecord* record)
{
    // A null buffer only probes the result here; a negative answer, or a negative frame count,
    // gives an empty stack.
    const YResult externalCallLength = YErrorGetExternalCallW(record, nullptr);
    const YInt32 frameCount = YErrorGetFrameCount(record);
    if (externalCallLength < 0 || frameCount < 0) return wxString();

    wxString text = gui::readText([record](YWChar* buffer) { return YErrorGetExternalCallW(record, buffer); });
    if (!text.empty()) text += L"\n";
    for (YInt32 i = 0; i < frameCount; ++i) {
        // One unreadable function name discards the whole text, including frames already written.
        if (YErrorGetFrameFunctionW(record, i, nullptr) < 0) return wxString();
        const wxString function =
            gui::readText([record, i](YWChar* buffer) { return YErrorGetFrameFunctionW(record, i, buffer); });
        // The core answers -1 for a frame recorded without a file name: that frame is
        // written without one, as a frame with an empty name is.
        const wxString file =
            gui::readText([record, i](YWChar* buffer) { return YErrorGetFrameFileW(record, i, buffer); });
        text += L"   at " + function;
        if (!file.empty()) text += L" in " + file + L":line " + decimal(YErrorGetFrameLine(record, i));
        text += L"\n";
    }
    return text;
}

wxYException* wxYException::FromErrorDetails(const YErrorRecord* record)
{
    const YErrorRecord* innerRecord = YErrorGetInner(record);
    const wxString paramName =
        gui::readText([record](YWChar* buffer) { return YErrorGetParamNameW(record, buffer); });
    const wxString message = gui::readText([record](YWChar* buffer) { return YErrorGetMessageW(record, buffer); });
    wxYException* exception = Create(paramName, message, YErrorGetCode(record), YErrorGetExternalValue(record),
                                     YErrorGetExternalCode(record));
    // The constructors take no call stack, so it is filled in afterwards.
    exception->callStack_ = FormatCallStack(record);
    if (innerRecord != nullptr) {
        try {
            // Recursion builds one exception per record and ends at the record without an inner
            // one.
            exception->inner_ = FromErrorDetails(innerRecord);
        } catch (...) {
            // Nobody else owns the half-built exception yet; each level of the recursion frees its
            // own before passing the failure on.
            delete exception;
            throw;
        }
    }
    return exception;
}

wxYException* wxYException::FromError(YResult code)
{
    const YErrorRecord* record = YErrorGetLast();
    // The record may describe a different failure, so it is used only when its code equals the one
    // being reported.
    if (record != nullptr && YErrorGetCode(record) == code) return FromErrorDetails(record);
    return Create(wxString(), DefaultMessage(code), code, 0, 0);
}

YResult wxYException::CheckResult(YResult result)
{
    if (result >= 0) return result;
    CheckErrorCode(result);
    Throw(FromError(result));
}

void wxYException::Throw(wxYException* exception)
{
    const wxClassInfo* classInfo = exception->GetClassInfo();
    for (const FactoryEntry& entry : factoryTable) {
        // Matches the exact class, not a base, and raise does not return, so the loop ends at the
        // first match.
        if (entry.classInfo == classInfo) entry.raise(exception);
    }
    // It has no fixed code and therefore no table row.
    if (classInfo == wxCLASSINFO(wxYarvelleException)) throwAs<wxYarvelleException>(exception);
    // What remains is thrown as wxYException*, which is the exact type for code -1.
    throw exception;
}

void wxYException::RaiseArgument(const wxString& message, const wxString& paramName)
{
    throw new wxYArgumentException(message, paramName);
}

void wxYException::RaiseArgumentWithoutParameter(const wxString& message)
{
    // The empty name makes ToString leave out the ParamName line.
    throw new wxYArgumentException(message, wxString());
}

void wxYException::RaiseArgumentNull(const wxString& paramName)
{
    throw new wxYArgumentNullException(paramName + L" is NULL", paramName);
}

void wxYException::RaiseArgumentOutOfRange(const wxString& message, const wxString& paramName)
{
    throw new wxYArgumentOutOfRangeException(message, paramName);
}

void wxYException::RaiseNegativeArgument(const wxString& paramName)
{
    throw new wxYArgumentOutOfRangeException(paramName + L" is less than zero", paramName);
}

void wxYException::RaiseInvalidOperation(const wxString& message)
{
    throw new wxYInvalidOperationException(message);
}

void wxYException::RaiseNotSupported()
{
    throw new wxYNotSupportedException(DefaultMessage(Y_ERROR_NOT_SUPPORTED));
}

void wxYException::RaiseOverflow() { throw new wxYOverflowException(DefaultMessage(Y_ERROR_OVERFLOW)); }

} // namespace Yarvelle
