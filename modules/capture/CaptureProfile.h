// What differs between the two camera modules that carry the capture library: the
// identifiers and the naming rule of the sample-tapping filter, and how the device
// grabber lists, opens and answers for devices. Each module defines its profile as one
// of the two below and the library reads it.
#pragma once

#include "platform/media/com.h"

struct CaptureProfile {
    // The class of ProxyTransform in this module, and the property page it names.
    media::CLSID proxyTransformClass;
    media::CLSID proxyTransformPage;
    // The name every ProxyTransform of the module gets, or NULL when each creator
    // names its own.
    const wchar_t* proxyTransformName;

    // Devices are listed without being opened (one that cannot be opened is listed too);
    // a grabber opens its device's filter when it adds it to its graph (a failure gives
    // -2), and a description opens one for itself. Otherwise each device is opened once
    // when the list is built, left out when that fails, and shared by every grabber.
    bool devicesOpenedWhenUsed;
    // Open by size also needs the device's rate within 0.01 of the request.
    bool openMatchesRate;
    // Each step of building a graph needs exactly S_OK rather than any success code.
    bool stepsNeedExactSuccess;
    // Property calls give 0 whatever the device answers (once both of its control groups
    // are known).
    bool propertyAnswersIgnored;
};

// VidmodVideoFile: the creator names the filter ("RAWPTfilecapt" for media files).
inline constexpr CaptureProfile videoFileCaptureProfile{
    {0x442ebcad, 0xd9cd, 0x4ca2, {0x99, 0xa3, 0xe3, 0xbe, 0xf5, 0xa0, 0xfa, 0x0b}},
    {0x6ec2c906, 0x5f99, 0x4a6e, {0x86, 0x99, 0xda, 0x24, 0x27, 0xd2, 0x41, 0x61}},
    nullptr,
    true,
    true,
    true,
    true,
};

// VidmodDirectShow: every filter is "RAWPTcapt".
inline constexpr CaptureProfile directShowCaptureProfile{
    {0x8942e574, 0x687c, 0x4dd8, {0x97, 0x3c, 0xc2, 0x14, 0xcc, 0x5c, 0xb8, 0x4d}},
    {0x4e0ec396, 0xb5dd, 0x43cf, {0xa0, 0xa8, 0x18, 0x3c, 0x50, 0xfe, 0x8f, 0x55}},
    L"RAWPTcapt",
    false,
    false,
    false,
    false,
};

// The profile of the module the library is linked into: each camera module defines
// it as one of the two above. Binaries that define none (the library's tests and tools)
// get the capture-device module's (CaptureProfile.cpp).
extern const CaptureProfile& moduleCaptureProfile;
