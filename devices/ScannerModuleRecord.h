// One loaded scanner module: its path, its library and its eight entry points.
#pragma once

#include "core/YTypes.h"
#include "devices/ScannerIds.h"
#include "devices/ScannerModule.h"
#include "platform/module.h"

namespace y::devices {

struct ScannerModule {
    ScanBStrPtr path;
    platform::Module* library = nullptr;
    ScanmodInitProc init = nullptr;
    ScanmodTerminateProc terminate = nullptr;
    ScanmodCheckIdProc checkId = nullptr;
    ScanmodCreateScannerImplProc createScannerImpl = nullptr;
    ScanmodGetDeviceCountProc getDeviceCount = nullptr;
    ScanmodEnumDeviceIdsProc enumDeviceIds = nullptr;
    ScanmodSetDeviceStatusHWndProc setDeviceStatusHWnd = nullptr; // the one optional export
    ScanmodGetErrDescrProc getErrDescr = nullptr;
};

// Calls an entry point; SCAN_E_UNEXPECTED when the module has none.
template <typename Proc, typename... Args>
ScanHResult callEntry(Proc entry, Args... arguments)
{
    return entry != nullptr ? entry(arguments...) : SCAN_E_UNEXPECTED;
}

// Loads the module at path (an absolute path in the program's "Scanmod" folder, which
// neither the folder nor the file lets others write) and resolves its exports; 0, or
// SCAN_E_EXPORT_MISSING when the library is refused, does not load or lacks a required
// export, in which case nothing stays loaded and the record is empty.
ScanHResult ScannerModuleLoad(const YWChar* path, ScannerModule* module);

// Unloads the library without _Terminate and empties the record.
void ScannerModuleClose(ScannerModule* module);

} // namespace y::devices
