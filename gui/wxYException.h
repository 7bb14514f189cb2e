// The binding's exception tree: one class per result code of the libraries, built from
// the calling thread's error record when a native call fails and thrown as a pointer.
// The handler that catches a pointer (to the class or any base; the application catches
// wxYException*) owns the object and deletes it; deleting an exception deletes its inner
// exceptions.
#pragma once

#include "core/YErrors.h"

#include <wx/object.h>
#include <wx/string.h>

namespace Yarvelle {

class wxYException : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(wxYException);

public:
    // Code -1 with the message.
    explicit wxYException(const wxString& message);
    // The code with its default message (empty when the library has none).
    explicit wxYException(YResult code);
    // The general form every subclass uses; the exception owns inner. A code of zero or
    // above raises wxYArgumentOutOfRangeException (and inner is deleted).
    wxYException(YResult code, const wxString& message, wxYException* inner = nullptr);
    ~wxYException() override;

    wxYException(const wxYException&) = delete;
    wxYException& operator=(const wxYException&) = delete;

    // The details text: the family's extra field in words, or empty.
    virtual wxString ToString() const;
    // Everything known about the failure, as the exception dialog shows it: class name,
    // message, details, the inner exceptions' full texts (innermost closing first) and
    // the call stack.
    wxString GetFullText() const;

    YResult GetCode() const { return code_; }
    const wxString& GetMessage() const { return message_; }
    const wxString& GetCallStack() const { return callStack_; }
    wxYException* GetInnerException() const { return inner_; }

    // A new exception of the class that the code selects; code -1 gives a plain
    // wxYException, a code without a class of its own a wxYarvelleException.
    static wxYException* Create(const wxString& paramName, const wxString& message, YResult code,
                                YInt32 externalValue, YInt32 externalCode);
    // An exception filled from the record, with the chain of its inner records.
    static wxYException* FromErrorDetails(const YErrorRecord* record);
    // The exception for a failed native call: from the thread's record when that record
    // holds the code, else from the code's default message. Call it before any other
    // native call on the thread, which would clear the record.
    static wxYException* FromError(YResult code);
    // Passes a result of zero or above through; throws the exception of a negative one.
    static YResult CheckResult(YResult result);
    // Raises wxYArgumentOutOfRangeException for a code of zero or above.
    static void CheckErrorCode(YResult code);
    // The record's external call and call frames, one "   at ..." line per frame.
    static wxString FormatCallStack(const YErrorRecord* record);
    // The library's default message of the code, or empty.
    static wxString DefaultMessage(YResult code);

    // Throws the exception as a pointer to its own class, so that a handler of that class
    // or of any base catches it.
    [[noreturn]] static void Throw(wxYException* exception);

    // Raise functions: each throws a new exception as a pointer.
    [[noreturn]] static void RaiseArgument(const wxString& message, const wxString& paramName);
    [[noreturn]] static void RaiseArgumentWithoutParameter(const wxString& message);
    [[noreturn]] static void RaiseArgumentNull(const wxString& paramName);
    [[noreturn]] static void RaiseArgumentOutOfRange(const wxString& message, const wxString& paramName);
    [[noreturn]] static void RaiseNegativeArgument(const wxString& paramName);
    [[noreturn]] static void RaiseInvalidOperation(const wxString& message);
    [[noreturn]] static void RaiseNotSupported();
    [[noreturn]] static void RaiseOverflow();

private:
    YResult code_;
    wxString message_;
    wxString callStack_;
    wxYException* inner_;
};

} // namespace Yarvelle

