// The scanner profiles of the finger engine: the one table whose values and names serve
// as the standard values of both the finger matcher's and the finger extractor's Mode.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// A scanner mode: its value and name, and kFactor, which scales a finger matcher's K to
// the scanner's images.
struct ScannerMode {
    YUInt32 value;
    const YWChar* name;
    YInt32 kFactor;
};

inline constexpr ScannerMode scannerModes[] = {
    {0, L"General", 200},
    {100, L"DigitalPersona U.are.U", 200},
    {200, L"BiometriKa FX2000", 200},
    {201, L"BiometriKa FX3000", 250},
    {300, L"Keytronic SecureDesktop", 175},
    {400, L"Identix TouchView", 200},
    {401, L"Identix DFR2090", 200},
    {500, L"PreciseBiometrics 100CS", 150},
    {600, L"Upek TouchChip", 200},
    {700, L"IdenticatorTechnology DF90", 200},
    {800, L"Authentec AF-S2", 150},
    {810, L"Authentec AES4000", 150},
    {811, L"Authentec AES2501B", 150},
    {900, L"Atmel FingerChip", 200},
    {1000, L"BMF BLP100", 175},
    {1100, L"Secugen Hamster", 200},
    {1200, L"Ethentica", 150},
    {1300, L"CrossMatch Verifier 300", 225},
    {1400, L"Nitgen Fingkey Hamster", 175},
    {1500, L"Testech Bio-i", 175},
    {1600, L"Digent Izzix", 175},
    {1700, L"Startek FM200", 150},
    {1800, L"Fujitsu MBF200", 150},
    {1900, L"Futronic FS80", 225},
    {2000, L"LighTuning LTT-C500", 150},
    {2100, L"Tacoma CMOS", 150}};

} // namespace y::matchers
