/*
 * Checks that the templates library reports its expected title, company and version through both
 * information functions, wide and narrow.
 */
#include "biometrics/templates/YTemplates.h"

#include "support/library_info_assertions.h"

#include <gtest/gtest.h>

namespace {

TEST(YTemplates, LibraryInformation)
{
    ytest::expectLibraryInfo(YTemplatesGetInfoW, YTemplatesGetInfoA,
                             {L"Yarvelle Biometric Templates 3.1", L"Yarvelle Biometrics", 3, 1, 1, 0});
}

} // namespace
