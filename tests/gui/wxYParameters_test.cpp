// The typed setters on the surveillance engine, whose parameters cover the byte, 16-bit,
// 32-bit and double types, and on a camera for the booleans and strings.
#include "gui/wxYParameters.h"

#include "devices/CameraInternal.h"
#include "exception_assertions.h"
#include "support/object_parameters.h"
#include "surveillance/SurveillanceInternal.h"

#include <memory>
#include <string>

using namespace Yarvelle;

namespace {

// Puts an unclaimed wrapper around the engine that the base fixture creates. The setters go
// through the wrapper, while get reads the native object back, so a test does not rely on the
// wrapper to confirm its own write.
class wxYParametersTest : public ytest::ObjectParametersTest<YSurveillanceCreate> {
protected:
    void SetUp() override
    {
        ytest::ObjectParametersTest<YSurveillanceCreate>::SetUp();
        // Needs object, which the base SetUp has just filled in. Passing false leaves freeing the
        // engine to the fixture.
        engine = std::make_unique<wxYObject>(object, YSurveillanceGetType(), false);
    }
    void TearDown() override
    {
        // The wrapper goes before the base teardown, so it never outlives the handle it refers to.
        engine.reset();
        ytest::ObjectParametersTest<YSurveillanceCreate>::TearDown();
    }

    std::unique_ptr<wxYObject> engine;
};

// Shared by the mismatch checks below: the text is the same whichever setter is used and whatever
// type the parameter has.
const wxString typeMismatch = L"The type of parameter specified by parameterId do not match with the specified type";

} // namespace

TEST_F(wxYParametersTest, EachSetterWritesItsTypeOnTheEngine)
{
    wxYParameters::SetByte(engine.get(), YSURV_PARAMETER_FACE_QUALITY_THRESHOLD, 77);
    EXPECT_EQ(get<YByte>(YSURV_PARAMETER_FACE_QUALITY_THRESHOLD), 77);
    wxYParameters::SetShort(engine.get(), YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 21);
    EXPECT_EQ(get<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 21);
    wxYParameters::SetDouble(engine.get(), YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD, 3.25);
    EXPECT_EQ(get<YDouble>(YSURV_PARAMETER_FACE_CONFIDENCE_THRESHOLD), 3.25);

    // The 32-bit parameters the application sets.
    const std::pair<YUInt16, YInt32> ints[] = {
        {YSURV_PARAMETER_MAX_THREAD_COUNT, 9},        {YSURV_PARAMETER_MIN_IOD, 100},
        {YSURV_PARAMETER_MAX_IOD, 2000},              {YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 4},
        {YSURV_PARAMETER_MATCHING_THRESHOLD, 60},     {YSURV_PARAMETER_MAX_BEST_MATCH_COUNT, 5},
    };
    // The trace adds the parameter number to a failure, since the six rows share the same two
    // statements.
    for (const auto& [number, value] : ints) {
        SCOPED_TRACE(number);
        wxYParameters::SetInt(engine.get(), number, value);
        EXPECT_EQ(get<YInt32>(number), value);
    }
}

TEST_F(wxYParametersTest, TypeMismatchIsRefusedBeforeAnythingIsWritten)
{
    // Read first so that the later comparison does not depend on the engine's default. Cutting
    // 0x7FFF0001 down to 16 bits would give 1, a value that could slip in unnoticed without the
    // type check.
    const YInt16 rollBefore = get<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION);
    // 10105 is declared 16-bit: a 32-bit value must not reach it (its low half is valid).
    EXPECT_Y_RAISES(wxYArgumentException,
                    wxYParameters::SetInt(engine.get(), YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 0x7FFF0001),
                    typeMismatch, L"");
    EXPECT_EQ(get<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), rollBefore);

    const YInt32 iodBefore = get<YInt32>(YSURV_PARAMETER_MIN_IOD);
    // The opposite direction: 100 would fit the 32-bit parameter, and was accepted through SetInt
    // above, yet the narrower setter is refused. The declared type decides, not whether the value
    // could be converted.
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetShort(engine.get(), YSURV_PARAMETER_MIN_IOD, 100),
                    typeMismatch, L"");
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetBool(engine.get(), YSURV_PARAMETER_MIN_IOD, true),
                    typeMismatch, L"");
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetString(engine.get(), YSURV_PARAMETER_MIN_IOD, L"1"),
                    typeMismatch, L"");
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MIN_IOD), iodBefore);
    EXPECT_Y_RAISES(wxYArgumentException,
                    wxYParameters::SetDouble(engine.get(), YSURV_PARAMETER_FACE_QUALITY_THRESHOLD, 1.0), typeMismatch,
                    L"");
}

