#include "devices/Camera.h"

#include "core/YParameters.h"
#include "devices/CameraInternal.h"
#include "module_folder.h"
#include "scripted_camera.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using ytest::scriptedCamera;

namespace {

Camera* fieldsOf(const ytest::OwnedCamera& camera) { return y::devices::cameraOf(camera.get()); }

std::wstring readText(HCamera hCamera, YParameterId id)
{
    YResult length = YObjectGetParameterW(hCamera, id, nullptr);
    EXPECT_GE(length, 0);
    std::wstring text(static_cast<size_t>(std::max(length, 0)), L'\0');
    EXPECT_EQ(YObjectGetParameterW(hCamera, id, text.data()), length);
    return text;
}

YUInt32 readNumber(HCamera hCamera, YParameterId id)
{
    YUInt32 value = 0xDEADBEEF;
    EXPECT_EQ(YObjectGetParameterW(hCamera, id, &value), 0) << id;
    return value;
}

YResult failingBoolSlot(void*, YBool*) { return -5; }

constexpr YParameterId stringIds[] = {CAMERA_PARAMETER_IP_USER_NAME, CAMERA_PARAMETER_IP_PASSWORD,
                                      CAMERA_PARAMETER_IP_CHANNEL_ID, CAMERA_PARAMETER_IP_CHANNEL_NAME,
                                      CAMERA_PARAMETER_VIDEO_FILE_NAME};

} // namespace

// Every parameter after creation, with its declared type and access.
TEST(CameraParameters, DefaultsTypesAndAccess)
{
    const struct {
        YParameterId id;
        YInt32 valueType;
        YBool readOnly;
        YUInt32 value; // numbers and booleans
    } cases[] = {
        {CAMERA_PARAMETER_MIRROR_HORIZONTAL, ypvtBoolean, 0, 0},
        {CAMERA_PARAMETER_MIRROR_VERTICAL, ypvtBoolean, 0, 0},
        {CAMERA_PARAMETER_AUTOMATIC_SETTINGS, ypvtBoolean, 0, 1}, // the module's
        {CAMERA_PARAMETER_GAIN, ypvtUInt32, 0, 10},
        {CAMERA_PARAMETER_GAIN_MIN, ypvtUInt32, 1, fake::gainMin},
        {CAMERA_PARAMETER_GAIN_MAX, ypvtUInt32, 1, fake::gainMax},
        {CAMERA_PARAMETER_EXPOSURE, ypvtUInt32, 0, 20},
        {CAMERA_PARAMETER_EXPOSURE_MIN, ypvtUInt32, 1, fake::exposureMin},
        {CAMERA_PARAMETER_EXPOSURE_MAX, ypvtUInt32, 1, fake::exposureMax},
        {CAMERA_PARAMETER_VIDEO_DROP_FRAMES, ypvtBoolean, 0, 1},
    };
    auto camera = scriptedCamera("numbered");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(readNumber(camera.get(), c.id), c.value);
        YInt32 valueType = -1, readOnly = -1;
        EXPECT_EQ(YObjectGetParameterW(camera.get(), Y_PARAMETER_ID(c.id, 0, ypcValueType), &valueType), 0);
        EXPECT_EQ(valueType, c.valueType);
        EXPECT_EQ(YObjectGetParameterW(camera.get(), Y_PARAMETER_ID(c.id, 0, ypcIsReadOnly), &readOnly), 0);
        EXPECT_EQ(readOnly, c.readOnly);
    }
    for (YParameterId id : stringIds) EXPECT_EQ(readText(camera.get(), id), L"") << id;
}

TEST(CameraParameters, StringsReachTheModule)
{
    auto camera = scriptedCamera("numbered");
    for (YParameterId id : stringIds) {
        if (id == CAMERA_PARAMETER_IP_PASSWORD) continue;
        SCOPED_TRACE(id);
        ASSERT_EQ(YObjectSetParameterW(camera.get(), id, L"rtsp://camera/1"), 0);
        EXPECT_EQ(readText(camera.get(), id), L"rtsp://camera/1");
    }
    EXPECT_STREQ(fieldsOf(camera)->IP_UserName, L"rtsp://camera/1");
    EXPECT_STREQ(fieldsOf(camera)->Video_FileName, L"rtsp://camera/1");
}

// The password goes to the module and nowhere else: it reads back empty in both forms.
TEST(CameraParameters, PasswordReadsBackEmpty)
{
    auto camera = scriptedCamera("numbered");
    const YParameterId id = CAMERA_PARAMETER_IP_PASSWORD;
    ASSERT_EQ(YObjectSetParameterW(camera.get(), id, L"s3cret"), 0);
    EXPECT_STREQ(fieldsOf(camera)->IP_Password, L"s3cret");
    EXPECT_EQ(readText(camera.get(), id), L"");
    EXPECT_EQ(YObjectGetParameterA(camera.get(), id, nullptr), 0);
    char narrow[8] = "xxxxxxx";
    EXPECT_EQ(YObjectGetParameterA(camera.get(), id, narrow), 0);
    EXPECT_STREQ(narrow, "");

    ASSERT_EQ(YObjectSetParameterA(camera.get(), id, "other"), 0); // replaced
    EXPECT_STREQ(fieldsOf(camera)->IP_Password, L"other");
    ASSERT_EQ(YObjectResetParameters(camera.get()), 0);
    EXPECT_EQ(fieldsOf(camera)->IP_Password, nullptr);
}

