// Assertions on the calling thread's error record.
#pragma once

#include "core/YErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace ytest {

std::wstring lastMessage();
std::wstring lastParamName();
std::wstring lastExternalCall();
YResult lastCode();

// The record holds this code and message; paramName NULL means "no parameter name".
::testing::AssertionResult hasError(YResult code, const std::wstring& message, const wchar_t* paramName = nullptr);

} // namespace ytest

#define EXPECT_Y_ERROR(call, code, message, ...)                                          \
    do {                                                                                  \
        EXPECT_EQ((call), (code));                                                        \
        EXPECT_TRUE(::ytest::hasError((code), (message)__VA_OPT__(, ) __VA_ARGS__));      \
    } while (0)
