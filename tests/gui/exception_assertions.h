// Catching the binding's exceptions, which are thrown as pointers: the helper owns and
// deletes what it catches, so that no expected failure leaks.
#pragma once

#include "gui/wxYException.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace guitest {

inline std::string narrow(const wxString& text) { return text.utf8_string(); }

// call() throws an exception of exactly class E with the class's code, the message and,
// for the argument classes, the parameter name.
template <typename E, typename Call>
::testing::AssertionResult raises(Call&& call, const wxString& message, const wxString& paramName = wxString())
{
    try {
        call();
    } catch (E* caught) {
        std::unique_ptr<E> exception(caught);
        if (exception->GetClassInfo() != wxCLASSINFO(E))
            return ::testing::AssertionFailure() << "threw a " << narrow(exception->GetClassInfo()->GetClassName());
        if (exception->GetCode() != E::ErrorCode)
            return ::testing::AssertionFailure() << "code " << exception->GetCode();
        if (exception->GetMessage() != message)
            return ::testing::AssertionFailure() << "message \"" << narrow(exception->GetMessage()) << "\"";
        if constexpr (std::is_base_of_v<Yarvelle::wxYArgumentException, E>) {
            if (exception->GetParamName() != paramName)
                return ::testing::AssertionFailure() << "parameter \"" << narrow(exception->GetParamName()) << "\"";
        }
        return ::testing::AssertionSuccess();
    } catch (Yarvelle::wxYException* caught) {
        std::unique_ptr<Yarvelle::wxYException> exception(caught);
        return ::testing::AssertionFailure() << "threw a " << narrow(exception->GetClassInfo()->GetClassName())
                                             << " \"" << narrow(exception->GetMessage()) << "\"";
    }
    return ::testing::AssertionFailure() << "threw nothing";
}

} // namespace guitest

// EXPECT_Y_RAISES(class, statement, message[, parameter name])
#define EXPECT_Y_RAISES(Class, statement, ...) \
    EXPECT_TRUE(::guitest::raises<Class>([&] { statement; }, __VA_ARGS__))
