/*
 * Checks how the settings travel between a configuration text, the static AppSettings values and
 * the defaults, without opening the dialog. ConfigOver supplies the text as the configuration,
 * LoadSettings or SaveSettings works on it, and current() gathers the values for one comparison.
 * The template sizes are checked apart, because they are derived from the stored indexes. Loading
 * changes only what the text provides, so the tests reset the shared values before they rely on
 * defaults.
 */
#include "app/SettingsForm.h"

#include "app/AppSettings.h"
#include "app/SettingsKeys.h"
#include "app_fixture.h"
#include "settings_values.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <map>

namespace {

using namespace apptest;

// The values are static, so they are reset on both sides of each test to keep one test's load out
// of the next.
class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsForm::ResetDefaults(); }
    void TearDown() override { SettingsForm::ResetDefaults(); }
};

TEST_F(SettingsFormTest, LoadTakesEachKeyClampedIntoTheDialogsRange)
{
    struct Case {
        const char* name;
        const char* file;
        Values expected;
    };
    // Numbers outside a range go to its nearer end: 2 threads become 3 and 9 become 8. This also
    // holds beyond the int range, where 99999999999 becomes 16000 and -2147483649 becomes 0. Text
    // that is not wholly a number of the key's kind, such as 12abc, or 1.5 for an integer, leaves
    // the value alone. For the confidence, nan is refused but -inf is clamped to 0. Any non-zero
    // flag, even -3, is true.
    const Case cases[] = {
        {"no file", "", defaults},
        {"one key", "MiscMaxTreeNodeCount=3\n", {5, 40, 4000, 15, 51.0, 128, 5, 1, 1, 48, 10, false, 3}},
        {"every key in range",
         "MaxThreadCount=8\nDetectionMinIod=10\nDetectionMaxIod=16000\nDetectionMaxRollAngleDeviation=180\n"
         "DetectionFaceConfidenceThreshold=52.7\nExtractionFaceQualityThreshold=0\n"
         "ExtractionMaxRecordsPerTemplate=16\nExtractionEnrollmentTemplateSize=2\n"
         "ExtractionIdentificationTemplateSize=0\nIdentificationMatchingThreshold=16000\n"
         "IdentificationMaxBestMatchCount=1024\nMiscFlipImage=1\nMiscMaxTreeNodeCount=100\n",
         {8, 10, 16000, 180, 52.7, 0, 16, 2, 0, 16000, 1024, true, 100}},
        {"below the ranges",
         "MaxThreadCount=2\nDetectionMinIod=-5\nDetectionMaxIod=39\nDetectionMaxRollAngleDeviation=-1\n"
         "DetectionFaceConfidenceThreshold=-0.5\nExtractionFaceQualityThreshold=-1\n"
         "ExtractionMaxRecordsPerTemplate=0\nExtractionEnrollmentTemplateSize=-1\n"
         "ExtractionIdentificationTemplateSize=-2147483649\nIdentificationMatchingThreshold=-1\n"
         "IdentificationMaxBestMatchCount=0\nMiscFlipImage=0\nMiscMaxTreeNodeCount=0\n",
         {3, 10, 40, 0, 0.0, 0, 1, 0, 0, 0, 1, false, 2}},
        {"above the ranges",
         "MaxThreadCount=9\nDetectionMinIod=4001\nDetectionMaxIod=99999999999\nDetectionMaxRollAngleDeviation=181\n"
         "DetectionFaceConfidenceThreshold=1e300\nExtractionFaceQualityThreshold=256\n"
         "ExtractionMaxRecordsPerTemplate=17\nExtractionEnrollmentTemplateSize=3\n"
         "ExtractionIdentificationTemplateSize=7\nIdentificationMatchingThreshold=16001\n"
         "IdentificationMaxBestMatchCount=1025\nMiscFlipImage=-3\nMiscMaxTreeNodeCount=101\n",
         {8, 4000, 16000, 180, 100.0, 255, 16, 2, 2, 16000, 1024, true, 100}},
        {"not numbers",
         "MaxThreadCount=many\nDetectionMinIod=\nDetectionMaxIod=12abc\nDetectionMaxRollAngleDeviation=1.5\n"
         "DetectionFaceConfidenceThreshold=nan\nExtractionFaceQualityThreshold=0x\n"
         "ExtractionMaxRecordsPerTemplate=$HOME\nExtractionEnrollmentTemplateSize=Large\n"
         "ExtractionIdentificationTemplateSize= \nIdentificationMatchingThreshold=--1\n"
         "IdentificationMaxBestMatchCount=ten\nMiscFlipImage=yes\nMiscMaxTreeNodeCount=3.0\n",
         defaults},
        {"infinity and padding", "DetectionFaceConfidenceThreshold=-inf\nMiscMaxTreeNodeCount =  7  \n",
         {5, 40, 4000, 15, 0.0, 128, 5, 1, 1, 48, 10, false, 7}},
        {"keys outside the root are not settings", "[Other]\nMiscMaxTreeNodeCount=3\n", defaults},
    };
    for (const Case& c : cases) {
        // A key that is absent or unreadable keeps the value in memory, so without this reset the
        // results of the previous case would show through.
        SettingsForm::ResetDefaults();
        ConfigOver config(c.file);
        SettingsForm::LoadSettings();
        EXPECT_EQ(current(), c.expected) << c.name;
        EXPECT_EQ(AppSettings::EnrollmentTemplateSize, TemplateSizeOf(c.expected.enrollmentSize)) << c.name;
        EXPECT_EQ(AppSettings::IdentificationTemplateSize, TemplateSizeOf(c.expected.identificationSize)) << c.name;
    }
}

