#include "biometrics/extractors/face/YExtractors.h"
#include "support/library_info_assertions.h"

#include <gtest/gtest.h>

TEST(YExtractors, LibraryInformation)
{
    ytest::expectLibraryInfo(YExtractorsGetInfo, YExtractorsGetInfoA,
                             {L"Yarvelle Biometric Template Extractors 3.1", L"Yarvelle Biometrics", 3, 1, 2, 2});
}
