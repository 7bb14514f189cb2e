/*
 * Turns the latest error record into strings and into a GoogleTest result whose failure text names
 * the first mismatch. The three text getters share one helper that asks for the length before the
 * text; hasError checks that a record exists, then compares code, message and parameter name in
 * that order.
 */
#include "support/error_assertions.h"

namespace ytest {
namespace {

std::wstring readText(YResult (*getter)(const YErrorRecord*, YWChar*))
{
    const YErrorRecord* record = YErrorGetLast();
    // Called without a buffer, the getter gives the text length; a negative result becomes a
    // marker string instead of a size.
    YResult length = getter(record, nullptr);
    if (length < 0) return L"<no record>";
    // The extra character leaves room for the terminator, which the resize below cuts off again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    getter(record, text.data());
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

std::wstring lastMessage() { return readText(YErrorGetMessageW); }
std::wstring lastParamName() { return readText(YErrorGetParamNameW); }
std::wstring lastExternalCall() { return readText(YErrorGetExternalCallW); }
YResult lastCode() { return YErrorGetCode(YErrorGetLast()); }

::testing::AssertionResult hasError(YResult code, const std::wstring& message, const wchar_t* paramName)
{
    const YErrorRecord* record = YErrorGetLast();
    if (record == nullptr) return ::testing::AssertionFailure() << "no error record";
    if (record->code != code) return ::testing::AssertionFailure() << "code " << record->code << ", expected " << code;
    if (lastMessage() != message) {
        return ::testing::AssertionFailure() << "message \"" << ::testing::PrintToString(lastMessage())
                                             << "\", expected " << ::testing::PrintToString(message);
    }
    // A null name and an empty one are the same expectation.
    std::wstring expectedParam = paramName != nullptr ? paramName : L"";
    if (lastParamName() != expectedParam) {
        return ::testing::AssertionFailure() << "param " << ::testing::PrintToString(lastParamName())
                                             << ", expected " << ::testing::PrintToString(expectedParam);
    }
    return ::testing::AssertionSuccess();
}

} // namespace ytest
