// Test helper: a table of calls that must each fail with a code, a message and a
// parameter name in the error record.
#pragma once

#include "support/error_assertions.h"

#include <functional>
#include <span>

namespace ytest {

struct ErrorCase {
    std::function<YResult()> call;
    YResult code;
    const wchar_t* message;
    const wchar_t* param;
};

inline void expectErrors(std::span<const ErrorCase> cases)
{
    for (const ErrorCase& c : cases) EXPECT_Y_ERROR(c.call(), c.code, c.message, c.param);
}

} // namespace ytest