// Every class of the tree below wxYException, base before derived:
// X(namespace, class, base class, code, shape). The shape says which constructor and
// extra field the class has:
//   Plain          (message)
//   ArgumentRoot   (message, parameter name): adds the parameter name
//   Argument       (message, parameter name): inherits it
//   File           (message, file name): adds the file name
//   ExternalRoot   (message, external code): adds the external code
//   External       (message, external code): inherits it
//   Clr            (message, external value): adds the external value, external code 0
// wxYarvelleException, for every code without a class, is declared by hand below.
#define Y_EXCEPTION_TABLE(X)                                                                              \
    X(Yarvelle, wxYCoreException, wxYException, -2, Plain)                                                \
    X(Yarvelle, wxYNullReferenceException, wxYCoreException, -3, Plain)                                   \
    X(Yarvelle, wxYOutOfMemoryException, wxYCoreException, -4, Plain)                                     \
    X(Yarvelle, wxYNotImplementedException, wxYCoreException, -5, Plain)                                  \
    X(Yarvelle, wxYNotSupportedException, wxYCoreException, -6, Plain)                                    \
    X(Yarvelle, wxYInvalidOperationException, wxYCoreException, -7, Plain)                                \
    X(Yarvelle, wxYArithmeticException, wxYCoreException, -17, Plain)                                     \
    X(Yarvelle, wxYOverflowException, wxYArithmeticException, -8, Plain)                                  \
    X(Yarvelle, wxYIndexOutOfRangeException, wxYCoreException, -9, Plain)                                 \
    X(Yarvelle, wxYArgumentException, wxYCoreException, -10, ArgumentRoot)                                \
    X(Yarvelle, wxYArgumentNullException, wxYArgumentException, -11, Argument)                            \
    X(Yarvelle, wxYArgumentOutOfRangeException, wxYArgumentException, -12, Argument)                      \
    X(Yarvelle, wxYInvalidEnumArgumentException, wxYArgumentException, -16, Argument)                     \
    X(Yarvelle, wxYFormatException, wxYCoreException, -13, Plain)                                         \
    X(Yarvelle, wxYInvalidCastException, wxYCoreException, -18, Plain)                                    \
    X(Yarvelle::IO, wxYIOException, wxYCoreException, -14, Plain)                                         \
    X(Yarvelle::IO, wxYEndOfStreamException, wxYIOException, -15, Plain)                                  \
    X(Yarvelle::IO, wxYDirectoryNotFoundException, wxYIOException, -19, Plain)                            \
    X(Yarvelle::IO, wxYDriveNotFoundException, wxYIOException, -20, Plain)                                \
    X(Yarvelle::IO, wxYFileNotFoundException, wxYIOException, -21, File)                                  \
    X(Yarvelle::IO, wxYFileLoadException, wxYIOException, -22, File)                                      \
    X(Yarvelle::IO, wxYPathTooLongException, wxYIOException, -23, Plain)                                  \
    X(Yarvelle::Security, wxYSecurityException, wxYCoreException, -24, Plain)                             \
    X(Yarvelle, wxYExternalException, wxYCoreException, -90, ExternalRoot)                                \
    X(Yarvelle, wxYWin32Exception, wxYExternalException, -91, External)                                   \
    X(Yarvelle, wxYComException, wxYExternalException, -92, External)                                     \
    X(Yarvelle, wxYClrException, wxYExternalException, -93, Clr)                                          \
    X(Yarvelle, wxYSysException, wxYExternalException, -94, External)                                     \
    X(Yarvelle, wxYParameterException, wxYCoreException, -100, Plain)                                     \
    X(Yarvelle, wxYParameterReadOnlyException, wxYParameterException, -101, Plain)

// The class declarations of each shape. Every class has a public constructor with its own
// code and a protected one with a code, for the classes derived from it.
#define Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                        \
    class Class : public Base {                                                                           \
        wxDECLARE_ABSTRACT_CLASS(Class);                                                                  \
                                                                                                          \
    public:                                                                                               \
        static constexpr YResult ErrorCode = code_;

#define Y_EXCEPTION_DECLARE_Plain(Class, Base, code_)                                                     \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    explicit Class(const wxString& message, wxYException* inner = nullptr) : Base(code_, message, inner) {} \
                                                                                                          \
    protected:                                                                                            \
    Class(YResult code, const wxString& message, wxYException* inner) : Base(code, message, inner) {}     \
    };

