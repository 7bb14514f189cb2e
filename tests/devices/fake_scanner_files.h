// What a fake scanner module keeps in its folder: the device ids it serves, which the
// tests rewrite, and the log of what the host called, which the tests read.
#pragma once

#include <string>
#include <vector>

namespace fake {

// The module's file name without ".so", e.g. "ScanmodA".
std::string moduleName();

struct DeviceList {
    std::vector<std::wstring> ids;
    int extraClaim = 0;       // a line "+N": the count claims N more ids than were written
    bool enumerationFails = false; // a line "!fail": the ids are written, then the call fails
};

// "<module name>.ids" beside the module, read afresh at every call; one id a line.
DeviceList readDeviceList();

// Appends "<module name> <event>" to "scanmod.log" beside the module, one line at once,
// so that the lines of all modules of the folder stand in the order of the calls.
void logEvent(const std::string& event);

std::string narrow(const std::wstring& text);
bool sameIdIgnoringCase(const std::wstring& id1, const std::wstring& id2);

} // namespace fake
