// The Prosilica camera's parameter slots over the camera's attributes.
#include "prosilica_fixture.h"

#include <functional>

namespace {

namespace fake = ytest::fake_pvapi;
using ProsilicaParametersTest = ytest::ProsilicaTest;

// Calls the get and set slots of a listed camera directly and compares the outcome with the
// attributes of the scripted camera behind it. Each slot takes the camera's ModuleData and a
// pointer to the value, which a setter reads and a getter fills. The first test sets, overwrites
// its variable and gets, so the value read can only come from the slot; the second fails one PvAPI
// call for each slot and expects an error followed by a success. Neither test starts a capture.
TEST_F(ProsilicaParametersTest, ValuesGoStraightToTheCamera)
{
    Camera* camera = initializeOne(fake::standardCamera(1));
    ASSERT_NE(camera, nullptr);
    void* data = camera->ModuleData;
    YBool automatic = 1;
    ASSERT_EQ(camera->SetAutomaticSettings(data, &automatic), 0);
    automatic = 0;
    ASSERT_EQ(camera->GetAutomaticSettings(data, &automatic), 0);
    EXPECT_EQ(automatic, 1);
    automatic = 0;
    ASSERT_EQ(camera->SetAutomaticSettings(data, &automatic), 0);
    // Looks at the attribute itself, since a getter that answered from a stored flag would pass
    // without the camera having changed.
    EXPECT_EQ(fake::camera(1).enums.at("ExposureMode"), "Manual");
    ASSERT_EQ(camera->GetAutomaticSettings(data, &automatic), 0);
    EXPECT_EQ(automatic, 0);

    YUInt32 value = 20000;
    ASSERT_EQ(camera->SetExposure(data, &value), 0);
    value = 0;
    ASSERT_EQ(camera->GetExposure(data, &value), 0);
    EXPECT_EQ(value, 20000u);
    value = 12;
    ASSERT_EQ(camera->SetGain(data, &value), 0);
    value = 0;
    ASSERT_EQ(camera->GetGain(data, &value), 0);
    EXPECT_EQ(value, 12u);

    // The limits come from the standard scripted camera; the 12 and 20000 set above lie inside
    // them.
    struct Range {
        CameraUInt32Proc slot;
        YUInt32 expected;
    } ranges[] = {{camera->GetGainMin, 0}, {camera->GetGainMax, 22}, {camera->GetExposureMin, 10},
                  {camera->GetExposureMax, 60000000}};
    for (const Range& range : ranges) {
        // The variable still holds the result before it: it is 12 when the minimum gain of 0 is
        // read, so a slot that wrote nothing would be noticed.
        ASSERT_EQ(range.slot(data, &value), 0);
        EXPECT_EQ(value, range.expected);
    }
}

TEST_F(ProsilicaParametersTest, EachFailingCallGivesItsMessage)
{
    Camera* camera = initializeOne(fake::standardCamera(1));
    ASSERT_NE(camera, nullptr);
    void* data = camera->ModuleData;
    YUInt32 value = 5;
    YBool flag = 1;
    // The slots capture the variables by reference and run in table order, so a setter writes back
    // what the getter before it has read: the second GetGain call succeeds and leaves the camera's
    // gain in value, which SetGain then passes on.
    struct Case {
        const char* call;
        std::function<YResult()> slot;
        const wchar_t* message; // NULL: the default text of -1
    } cases[] = {
        {"PvAttrEnumGet(ExposureMode)", [&] { return camera->GetAutomaticSettings(data, &flag); },
         L"Prosilica SDK > PvAttrEnumGet() call failed"},
        {"PvAttrEnumSet(ExposureMode)", [&] { return camera->SetAutomaticSettings(data, &flag); },
         L"Prosilica SDK > PvAttrEnumSet(ExposureMode) call failed"},
        {"PvAttrUint32Get(GainValue)", [&] { return camera->GetGain(data, &value); },
         L"Prosilica SDK > PvAttrUint32Get(GainValue) call failed"},
        {"PvAttrUint32Set(GainValue)", [&] { return camera->SetGain(data, &value); },
         L"Prosilica SDK > PvAttrUint32Set(GainValue) call failed"},
        {"PvAttrRangeUint32(GainValue)", [&] { return camera->GetGainMin(data, &value); }, nullptr},
        {"PvAttrRangeUint32(GainValue)", [&] { return camera->GetGainMax(data, &value); }, nullptr},
        {"PvAttrUint32Get(ExposureValue)", [&] { return camera->GetExposure(data, &value); },
         L"Prosilica SDK > PvAttrUint32Get(ExposureValue) call failed"},
        {"PvAttrUint32Set(ExposureValue)", [&] { return camera->SetExposure(data, &value); }, nullptr},
        {"PvAttrRangeUint32(ExposureValue)", [&] { return camera->GetExposureMin(data, &value); },
         L"Prosilica SDK > PvAttrRangeUint32(ExposureValue) call failed"},
        {"PvAttrRangeUint32(ExposureValue)", [&] { return camera->GetExposureMax(data, &value); },
         L"Prosilica SDK > PvAttrRangeUint32(ExposureValue) call failed"},
    };
    wchar_t defaultText[256] = {};
    // The cases without a message compare with this text, so it must have been fetched and not be
    // empty.
    ASSERT_GT(YErrorGetDefaultMessageW(-1, defaultText), 0);
    for (const Case& c : cases) {
        fake::failCall(c.call);
        EXPECT_Y_ERROR(c.slot(), -1, c.message != nullptr ? c.message : defaultText);
        // The same slot again: an error must leave nothing behind that makes the next call fail.
        EXPECT_EQ(c.slot(), 0) << c.call; // once only
    }
}

} // namespace