// While capturing only the mirror flags and the module's live controls change.
TEST(CameraParameters, WhatMayChangeWhileCapturing)
{
    const wchar_t* refused = L"Cannot set parameter while camera is capturing";
    const YBool on = 1;
    const YUInt32 fifty = 50;
    const struct {
        YParameterId id;
        const void* value;
        YResult stopped;
        YResult capturing;
    } cases[] = {
        {CAMERA_PARAMETER_MIRROR_HORIZONTAL, &on, 0, 0},
        {CAMERA_PARAMETER_MIRROR_VERTICAL, &on, 0, 0},
        {CAMERA_PARAMETER_AUTOMATIC_SETTINGS, &on, 0, 0},
        {CAMERA_PARAMETER_GAIN, &fifty, 0, 0},
        {CAMERA_PARAMETER_EXPOSURE, &fifty, 0, 0},
        {CAMERA_PARAMETER_GAIN_MIN, &fifty, -101, -7},
        {CAMERA_PARAMETER_GAIN_MAX, &fifty, -101, -7},
        {CAMERA_PARAMETER_EXPOSURE_MIN, &fifty, -101, -7},
        {CAMERA_PARAMETER_EXPOSURE_MAX, &fifty, -101, -7},
        {CAMERA_PARAMETER_IP_USER_NAME, L"user", 0, -7},
        {CAMERA_PARAMETER_IP_PASSWORD, L"secret", 0, -7},
        {CAMERA_PARAMETER_IP_CHANNEL_ID, L"1", 0, -7},
        {CAMERA_PARAMETER_IP_CHANNEL_NAME, L"front", 0, -7},
        {CAMERA_PARAMETER_VIDEO_FILE_NAME, L"a.avi", 0, -7},
        {CAMERA_PARAMETER_VIDEO_DROP_FRAMES, &on, 0, -7},
    };
    auto camera = scriptedCamera("numbered");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(YObjectSetParameterW(camera.get(), c.id, c.value), c.stopped);
        if (c.stopped == -101) {
            EXPECT_TRUE(ytest::hasError(-101, L"Attempted to set read-only parameter"));
        }
    }
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    const int setGainCalls = fake::scriptOf(camera.get()).setGainCalls;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(YObjectSetParameterW(camera.get(), c.id, c.value), c.capturing);
        if (c.capturing == -7) {
            EXPECT_TRUE(ytest::hasError(-7, refused));
        }
    }
    EXPECT_EQ(fake::scriptOf(camera.get()).setGainCalls, setGainCalls + 1); // Gain reached the module
    EXPECT_EQ(CameraStopCapturing(camera.get()), 0);
}

// Controls live in the module: a value it refuses comes back as its result, and a camera
// without the slots supports none of them.
TEST(CameraParameters, ControlsGoThroughTheModulesSlots)
{
    auto camera = scriptedCamera("numbered");
    const YUInt32 gain = 77, tooHigh = fake::gainMax + 1;
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_GAIN, &gain), 0);
    EXPECT_EQ(fake::scriptOf(camera.get()).gain, 77u);
    EXPECT_EQ(readNumber(camera.get(), CAMERA_PARAMETER_GAIN), 77u);
    EXPECT_Y_ERROR(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_GAIN, &tooHigh), -12,
                   L"Argument is out of range");

    Camera* fields = fieldsOf(camera);
    fields->GetAutomaticSettings = failingBoolSlot;
    YBool automatic = 0;
    EXPECT_Y_ERROR(YObjectGetParameterW(camera.get(), CAMERA_PARAMETER_AUTOMATIC_SETTINGS, &automatic), -5,
                   L"Operation is not implemented");

    const YParameterId slotIds[] = {CAMERA_PARAMETER_AUTOMATIC_SETTINGS, CAMERA_PARAMETER_GAIN,
                                    CAMERA_PARAMETER_GAIN_MIN,           CAMERA_PARAMETER_GAIN_MAX,
                                    CAMERA_PARAMETER_EXPOSURE,           CAMERA_PARAMETER_EXPOSURE_MIN,
                                    CAMERA_PARAMETER_EXPOSURE_MAX};
    fields->GetAutomaticSettings = nullptr;
    fields->SetAutomaticSettings = nullptr;
    for (CameraUInt32Proc* slot : {&fields->GetGain, &fields->SetGain, &fields->GetGainMin, &fields->GetGainMax,
                                   &fields->GetExposure, &fields->SetExposure, &fields->GetExposureMin,
                                   &fields->GetExposureMax})
        *slot = nullptr;
    for (YParameterId id : slotIds) {
        SCOPED_TRACE(id);
        YUInt32 value = 1;
        EXPECT_Y_ERROR(YObjectGetParameterW(camera.get(), id, &value), -6, L"Operation is not supported");
        YBool readOnly = 0;
        ASSERT_EQ(YObjectGetParameterW(camera.get(), Y_PARAMETER_ID(id, 0, ypcIsReadOnly), &readOnly), 0);
        if (!readOnly) {
            EXPECT_Y_ERROR(YObjectSetParameterW(camera.get(), id, &value), -6, L"Operation is not supported");
        }
    }
}

