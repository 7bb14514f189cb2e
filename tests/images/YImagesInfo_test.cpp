/*
 * Compares the library's name and version record, read through both info functions, with fixed
 * values.
 */
#include "images/YImages.h"

#include "support/library_info_assertions.h"

#include <gtest/gtest.h>

namespace {

TEST(YImagesInfo, Record)
{
    ytest::expectLibraryInfo(YImagesGetInfoW, YImagesGetInfoA, {L"Yarvelle Images 2.6", L"Yarvelle Images", 2, 6, 1, 2});
}

} // namespace