TEST_F(wxYParametersTest, IndexAndRequestBitsAddressTheSameParameter)
{
    // The id carries more than the parameter number, here ypcName and an index of 3. The setter
    // must still find the 16-bit type and write the same parameter that the plain number reads.
    wxYParameters::SetShort(engine.get(), ytest::parameterId(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, ypcName, 3), 9);
    EXPECT_EQ(get<YInt16>(YSURV_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 9);
    // Fills both extra parts with 0xFF, to show that even their largest byte values do not disturb
    // the number.
    wxYParameters::SetInt(engine.get(), ytest::parameterId(YSURV_PARAMETER_MIN_IOD, 0xFF, 0xFF), 120);
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MIN_IOD), 120);
}

TEST_F(wxYParametersTest, EngineRefusalsCarryTheEngineMessage)
{
    // The type matches here, so the value reaches the engine, and it is the engine's own range
    // check that turns 17 down. The parameter keeps the 1 it had before.
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException,
                    wxYParameters::SetInt(engine.get(), YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE, 17),
                    L"Value pValue points to is greater than maximal parameter value", L"");
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MAX_RECORDS_PER_TEMPLATE), 1);
    // A second kind of refusal: this parameter accepts only listed values, so 256 fails on the
    // list and not on a range.
    EXPECT_Y_RAISES(wxYArgumentException,
                    wxYParameters::SetInt(engine.get(), YSURV_PARAMETER_ENROLLMENT_TEMPLATE_SIZE, 256),
                    L"Value pValue points to is not in parameter standard values list", L"");

    // Only the flag is set, so no engine thread runs. The value 60 is accepted for this parameter
    // in an earlier test, which leaves the flag as the reason for the refusal.
    surveillanceOf(object)->engine->started = true; // as Start leaves it
    EXPECT_Y_RAISES(wxYInvalidOperationException,
                    wxYParameters::SetInt(engine.get(), YSURV_PARAMETER_MATCHING_THRESHOLD, 60),
                    L"Attempted to execute operation that is not valid for the object");
    surveillanceOf(object)->engine->started = false;
    // Still 48, not 60: the refused call changed nothing.
    EXPECT_EQ(get<YInt32>(YSURV_PARAMETER_MATCHING_THRESHOLD), 48);

    EXPECT_Y_RAISES(wxYParameterException, wxYParameters::SetInt(engine.get(), 9999, 1),
                    L"Parameter with the specified id not found");
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYParameters::SetInt(nullptr, YSURV_PARAMETER_MIN_IOD, 1),
                    L"object is NULL", L"object");
}

TEST(wxYParameters, BooleansAndStringsOfACamera)
{
    HCamera handle = nullptr;
    ASSERT_EQ(CameraCreate(&handle), 0);
    {
        // Unclaimed, and closed by the inner scope before CameraFree, so the wrapper is gone when
        // its handle is freed.
        wxYObject camera(handle, CameraTypeDescriptor(), false);
        EXPECT_EQ(camera.GetOwner(), &camera); // a camera owns itself

        // Reads the name natively into a zeroed buffer. A string read passes with any result that
        // is not negative, whereas the boolean read below must return exactly 0.
        auto fileName = [&] {
            YWChar buffer[64] = {};
            EXPECT_GE(YObjectGetParameterW(handle, ytest::parameterId(CAMERA_PARAMETER_VIDEO_FILE_NAME), buffer), 0);
            return std::wstring(buffer);
        };
        wxYParameters::SetString(&camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, L"clip.avi");
        EXPECT_EQ(fileName(), L"clip.avi");
        // An empty string is a valid value and replaces the earlier name.
        wxYParameters::SetString(&camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString());
        EXPECT_EQ(fileName(), L"");

        auto mirrored = [&] {
            // Starts at -1, which neither expectation below accepts, so a read that leaves the
            // variable untouched cannot pass.
            YBool value = -1;
            EXPECT_EQ(YObjectGetParameterW(handle, ytest::parameterId(CAMERA_PARAMETER_MIRROR_HORIZONTAL), &value), 0);
            return value;
        };
        // Any non-zero argument counts as true: 2 goes in and 1 is stored.
        wxYParameters::SetBool(&camera, CAMERA_PARAMETER_MIRROR_HORIZONTAL, 2);
        EXPECT_EQ(mirrored(), 1);
        wxYParameters::SetBool(&camera, CAMERA_PARAMETER_MIRROR_HORIZONTAL, false);
        EXPECT_EQ(mirrored(), 0);
    }
    CameraFree(handle);
}
