// One check of a library's information getters, shared by every library's tests.
#pragma once

#include "core/YCore.h"

namespace ytest {

struct ExpectedLibraryInfo {
    const wchar_t* title;
    const wchar_t* product;
    YInt32 versionMajor;
    YInt32 versionMinor;
    YInt32 versionBuild;
    YInt32 versionRevision;
};

// Checks both getters: they clear an earlier error record, fill the texts (company
// "Yarvelle", a notice, the narrow texts as UTF-8 of the wide ones), the four version
// numbers and a reserved 0, and refuse a NULL record.
void expectLibraryInfo(YResult (*getInfoW)(YLibraryInfoW*), YResult (*getInfoA)(YLibraryInfoA*),
                       const ExpectedLibraryInfo& expected);

} // namespace ytest