// A reset stops the camera, then restores every host default and keeps the format.
TEST(CameraParameters, ResetStopsAndRestoresDefaults)
{
    auto camera = scriptedCamera("numbered");
    const YBool on = 1, off = 0;
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_MIRROR_HORIZONTAL, &on), 0);
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_MIRROR_VERTICAL, &on), 0);
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_VIDEO_DROP_FRAMES, &off), 0);
    for (YParameterId id : stringIds) ASSERT_EQ(YObjectSetParameterW(camera.get(), id, L"set"), 0);
    ASSERT_EQ(CameraSetCurrentVideoFormat(camera.get(), &fake::scriptedFormats[1]), 0);
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);

    ASSERT_EQ(YObjectResetParameters(camera.get()), 0);
    const Camera* fields = fieldsOf(camera);
    EXPECT_EQ(fields->IsCapturing, 0);
    EXPECT_EQ(fake::scriptOf(camera.get()).stopCalls, 1);
    EXPECT_EQ(fields->MirrorHorizontal, 0);
    EXPECT_EQ(fields->MirrorVertical, 0);
    EXPECT_EQ(fields->Video_DropFrames, 1);
    for (const YWChar* text :
         {fields->IP_UserName, fields->IP_Password, fields->IP_ChannelId, fields->IP_ChannelName, fields->Video_FileName})
        EXPECT_EQ(text, nullptr);
    EXPECT_EQ(std::memcmp(&fields->CurrentVideoFormat, &fake::scriptedFormats[1], sizeof(VideoFormat)), 0);
}

TEST(CameraParameters, ResetKeepsEverythingWhenTheStopFails)
{
    auto camera = scriptedCamera("numbered");
    const YBool on = 1;
    ASSERT_EQ(YObjectSetParameterW(camera.get(), CAMERA_PARAMETER_MIRROR_HORIZONTAL, &on), 0);
    ASSERT_EQ(CameraStartCapturing(camera.get()), 0);
    Camera* fields = fieldsOf(camera);
    CameraProc stop = fields->StopCapturing;
    fields->StopCapturing = nullptr;
    EXPECT_Y_ERROR(YObjectResetParameters(camera.get()), -6, L"Operation is not supported");
    EXPECT_EQ(fields->MirrorHorizontal, 1);
    EXPECT_EQ(fields->IsCapturing, 1);
    fields->StopCapturing = stop;
    EXPECT_EQ(CameraStopCapturing(camera.get()), 0);
}

// Copying one camera's settings to another: the module's controls through both cameras'
// slots, the host's settings, the password included.
TEST(CameraParameters, CopiesSettingsBetweenCameras)
{
    auto source = scriptedCamera("numbered");
    auto destination = scriptedCamera("silent");
    const YBool on = 1, off = 0;
    const YUInt32 gain = 42, exposure = 99;
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_AUTOMATIC_SETTINGS, &off), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_GAIN, &gain), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_EXPOSURE, &exposure), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_MIRROR_VERTICAL, &on), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_VIDEO_DROP_FRAMES, &off), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_IP_USER_NAME, L"admin"), 0);
    ASSERT_EQ(YObjectSetParameterW(source.get(), CAMERA_PARAMETER_IP_PASSWORD, L"pw"), 0);

    ASSERT_EQ(CameraStartCapturing(destination.get()), 0);
    EXPECT_Y_ERROR(YTypeCopyParameters(destination.get(), source.get()), -7,
                   L"Cannot copy parameters while camera is capturing");
    ASSERT_EQ(CameraStopCapturing(destination.get()), 0);

    ASSERT_EQ(YTypeCopyParameters(destination.get(), source.get()), 0);
    const fake::ScriptedCamera& module = fake::scriptOf(destination.get());
    EXPECT_EQ(module.automaticSettings, 0);
    EXPECT_EQ(module.gain, 42u);
    EXPECT_EQ(module.exposure, 99u);
    const Camera* fields = fieldsOf(destination);
    EXPECT_EQ(fields->MirrorVertical, 1);
    EXPECT_EQ(fields->MirrorHorizontal, 0);
    EXPECT_EQ(fields->Video_DropFrames, 0);
    EXPECT_STREQ(fields->IP_UserName, L"admin");
    EXPECT_STREQ(fields->IP_Password, L"pw");

    fieldsOf(source)->GetExposure = nullptr; // a control that one side lacks ends the copy
    EXPECT_Y_ERROR(YTypeCopyParameters(destination.get(), source.get()), -6, L"Operation is not supported");
}
