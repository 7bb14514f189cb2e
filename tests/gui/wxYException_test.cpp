/*
 * Checks how negative result codes and the library's error records turn into exception objects
 * with a class, message, details text, call stack and inner exceptions. One table pairs codes with
 * classes, and the factory test walks it. Tests that need a record write it with one of the
 * YErrorSet functions, let FromError or CheckResult turn it into an exception, and then clear it,
 * so that no record leaks into the next test. Exceptions travel as pointers to heap objects, so
 * whoever receives one has to delete it, here mostly through unique_ptr. The last tests compare
 * the full text that joins all these parts.
 */
#include "gui/wxYException.h"

#include "exception_assertions.h"

#include <climits>
#include <memory>
#include <string>

using namespace Yarvelle;
using namespace Yarvelle::IO;
using Yarvelle::Security::wxYSecurityException;
using guitest::narrow;

namespace {

// Selects the text that ToString should give for a class. Clr expects the same empty text as
// Empty, but is kept apart because the factory test reads two more fields from that class.
enum class Details { Empty, Parameter, File, External, Clr, Code };

// The cast alone would also accept a derived class, so the class information is compared as well.
// A null pointer gives false, because the cast yields null and the second half is not evaluated.
template <typename Class>
bool isExactly(const wxYException* exception)
{
    return dynamic_cast<const Class*>(exception) != nullptr && exception->GetClassInfo() == wxCLASSINFO(Class);
}

// Holds what one code should produce. The isExactly instances share one signature, so checks for
// different classes fit into one array.
struct ClassRow {
    YResult code;
    // Compared as a whole string with the result of classChain, so the names are separated by
    // single spaces with none at the end.
    const char* chain; // the class and its bases up to wxObject
    Details details;
    bool (*isClass)(const wxYException*);
};

// Rows follow the class tree and not the codes: a base stands before the classes derived from it,
// which is why -17 precedes -8. A class without a row here is not covered by the factory test.
const ClassRow classRows[] = {
    {-1, "wxYException wxObject", Details::Empty, isExactly<wxYException>},
    {-2, "wxYCoreException wxYException wxObject", Details::Empty, isExactly<wxYCoreException>},
    {-3, "wxYNullReferenceException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYNullReferenceException>},
    {-4, "wxYOutOfMemoryException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYOutOfMemoryException>},
    {-5, "wxYNotImplementedException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYNotImplementedException>},
    {-6, "wxYNotSupportedException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYNotSupportedException>},
    {-7, "wxYInvalidOperationException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYInvalidOperationException>},
    {-17, "wxYArithmeticException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYArithmeticException>},
    {-8, "wxYOverflowException wxYArithmeticException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYOverflowException>},
    {-9, "wxYIndexOutOfRangeException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYIndexOutOfRangeException>},
    {-10, "wxYArgumentException wxYCoreException wxYException wxObject", Details::Parameter,
     isExactly<wxYArgumentException>},
    {-11, "wxYArgumentNullException wxYArgumentException wxYCoreException wxYException wxObject", Details::Parameter,
     isExactly<wxYArgumentNullException>},
    {-12, "wxYArgumentOutOfRangeException wxYArgumentException wxYCoreException wxYException wxObject",
     Details::Parameter, isExactly<wxYArgumentOutOfRangeException>},
    {-16, "wxYInvalidEnumArgumentException wxYArgumentException wxYCoreException wxYException wxObject",
     Details::Parameter, isExactly<wxYInvalidEnumArgumentException>},
    {-13, "wxYFormatException wxYCoreException wxYException wxObject", Details::Empty, isExactly<wxYFormatException>},
    {-18, "wxYInvalidCastException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYInvalidCastException>},
    {-14, "wxYIOException wxYCoreException wxYException wxObject", Details::Empty, isExactly<wxYIOException>},
    {-15, "wxYEndOfStreamException wxYIOException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYEndOfStreamException>},
    {-19, "wxYDirectoryNotFoundException wxYIOException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYDirectoryNotFoundException>},
    {-20, "wxYDriveNotFoundException wxYIOException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYDriveNotFoundException>},
    {-21, "wxYFileNotFoundException wxYIOException wxYCoreException wxYException wxObject", Details::File,
     isExactly<wxYFileNotFoundException>},
    {-22, "wxYFileLoadException wxYIOException wxYCoreException wxYException wxObject", Details::File,
     isExactly<wxYFileLoadException>},
    {-23, "wxYPathTooLongException wxYIOException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYPathTooLongException>},
    {-24, "wxYSecurityException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYSecurityException>},
    {-90, "wxYExternalException wxYCoreException wxYException wxObject", Details::External,
     isExactly<wxYExternalException>},
    {-91, "wxYWin32Exception wxYExternalException wxYCoreException wxYException wxObject", Details::External,
     isExactly<wxYWin32Exception>},
    {-92, "wxYComException wxYExternalException wxYCoreException wxYException wxObject", Details::External,
     isExactly<wxYComException>},
    {-93, "wxYClrException wxYExternalException wxYCoreException wxYException wxObject", Details::Clr,
     isExactly<wxYClrException>},
    {-94, "wxYSysException wxYExternalException wxYCoreException wxYException wxObject", Details::External,
     isExactly<wxYSysException>},
    {-100, "wxYParameterException wxYCoreException wxYException wxObject", Details::Empty,
     isExactly<wxYParameterException>},
    {-101, "wxYParameterReadOnlyException wxYParameterException wxYCoreException wxYException wxObject",
     Details::Empty, isExactly<wxYParameterReadOnlyException>},
    {-55, "wxYarvelleException wxYCoreException wxYException wxObject", Details::Code,
     isExactly<wxYarvelleException>},
};

// Builds the text for ClassRow::chain by following the first base until there is none. For code -8
// it gives "wxYOverflowException wxYArithmeticException wxYCoreException wxYException wxObject". A
// class wired to the wrong parent therefore shows up as a different string.
std::string classChain(const wxYException& exception)
{
    std::string chain;
    for (const wxClassInfo* info = exception.GetClassInfo(); info != nullptr; info = info->GetBaseClass1()) {
        // The space goes in front of each name but the first, which leaves none at the end.
        if (!chain.empty()) chain += ' ';
        chain += narrow(info->GetClassName());
    }
    return chain;
}

// The texts repeat the arguments that the factory test gives to Create, "name" and 5, so both
// places have to change together. Only the Code form depends on the code: -55 gives "Code: -55".
wxString expectedDetails(Details details, YResult code)
{
    switch (details) {
    case Details::Parameter: return L"ParamName: name";
    case Details::File: return L"FileName: name";
    case Details::External: return L"ErrorCode: 5";
    case Details::Code: return wxString::Format(L"Code: %d", code);
    // Both leave the switch for the empty string below. Without a default label a compiler can
    // warn when a new enumerator is not handled.
    case Details::Empty:
    case Details::Clr: break;
    }
    return wxString();
}

} // namespace

// Gives every class the same arguments and checks that each one keeps just the fields that belong
// to it.
TEST(wxYException, FactoryBuildsTheClassOfEveryCode)
{
    for (const ClassRow& row : classRows) {
        SCOPED_TRACE(row.chain);
        // "name" may end up as a parameter name or a file name, 7 as the external value and 5 as
        // the external code. As the three differ, a class that stores or prints the wrong one
        // fails the ToString check.
        std::unique_ptr<wxYException> exception(wxYException::Create(L"name", L"text", row.code, 7, 5));
        EXPECT_TRUE(row.isClass(exception.get()));
        EXPECT_EQ(classChain(*exception), row.chain);
        EXPECT_EQ(exception->GetCode(), row.code);
        EXPECT_EQ(exception->GetMessage(), L"text");
        EXPECT_TRUE(exception->GetCallStack().empty());
        EXPECT_EQ(exception->GetInnerException(), nullptr);
        EXPECT_EQ(exception->ToString(), expectedDetails(row.details, row.code));
        EXPECT_FALSE(exception->GetClassInfo()->IsDynamic()); // abstract class information
        if (row.details == Details::Clr) {
            // Only the -93 row has Details::Clr, so this cast fits the class checked above. This
            // class keeps the 7 but reports external code 0, although 5 was passed.
            auto* clr = static_cast<wxYClrException*>(exception.get());
            EXPECT_EQ(clr->GetExternalValue(), 7);
            EXPECT_EQ(clr->GetExternalCode(), 0);
        }
    }
}

// A details line is left out when its field is empty or zero, and -93 has none even with an
// external code of 5. Numbers print as signed 32-bit values: 0x80004005 is 2147500037 unsigned,
// and less 4294967296 that is -2147467259. INT32_MIN has no row in the class table and gets the
// "Code:" form.
TEST(wxYException, DetailsTextsOfEmptyFieldsAndFullWidthNumbers)
{
    struct Case {
        YResult code;
        const wchar_t* paramName;
        YInt32 externalCode;
        const wchar_t* details;
    } cases[] = {
        {-10, L"", 0, L""},
        {-21, L"", 0, L""},
        {-91, L"", 5, L"ErrorCode: 5"},
        {-91, L"", 0, L""},
        {-92, L"", static_cast<YInt32>(0x80004005u), L"ErrorCode: -2147467259"},
        {-93, L"", 5, L""},
        {INT32_MIN, L"", 0, L"Code: -2147483648"},
    };
    for (const Case& c : cases) {
        // The external value 9 is the same in every case and must not turn up in a details text.
        std::unique_ptr<wxYException> exception(wxYException::Create(c.paramName, L"m", c.code, 9, c.externalCode));
        EXPECT_EQ(exception->ToString(), c.details) << c.code;
    }
}

// Each constructor fills in what it is not given: a message alone gets code -1, a code alone gets
// that code's default message, and a derived class brings its own code.
TEST(wxYException, ConstructorsFillCodeAndMessage)
{
    wxYException plain(L"plain");
    EXPECT_EQ(plain.GetCode(), -1);
    EXPECT_EQ(plain.GetMessage(), L"plain");
    // The object stays a plain wxYException. Here the code picks the message, while the choice of
    // a class by code is made in Create.
    wxYException fromCode(-6);
    EXPECT_EQ(fromCode.GetMessage(), L"Operation is not supported");
    wxYInvalidOperationException invalid(L"busy");
    EXPECT_EQ(invalid.GetCode(), -7);
}

// Only negative codes denote errors. Zero and 3 are refused on each path that takes a code, with
// the parameter name "code" in the exception.
TEST(wxYException, CodeZeroOrAboveIsRefused)
{
    const wxString message = L"error is greater than or equal to zero";
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException::Create(L"", L"m", 0, 0, 0), message, L"code");
    // The constructor itself throws, so the declared object never comes into being and its
    // destructor does not run.
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException exception(3), message, L"code");
    // The inner exception handed over goes with the refused one.
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException exception(0, L"m", new wxYException(L"inner")),
                    message, L"code");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException::CheckErrorCode(0), message, L"code");
    // The highest valid error code, right next to the refused zero.
    EXPECT_NO_THROW(wxYException::CheckErrorCode(-1));
}

// Every helper throws one fixed class. Where the macro has a fourth argument, it is the expected
// parameter name, and an empty one means that none was recorded. RaiseArgumentNull and
// RaiseNegativeArgument build the message from the name: "count" becomes "count is less than
// zero".
TEST(wxYException, RaiseFunctions)
{
    EXPECT_Y_RAISES(wxYArgumentException, wxYException::RaiseArgument(L"bad", L"p"), L"bad", L"p");
    EXPECT_Y_RAISES(wxYArgumentException, wxYException::RaiseArgumentWithoutParameter(L"bad"), L"bad", L"");
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYException::RaiseArgumentNull(L"hImage"), L"hImage is NULL",
                    L"hImage");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException::RaiseArgumentOutOfRange(L"far", L"i"), L"far",
                    L"i");
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException::RaiseNegativeArgument(L"count"),
                    L"count is less than zero", L"count");
    EXPECT_Y_RAISES(wxYInvalidOperationException, wxYException::RaiseInvalidOperation(L"busy"), L"busy");
    // This call and RaiseOverflow take no text, so the message comes from the library.
    EXPECT_Y_RAISES(wxYNotSupportedException, wxYException::RaiseNotSupported(), L"Operation is not supported");
    EXPECT_Y_RAISES(wxYOverflowException, wxYException::RaiseOverflow(), L"Overflow occured");
}

// Zero and positive values are results, not errors, and come back unchanged, so a call can be
// wrapped in CheckResult and its value still used. A negative value throws with the message and
// parameter name of the record.
TEST(wxYException, CheckResultPassesSuccessAndThrowsTheRecordOfAFailure)
{
    EXPECT_EQ(wxYException::CheckResult(0), 0);
    EXPECT_EQ(wxYException::CheckResult(42), 42);
    // The record has to carry the same code that is passed to CheckResult, otherwise its texts are
    // not used.
    YErrorSet(-12, L"index is out of range", L"index", nullptr, nullptr, 0, Y_FALSE);
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYException::CheckResult(-12), L"index is out of range",
                    L"index");
    YErrorClear();
}

// Records are written from the innermost error outwards, as an error would be while it passes up
// through callers. The exceptions come out the other way round: -10 outside, -94 in the middle,
// -21 inside.
TEST(wxYException, RecordChainBecomesExceptionChain)
{
    // The last argument, Y_FALSE, starts a new chain. The two calls below pass Y_TRUE and so keep
    // the record before them as their inner error.
    YErrorSetEx(-21, const_cast<YWChar*>(L"not found"), Y_TRUE, const_cast<YWChar*>(L"missing.bin"), Y_TRUE, nullptr,
                Y_TRUE, "open", L"reader.cpp", 3, 0, 0, Y_FALSE);
    // The text "read" becomes the first line of this record's call stack, ahead of the frame for
    // "load". The 5 is the external code shown by ToString.
    YErrorSetEx(-94, const_cast<YWChar*>(L"read failed"), Y_TRUE, nullptr, Y_TRUE, const_cast<YWChar*>(L"read"),
                Y_TRUE, "load", L"loader.cpp", 20, 0, 5, Y_TRUE);
    YErrorSetEx(-10, const_cast<YWChar*>(L"bad template"), Y_TRUE, const_cast<YWChar*>(L"hTemplate"), Y_TRUE, nullptr,
                Y_TRUE, "f", L"file", 12, 0, 0, Y_TRUE);
    // Adds a frame to the newest record only. It has no file, so its line is just "at caller", and
    // the stacks of the two inner records stay as they were.
    YErrorAppendFrame("caller", nullptr, 0);

    std::unique_ptr<wxYException> outer(wxYException::FromError(-10));
    // Cleared before anything is read, so the checks below also prove that the exceptions hold
    // their own copies of the texts.
    YErrorClear();
    ASSERT_TRUE(isExactly<wxYArgumentException>(outer.get()));
    EXPECT_EQ(outer->GetMessage(), L"bad template");
    EXPECT_EQ(outer->ToString(), L"ParamName: hTemplate");
    EXPECT_EQ(outer->GetCallStack(), L"   at f in file:line 12\n   at caller\n");

    // The inner pointers still belong to the outer exception. Putting one into a unique_ptr would
    // delete it twice.
    const wxYException* middle = outer->GetInnerException();
    ASSERT_TRUE(middle != nullptr && isExactly<wxYSysException>(middle));
    EXPECT_EQ(middle->GetMessage(), L"read failed");
    EXPECT_EQ(middle->ToString(), L"ErrorCode: 5");
    EXPECT_EQ(middle->GetCallStack(), L"read\n   at load in loader.cpp:line 20\n");

    const wxYException* inner = middle->GetInnerException();
    ASSERT_TRUE(inner != nullptr && isExactly<wxYFileNotFoundException>(inner));
    EXPECT_EQ(inner->ToString(), L"FileName: missing.bin");
    EXPECT_EQ(inner->GetCallStack(), L"   at open in reader.cpp:line 3\n");
    EXPECT_EQ(inner->GetInnerException(), nullptr);
    // Deleting the outer exception frees the chain (LeakSanitizer checks it).
}

// A record is used only if its code matches the one asked for. Here the newest record has -10 and
// the call asks for -7, so message, inner error and call stack are all left aside.
TEST(wxYException, RecordOfAnotherCodeGivesTheDefaultMessage)
{
    // Lies beneath the -10 record, so that an inner exception would appear if the chain were used
    // by mistake.
    YErrorSetEx(-21, const_cast<YWChar*>(L"not found"), Y_TRUE, const_cast<YWChar*>(L"x"), Y_TRUE, nullptr, Y_TRUE,
                nullptr, nullptr, 0, 0, 0, Y_FALSE);
    YErrorSet(-10, L"outer", L"p", nullptr, nullptr, 0, Y_TRUE);
    std::unique_ptr<wxYException> exception(wxYException::FromError(-7));
    YErrorClear();
    ASSERT_TRUE(isExactly<wxYInvalidOperationException>(exception.get()));
    EXPECT_EQ(exception->GetMessage(), wxYException::DefaultMessage(-7));
    // The comparison above would also hold if both texts were empty.
    EXPECT_FALSE(exception->GetMessage().empty());
    EXPECT_EQ(exception->GetInnerException(), nullptr);
    EXPECT_TRUE(exception->GetCallStack().empty());

    // The record is cleared by now, so the parameter name is empty. The cast is valid because -12
    // builds a class derived from wxYArgumentException.
    std::unique_ptr<wxYException> argument(wxYException::FromError(-12));
    EXPECT_EQ(static_cast<wxYArgumentException*>(argument.get())->GetParamName(), L"");
}

// A handler for a pointer to a base class also catches a pointer to a derived one. The handler
// then owns the object.
TEST(wxYException, ThrownPointerIsCaughtByItsClassAndItsBases)
{
    // The 2 given here is the external code read back in the handler.
    YErrorSetSys(-94, 2, "path", "open");
    try {
        wxYException::CheckResult(-94);
        // Reached only if the call returns. Without it the test would pass when nothing is thrown.
        ADD_FAILURE() << "nothing thrown";
    } catch (wxYExternalException* caught) {
        std::unique_ptr<wxYExternalException> exception(caught);
        EXPECT_TRUE(isExactly<wxYSysException>(exception.get()));
        EXPECT_EQ(exception->GetExternalCode(), 2);
    }
    try {
        // Create chooses the class at run time, but a C++ throw goes by the static type of its
        // operand. This handler for the derived pointer matches only because Throw throws the
        // pointer as the object's own class.
        wxYException::Throw(wxYException::Create(L"", L"m", -55, 0, 0));
    } catch (wxYarvelleException* caught) {
        std::unique_ptr<wxYarvelleException> exception(caught);
        EXPECT_EQ(exception->GetCode(), -55);
    }
    YErrorClear();
}

// The full text that the exception dialog shows.
TEST(wxYExceptionFullText, EmptyExceptionReadsItsClassNameAndSeparator)
{
    // With an empty message the colon and the space after the class name remain.
    wxYInvalidOperationException exception(L"");
    EXPECT_EQ(narrow(exception.GetFullText()), "wxYInvalidOperationException: ");
}

// The heads run from the outer exception to the innermost, joined by arrows. One end marker
// follows for each inner exception, so two inner ones give two markers, and the text ends without
// a line break.
TEST(wxYExceptionFullText, InnerExceptionsNestInnermostFirst)
{
    // Each constructor takes over the exception passed to it, so destroying the outer one on the
    // stack frees both inner ones.
    wxYInvalidOperationException outer(L"outer", new wxYFormatException(L"middle", new wxYIOException(L"inner")));
    EXPECT_EQ(narrow(outer.GetFullText()),
              "wxYInvalidOperationException: outer ---> wxYFormatException: middle ---> wxYIOException: inner\n"
              "   --- End of inner exception stack trace ---\n"
              "   --- End of inner exception stack trace ---");
}

// The order is class and message, then details, then call stack. The stack brings its own line
// break, so this text ends with one, unlike the text without a stack.
TEST(wxYExceptionFullText, DetailsAndCallStackFollowOnTheirOwnLines)
{
    YErrorSet(-10, L"bad value", L"width", "f", L"file", 12, Y_FALSE);
    std::unique_ptr<wxYException> exception(wxYException::FromError(-10));
    YErrorClear();
    EXPECT_EQ(narrow(exception->GetFullText()),
              "wxYArgumentException: bad value\nParamName: width\n   at f in file:line 12\n");
}