TEST_F(SettingsFormTest, MissingKeysKeepTheValuesInMemory)
{
    // 7 is in range but not the default of 5, so the check tells a kept value from a reset one.
    AppSettings::MaxThreadCount = 7;
    AppSettings::DisplayTime = 1000;
    ConfigOver config("MiscFlipImage=1\n");
    SettingsForm::LoadSettings();
    EXPECT_EQ(AppSettings::MaxThreadCount, 7);
    EXPECT_TRUE(AppSettings::MiscFlipImage);
    EXPECT_EQ(AppSettings::DisplayTime, 1000);
}

TEST_F(SettingsFormTest, SaveWritesTheThirteenKeysInOrderAndLoadReadsThemBack)
{
    // Every value differs from its default, so a key that was not saved or not read back fails the
    // final comparison.
    const Values saved{6, 20, 3000, 30, 77.25, 200, 3, 0, 2, 500, 20, true, 42};
    setCurrent(saved);
    wxString text;
    {
        ConfigOver config("");
        SettingsForm::SaveSettings();
        wxStringOutputStream out(&text);
        ASSERT_TRUE(config.config().Save(out));
    }
    // Trim removes the final line break, which would otherwise add an empty last entry and spoil
    // the count. The '\0' turns off wxSplit's escape character, so backslashes stay as written.
    wxArrayString lines = wxSplit(text.Trim(), '\n', '\0');
    ASSERT_EQ(lines.size(), SettingKeys().size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].StartsWith(wxString(SettingKeys()[i].name) + "=")) << lines[i];
    EXPECT_EQ(lines[4], "DetectionFaceConfidenceThreshold=77.25");
    EXPECT_EQ(lines[11], "MiscFlipImage=1");

    // The values are still in memory after saving. Resetting them first means that only the load
    // can bring them back.
    SettingsForm::ResetDefaults();
    ConfigOver config(text);
    SettingsForm::LoadSettings();
    EXPECT_EQ(current(), saved);
}

TEST_F(SettingsFormTest, ResetDefaultsRestoresEveryValueAndTheDisplayTime)
{
    ConfigOver config("MaxThreadCount=3\nExtractionEnrollmentTemplateSize=2\nMiscFlipImage=1\n");
    SettingsForm::LoadSettings();
    AppSettings::DisplayTime = 500;
    // Makes sure the load took effect: index 2 gives size 128, so the 64 expected below must come
    // from the reset.
    ASSERT_EQ(AppSettings::EnrollmentTemplateSize, 128);

    // The configuration with its three keys is still in place here, so the reset must use the
    // built-in defaults and not read it again.
    SettingsForm::ResetDefaults();
    EXPECT_EQ(current(), defaults);
    EXPECT_EQ(AppSettings::DisplayTime, 250);
    EXPECT_EQ(AppSettings::EnrollmentTemplateSize, 64);
    EXPECT_EQ(AppSettings::IdentificationTemplateSize, 64);
}

TEST(TemplateSizeTest, IndexesMapToSizesAndNames)
{
    // Indexes outside 0 to 2 take the nearest size: -5 gives 0 like Small, and 3 gives 128 like
    // Large.
    const std::map<int, int> sizes = {{-5, 0}, {0, 0}, {1, 64}, {2, 128}, {3, 128}};
    for (const auto& [index, size] : sizes) EXPECT_EQ(TemplateSizeOf(index), size) << index;
    EXPECT_EQ(TemplateSizeNames[0], "Small");
    EXPECT_EQ(TemplateSizeNames[1], "Medium");
    EXPECT_EQ(TemplateSizeNames[2], "Large");
}

} // namespace
