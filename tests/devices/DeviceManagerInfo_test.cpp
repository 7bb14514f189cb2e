/*
 * Compares the device manager's wide and narrow info records with one expected set of values.
 */
#include "devices/CameraMan.h"

#include "support/library_info_assertions.h"

#include <gtest/gtest.h>

TEST(DeviceManagerInfo, Record)
{
    ytest::expectLibraryInfo(DeviceManagerGetInfoW, DeviceManagerGetInfoA,
                             {L"Yarvelle Device Manager 3.1", L"Yarvelle Device Manager", 3, 1, 0, 1});
}
