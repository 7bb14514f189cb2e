// The typed setters on the face extractor, whose parameters cover the byte, 16-bit,
// 32-bit, boolean and double types, and on a camera for the strings.
#include "gui/wxYParameters.h"

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "devices/CameraInternal.h"
#include "exception_assertions.h"
#include "support/object_parameters.h"

#include <memory>
#include <string>

using namespace Yarvelle;

namespace {

class wxYParametersTest : public ytest::ObjectParametersTest<YFaceExtractorCreate> {
protected:
    void SetUp() override
    {
        ytest::ObjectParametersTest<YFaceExtractorCreate>::SetUp();
        extractor = std::make_unique<wxYObject>(object, YFaceExtractorTypeDescriptor(), false);
    }
    void TearDown() override
    {
        extractor.reset();
        ytest::ObjectParametersTest<YFaceExtractorCreate>::TearDown();
    }

    std::unique_ptr<wxYObject> extractor;
};

const wxString typeMismatch = L"The type of parameter specified by parameterId do not match with the specified type";

} // namespace

TEST_F(wxYParametersTest, EachSetterWritesItsType)
{
    wxYParameters::SetByte(extractor.get(), YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, 77);
    EXPECT_EQ(get<YByte>(YFEX_PARAMETER_FACE_QUALITY_THRESHOLD), 77);
    wxYParameters::SetShort(extractor.get(), YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 21);
    EXPECT_EQ(get<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 21);
    wxYParameters::SetInt(extractor.get(), YFEX_PARAMETER_MAX_IOD, 123);
    EXPECT_EQ(get<YInt32>(YFEX_PARAMETER_MAX_IOD), 123);
    wxYParameters::SetDouble(extractor.get(), YFEX_PARAMETER_CONFIDENCE_THRESHOLD, 3.25);
    EXPECT_EQ(get<YDouble>(YFEX_PARAMETER_CONFIDENCE_THRESHOLD), 3.25);
}

TEST_F(wxYParametersTest, TypeMismatchIsRefusedBeforeAnythingIsWritten)
{
    const YInt16 before = get<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION);
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetInt(extractor.get(), YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, 0x7FFF0001),
                    typeMismatch, L"");
    EXPECT_EQ(get<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), before);
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetBool(extractor.get(), YFEX_PARAMETER_MAX_IOD, true),
                    typeMismatch, L"");
    EXPECT_Y_RAISES(wxYArgumentException, wxYParameters::SetString(extractor.get(), YFEX_PARAMETER_MAX_IOD, L"1"),
                    typeMismatch, L"");
}

TEST_F(wxYParametersTest, BoolWritesOneForAnyTrueValue)
{
    wxYParameters::SetBool(extractor.get(), YFEX_PARAMETER_FAVOR_LARGEST_FACE, false);
    EXPECT_EQ(get<YBool>(YFEX_PARAMETER_FAVOR_LARGEST_FACE), 0);
    wxYParameters::SetBool(extractor.get(), YFEX_PARAMETER_FAVOR_LARGEST_FACE, 2);
    EXPECT_EQ(get<YBool>(YFEX_PARAMETER_FAVOR_LARGEST_FACE), 1);
}

TEST_F(wxYParametersTest, IndexAndRequestBitsAddressTheSameParameter)
{
    wxYParameters::SetShort(extractor.get(), ytest::parameterId(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, ypcName, 3), 9);
    EXPECT_EQ(get<YInt16>(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION), 9);
    wxYParameters::SetBool(extractor.get(), ytest::parameterId(YFEX_PARAMETER_FAVOR_LARGEST_FACE, 0, 0xFF), false);
    EXPECT_EQ(get<YBool>(YFEX_PARAMETER_FAVOR_LARGEST_FACE), 0);
}

TEST_F(wxYParametersTest, LibraryRefusalsCarryTheLibraryMessage)
{
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, wxYParameters::SetInt(extractor.get(), YFEX_PARAMETER_OBSERVE_X, -1),
                    L"Value pValue points to is less than minimal parameter value", L"");
    EXPECT_Y_RAISES(wxYParameterException, wxYParameters::SetInt(extractor.get(), 9999, 1),
                    L"Parameter with the specified id not found");
    EXPECT_Y_RAISES(wxYArgumentNullException, wxYParameters::SetInt(nullptr, YFEX_PARAMETER_MAX_IOD, 1), L"object is NULL",
                    L"object");
}

TEST(wxYParameters, StringsOfACamera)
{
    HCamera handle = nullptr;
    ASSERT_EQ(CameraCreate(&handle), 0);
    {
        wxYObject camera(handle, CameraTypeDescriptor(), false);
        EXPECT_EQ(camera.GetOwner(), &camera); // a camera owns itself

        auto fileName = [&] {
            YWChar buffer[64] = {};
            EXPECT_GE(YObjectGetParameterW(handle, ytest::parameterId(CAMERA_PARAMETER_VIDEO_FILE_NAME), buffer), 0);
            return std::wstring(buffer);
        };
        wxYParameters::SetString(&camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, L"clip.avi");
        EXPECT_EQ(fileName(), L"clip.avi");
        wxYParameters::SetString(&camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString());
        EXPECT_EQ(fileName(), L"");

        wxYParameters::SetBool(&camera, CAMERA_PARAMETER_MIRROR_HORIZONTAL, true);
        YBool mirrored = 0;
        EXPECT_EQ(YObjectGetParameterW(handle, ytest::parameterId(CAMERA_PARAMETER_MIRROR_HORIZONTAL), &mirrored), 0);
        EXPECT_EQ(mirrored, 1);
    }
    CameraFree(handle);
}
