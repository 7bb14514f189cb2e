/*
 * Finds the shared object that this code was loaded from and keeps the module's ids file and log
 * beside it. Both file paths derive from that location, not from the working directory, and the
 * ids file also takes the module's name, so a renamed copy reads its own ids.
 */
#include "fake_scanner_files.h"

#include <algorithm>
#include <cwctype>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fake {

namespace {

std::string modulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&modulePath), &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

std::string folder()
{
    std::string path = modulePath();
    return path.substr(0, path.rfind('/'));
}

} // namespace

std::string moduleName()
{
    std::string path = modulePath();
    std::string name = path.substr(path.rfind('/') + 1);
    // "/tmp/t/ScanmodA.so" gives "ScanmodA".
    return name.substr(0, name.rfind('.'));
}

DeviceList readDeviceList()
{
    // A file that cannot be opened gives an empty list. The lines "plug-1" and "+2" give one id
    // and an extraClaim of 2.
    DeviceList list;
    std::ifstream file(folder() + "/" + moduleName() + ".ids");
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) continue;
        if (line[0] == '+')
            list.extraClaim = std::stoi(line.substr(1));
        else if (line == "!fail")
            list.enumerationFails = true;
        else
            list.ids.emplace_back(line.begin(), line.end());
    }
    return list;
}

void logEvent(const std::string& event)
{
    std::string line = moduleName() + " " + event + "\n";
    // O_APPEND puts each write at the current end, even when several modules hold the log open.
    int file = ::open((folder() + "/scanmod.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return;
    ssize_t written = ::write(file, line.data(), line.size());
    (void)written;
    ::close(file);
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

bool sameIdIgnoringCase(const std::wstring& id1, const std::wstring& id2)
{
    // Lengths must match too, so "plug-1" differs from "plug-10".
    return std::equal(id1.begin(), id1.end(), id2.begin(), id2.end(), [](wchar_t a, wchar_t b) {
        return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
    });
}

} // namespace fake