#define Y_EXCEPTION_DECLARE_ArgumentRoot(Class, Base, code_)                                              \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, const wxString& paramName, wxYException* inner = nullptr)              \
        : Class(code_, message, paramName, inner)                                                         \
    {                                                                                                     \
    }                                                                                                     \
    const wxString& GetParamName() const { return paramName_; }                                           \
    wxString ToString() const override;                                                                   \
                                                                                                          \
    protected:                                                                                            \
    Class(YResult code, const wxString& message, const wxString& paramName, wxYException* inner)          \
        : Base(code, message, inner), paramName_(paramName)                                               \
    {                                                                                                     \
    }                                                                                                     \
                                                                                                          \
    private:                                                                                              \
    wxString paramName_;                                                                                  \
    };

#define Y_EXCEPTION_DECLARE_Argument(Class, Base, code_)                                                  \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, const wxString& paramName, wxYException* inner = nullptr)              \
        : Base(code_, message, paramName, inner)                                                          \
    {                                                                                                     \
    }                                                                                                     \
                                                                                                          \
    protected:                                                                                            \
    Class(YResult code, const wxString& message, const wxString& paramName, wxYException* inner)          \
        : Base(code, message, paramName, inner)                                                           \
    {                                                                                                     \
    }                                                                                                     \
    };

#define Y_EXCEPTION_DECLARE_File(Class, Base, code_)                                                      \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, const wxString& fileName, wxYException* inner = nullptr)               \
        : Base(code_, message, inner), fileName_(fileName)                                                \
    {                                                                                                     \
    }                                                                                                     \
    const wxString& GetFileName() const { return fileName_; }                                             \
    wxString ToString() const override;                                                                   \
                                                                                                          \
    private:                                                                                              \
    wxString fileName_;                                                                                   \
    };

#define Y_EXCEPTION_DECLARE_ExternalRoot(Class, Base, code_)                                              \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, YInt32 externalCode, wxYException* inner = nullptr)                    \
        : Class(code_, message, externalCode, inner)                                                      \
    {                                                                                                     \
    }                                                                                                     \
    YInt32 GetExternalCode() const { return externalCode_; }                                              \
    wxString ToString() const override;                                                                   \
                                                                                                          \
    protected:                                                                                            \
    Class(YResult code, const wxString& message, YInt32 externalCode, wxYException* inner)                \
        : Base(code, message, inner), externalCode_(externalCode)                                         \
    {                                                                                                     \
    }                                                                                                     \
                                                                                                          \
    private:                                                                                              \
    YInt32 externalCode_;                                                                                 \
    };

#define Y_EXCEPTION_DECLARE_External(Class, Base, code_)                                                  \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, YInt32 externalCode, wxYException* inner = nullptr)                    \
        : Base(code_, message, externalCode, inner)                                                       \
    {                                                                                                     \
    }                                                                                                     \
    };

#define Y_EXCEPTION_DECLARE_Clr(Class, Base, code_)                                                       \
    Y_EXCEPTION_CLASS_HEAD(Class, Base, code_)                                                            \
    Class(const wxString& message, YInt32 externalValue, wxYException* inner = nullptr)                   \
        : Base(code_, message, 0, inner), externalValue_(externalValue)                                   \
    {                                                                                                     \
    }                                                                                                     \
    YInt32 GetExternalValue() const { return externalValue_; }                                            \
    wxString ToString() const override;                                                                   \
                                                                                                          \
    private:                                                                                              \
    YInt32 externalValue_;                                                                                \
    };

#define Y_EXCEPTION_DECLARE(ns, Class, Base, code, shape)                                                 \
    namespace ns {                                                                                        \
    Y_EXCEPTION_DECLARE_##shape(Class, Base, code)                                                        \
    }

Y_EXCEPTION_TABLE(Y_EXCEPTION_DECLARE)

namespace Yarvelle {

// Every negative code that has no class of its own, kept unchanged.
class wxYarvelleException : public wxYCoreException {
    wxDECLARE_ABSTRACT_CLASS(wxYarvelleException);

public:
    wxYarvelleException(YResult code, const wxString& message, wxYException* inner = nullptr)
        : wxYCoreException(code, message, inner)
    {
    }
    wxString ToString() const override;
};

} // namespace Yarvelle
