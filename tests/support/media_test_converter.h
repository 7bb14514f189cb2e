// A converter for media-layer tests: an in-place filter that turns 32-bit RGB video
// into 24-bit RGB by dropping each pixel's fourth byte. While a TestConverterClass is
// alive it is registered as an intermediate class, so graphs insert it in Connect.
#pragma once

#include "platform/media/com.h"

namespace ytest {

constexpr media::CLSID testConverterClass{0xba0a2369, 0x0733, 0x4b88, {0xad, 0xb0, 0x9d, 0xd7, 0xd9, 0x16, 0xfe, 0x7e}};
constexpr const wchar_t* testConverterName = L"Test Converter";

class TestConverterClass {
public:
    TestConverterClass();
    ~TestConverterClass();
    TestConverterClass(const TestConverterClass&) = delete;
    TestConverterClass& operator=(const TestConverterClass&) = delete;
};

} // namespace ytest
