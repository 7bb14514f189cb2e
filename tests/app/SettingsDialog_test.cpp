/*
 * Drives the settings dialog as a user would and checks what passes between its controls and the
 * static AppSettings values. Each test sets up AppSettings, hands runSettings a function that
 * finds controls by their window names, changes them and clicks a button, and then compares the
 * settings with what that button should leave behind. The helpers send the change events
 * themselves, because setting a control from code does not. As the settings are shared by the
 * whole process, the fixture resets them around each test.
 */
#include "app/AppSettings.h"
#include "app/SettingsForm.h"
#include "app/SettingsKeys.h"
#include "settings_values.h"
#include "support/gui_testing.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include <functional>

namespace {

using namespace apptest;
using guitest::click;
using guitest::findButton;

// Finds a control by its window name, which for most settings is also the key name. A missing
// window and one of another class both give null and a recorded failure. EXPECT does not stop the
// test, so a caller that must not go on with null has to ASSERT on the result itself.
template <class Control> Control* control(wxWindow* dialog, const wxString& name)
{
    auto* found = dynamic_cast<Control*>(dialog->FindWindow(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

wxSpinCtrl* spin(wxWindow* dialog, const char* key)
{
    return control<wxSpinCtrl>(dialog, key);
}
wxComboBox* list(wxWindow* dialog, const char* name)
{
    return control<wxComboBox>(dialog, name);
}
wxCheckBox* flip(wxWindow* dialog)
{
    return control<wxCheckBox>(dialog, "MiscFlipImage");
}

// A spin changed as the user's typing changes it.
void enter(wxSpinCtrl* spin, int value)
{
    // SetValue sends no wxEVT_SPINCTRL, so the event is built and processed by hand. Without it a
    // handler bound to the spin would not hear of the change.
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
}

// Picks an entry by its text and reports it as a user's choice. A text that is not in the list
// gives wxNOT_FOUND, which clears the selection instead of choosing something.
void choose(wxComboBox* list, const wxString& text)
{
    list->SetSelection(list->FindString(text));
    wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(list->GetSelection());
    list->GetEventHandler()->ProcessEvent(event);
}

// As with the other controls, SetValue alone is silent, so the click event is sent after it with
// the new state as its integer.
void check(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

// The dialog as the main window runs it: made, filled from AppSettings, shown modally, where
// `act` plays the user, and deleted. Gives the code the dialog ended with, or wxID_NONE when
// it is still open. The expectation shows it outside a modal loop, where ending it hides it,
// and the toolkit's own cancel processing sets no return code.
int runSettings(const std::function<void(SettingsForm*)>& act)
{
    auto* dialog = new SettingsForm(nullptr, "Settings", wxSize(606, 332));
    // The controls are filled before the dialog is shown, so `act` already finds the current
    // AppSettings in them.
    dialog->WriteControls();
    int result = 0;
    wxTEST_DIALOG(result = dialog->ShowModal(), guitest::ExpectDialog<SettingsForm>([&](SettingsForm* shown) {
                      shown->Show();
                      act(shown);
                      if (shown->IsShown()) return static_cast<int>(wxID_NONE);
                      // Only wxID_OK is taken from the dialog as it stands. A hidden dialog with
                      // another return code counts as cancelled, since the cancel path may have
                      // left the code unset.
                      return static_cast<int>(shown->GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL);
                  }));
    // Destroy on a top-level window only queues the deletion. Letting the events run carries it
    // out here, so a dialog does not linger into the next opening.
    dialog->Destroy();
    guitest::letEventsRun();
    return result;
}

// Values that differ from the defaults in every key.
constexpr Values changed{7, 25, 9000, 90, 80.0, 200, 12, 2, 0, 700, 99, true, 33};

// Resets before a test, so it starts from known values, and again after it, so its changes do not
// reach tests that use AppSettings without this fixture.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsForm::ResetDefaults(); }
    void TearDown() override { SettingsForm::ResetDefaults(); }
};

TEST_F(SettingsDialogTest, OpensWithTheCurrentValuesInTheTablesRanges)
{
    setCurrent(changed);
    // The display time is set on its own because Values does not carry it.
    AppSettings::DisplayTime = 500;
    runSettings([](SettingsForm* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Settings");
        EXPECT_EQ(dialog->GetName(), "dialog");
        for (const SettingKey& key : SettingKeys()) {
            // The flag has a check box and the template sizes have lists, so neither has a minimum
            // and maximum to compare. The remaining keys must each have a spin with the table's
            // range.
            if (std::holds_alternative<bool*>(key.value)) continue;
            const char* name = key.name;
            if (wxString(name).EndsWith("TemplateSize")) continue;
            wxSpinCtrl* control = spin(dialog, name);
            // A failed ASSERT leaves only this function. runSettings then finds the dialog still
            // shown, returns wxID_NONE and destroys it as usual.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->GetMin(), key.minimum) << name;
            EXPECT_EQ(control->GetMax(), key.maximum) << name;
        }
        EXPECT_EQ(spin(dialog, "MaxThreadCount")->GetValue(), 7);
        EXPECT_EQ(spin(dialog, "DetectionMinIod")->GetValue(), 25);
        EXPECT_EQ(spin(dialog, "DetectionMaxIod")->GetValue(), 9000);
        EXPECT_EQ(spin(dialog, "DetectionMaxRollAngleDeviation")->GetValue(), 90);
        EXPECT_EQ(spin(dialog, "DetectionFaceConfidenceThreshold")->GetValue(), 80);
        EXPECT_EQ(spin(dialog, "ExtractionFaceQualityThreshold")->GetValue(), 200);
        EXPECT_EQ(spin(dialog, "ExtractionMaxRecordsPerTemplate")->GetValue(), 12);
        EXPECT_EQ(spin(dialog, "IdentificationMatchingThreshold")->GetValue(), 700);
        EXPECT_EQ(spin(dialog, "IdentificationMaxBestMatchCount")->GetValue(), 99);
        EXPECT_EQ(spin(dialog, "MiscMaxTreeNodeCount")->GetValue(), 33);
        EXPECT_TRUE(flip(dialog)->GetValue());
        // The sizes are stored as indexes into the names: 2 shows as Large and 0 as Small.
        EXPECT_EQ(list(dialog, "ExtractionEnrollmentTemplateSize")->GetValue(), "Large");
        EXPECT_EQ(list(dialog, "ExtractionIdentificationTemplateSize")->GetValue(), "Small");
        EXPECT_EQ(list(dialog, "DisplayTime")->GetValue(), "500");
        click(findButton(dialog, "Cancel"));
    });
    // Filling the controls and cancelling must not write anything back, not even a rounded value.
    EXPECT_EQ(current(), changed);
}

TEST_F(SettingsDialogTest, ListsOfferOnlyTheirChoices)
{
    runSettings([](SettingsForm* dialog) {
        const std::pair<const char*, wxArrayString> lists[] = {
            {"ExtractionEnrollmentTemplateSize", wxSplit("Small,Medium,Large", ',')},
            {"ExtractionIdentificationTemplateSize", wxSplit("Small,Medium,Large", ',')},
            {"DisplayTime", wxSplit("250,500,1000", ',')},
        };
        for (const auto& [name, choices] : lists) {
            wxComboBox* control = list(dialog, name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->GetStrings(), choices) << name;
            // Read-only lists take no typed text, so a value outside the choices cannot be
            // entered.
            EXPECT_TRUE(control->HasFlag(wxCB_READONLY)) << name;
        }
        click(findButton(dialog, "Cancel"));
    });
}

TEST_F(SettingsDialogTest, DisplayTimeShowsItsChoiceAndAnyOtherTimeAsTheLongest)
{
    // The last two cases have no entry of their own: 750 is not rounded to a neighbour, and 0 does
    // not pick the shortest. Both fall to 1000.
    const std::pair<int, const char*> cases[] = {
        {250, "250"}, {500, "500"}, {1000, "1000"}, {750, "1000"}, {0, "1000"}};
    for (const auto& [milliseconds, shown] : cases) {
        AppSettings::DisplayTime = milliseconds;
        runSettings([&](SettingsForm* dialog) {
            EXPECT_EQ(list(dialog, "DisplayTime")->GetValue(), shown) << milliseconds;
            click(findButton(dialog, "Cancel"));
        });
    }
}

TEST_F(SettingsDialogTest, FractionalConfidenceShowsTruncatedAndIsStoredWholeAfterOk)
{
    {
        // The inner scope keeps this configuration in place for the load only. It is gone before
        // the dialog opens.
        ConfigOver config("DetectionFaceConfidenceThreshold=52.7\n");
        SettingsForm::LoadSettings();
    }
    ASSERT_EQ(AppSettings::DetectionFaceConfidenceThreshold, 52.7);
    const int result = runSettings([](SettingsForm* dialog) {
        EXPECT_EQ(spin(dialog, "DetectionFaceConfidenceThreshold")->GetValue(), 52);
        click(findButton(dialog, "OK"));
    });
    EXPECT_EQ(result, wxID_OK);
    // The spin holds whole numbers, so 52.7 is shown as 52, and OK stores what is shown. The
    // fraction is lost although the user changed nothing.
    EXPECT_EQ(AppSettings::DetectionFaceConfidenceThreshold, 52.0);
}

TEST_F(SettingsDialogTest, OkStoresEveryControlWithTheDerivedSizes)
{
    // Starts at 1000 because 250, chosen below, is also the default. A choice that was never
    // stored would otherwise go unnoticed.
    AppSettings::DisplayTime = 1000;
    const int result = runSettings([](SettingsForm* dialog) {
        enter(spin(dialog, "MaxThreadCount"), changed.maxThreadCount);
        enter(spin(dialog, "DetectionMinIod"), changed.minIod);
        enter(spin(dialog, "DetectionMaxIod"), changed.maxIod);
        enter(spin(dialog, "DetectionMaxRollAngleDeviation"), changed.roll);
        enter(spin(dialog, "DetectionFaceConfidenceThreshold"), static_cast<int>(changed.confidence));
        enter(spin(dialog, "ExtractionFaceQualityThreshold"), changed.quality);
        enter(spin(dialog, "ExtractionMaxRecordsPerTemplate"), changed.records);
        enter(spin(dialog, "IdentificationMatchingThreshold"), changed.threshold);
        enter(spin(dialog, "IdentificationMaxBestMatchCount"), changed.bestMatches);
        enter(spin(dialog, "MiscMaxTreeNodeCount"), changed.treeNodes);
        check(flip(dialog), changed.flip);
        choose(list(dialog, "ExtractionEnrollmentTemplateSize"), "Large");
        choose(list(dialog, "ExtractionIdentificationTemplateSize"), "Small");
        choose(list(dialog, "DisplayTime"), "250");
        click(findButton(dialog, "OK"));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(current(), changed);
    // Choosing Large stores index 2 and the derived size 128; Small stores index 0 and size 0.
    // Both the index, compared through current(), and the size have to follow the list.
    EXPECT_EQ(AppSettings::EnrollmentTemplateSize, 128);
    EXPECT_EQ(AppSettings::IdentificationTemplateSize, 0);
    EXPECT_EQ(AppSettings::DisplayTime, 250);
}

TEST_F(SettingsDialogTest, CancelLeavesTheSettingsAsTheyWere)
{
    setCurrent(changed);
    AppSettings::DisplayTime = 500;
    const int result = runSettings([](SettingsForm* dialog) {
        // One control of each kind is edited to a value other than the stored one: 7 to 3, true to
        // false, 500 to 1000. An edit written straight to AppSettings would show up after Cancel.
        enter(spin(dialog, "MaxThreadCount"), 3);
        check(flip(dialog), false);
        choose(list(dialog, "DisplayTime"), "1000");
        click(findButton(dialog, "Cancel"));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(current(), changed);
    EXPECT_EQ(AppSettings::DisplayTime, 500);
}

// Default acts on the settings at once, not on the controls alone, so Cancel afterwards does not
// bring the earlier values back. The maximum distance goes from 9000 to 4000 and stays there.
TEST_F(SettingsDialogTest, DefaultThenCancelKeepsTheDefaultsForTheNextOpening)
{
    setCurrent(changed);
    AppSettings::DisplayTime = 1000;
    const int result = runSettings([](SettingsForm* dialog) {
        click(findButton(dialog, "Default"));
        EXPECT_EQ(spin(dialog, "DetectionMaxIod")->GetValue(), 4000);
        EXPECT_EQ(spin(dialog, "DetectionFaceConfidenceThreshold")->GetValue(), 51);
        EXPECT_FALSE(flip(dialog)->GetValue());
        EXPECT_EQ(list(dialog, "ExtractionEnrollmentTemplateSize")->GetValue(), "Medium");
        EXPECT_EQ(list(dialog, "DisplayTime")->GetValue(), "250");
        // Default refills the controls but does not end the dialog.
        EXPECT_TRUE(dialog->IsShown());
        click(findButton(dialog, "Cancel"));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(current(), defaults);
    EXPECT_EQ(AppSettings::DisplayTime, 250);
    // A second dialog is filled afresh from AppSettings, so 5 and 10 here, not 7 and 33, show that
    // the defaults outlived the first one.
    runSettings([](SettingsForm* dialog) {
        EXPECT_EQ(spin(dialog, "MaxThreadCount")->GetValue(), 5);
        EXPECT_EQ(spin(dialog, "MiscMaxTreeNodeCount")->GetValue(), 10);
        click(findButton(dialog, "Cancel"));
    });
}

TEST_F(SettingsDialogTest, ButtonsCarryTheDialogIds)
{
    runSettings([](SettingsForm* dialog) {
        // wxDialog recognises its standard buttons by id, so a button with the right caption and
        // another id would lose the toolkit's handling.
        EXPECT_EQ(findButton(dialog, "Default")->GetId(), wxID_DEFAULT);
        EXPECT_EQ(findButton(dialog, "Cancel")->GetId(), wxID_CANCEL);
        EXPECT_EQ(findButton(dialog, "OK")->GetId(), wxID_OK);
        click(findButton(dialog, "Cancel"));
    });
}

TEST_F(SettingsDialogTest, EveryControlLiesInsideTheDialog)
{
    runSettings([](SettingsForm* shown) {
        // The sizes and positions are only meaningful once the layout has been worked out for the
        // shown dialog.
        shown->Layout();
        const wxRect client(wxPoint(0, 0), shown->GetClientSize());
        for (const char* key : {"DetectionMinIod", "ExtractionFaceQualityThreshold", "MaxThreadCount",
                                "ExtractionIdentificationTemplateSize", "DisplayTime", "MiscFlipImage"}) {
            auto* window = shown->FindWindow(key);
            ASSERT_NE(window, nullptr) << key;
            // Going through screen coordinates puts each control into the dialog's client
            // coordinates, however deeply it is nested. Contains then requires the whole rectangle
            // to fit, not just its corner.
            const wxRect rect(shown->ScreenToClient(window->GetScreenPosition()), window->GetSize());
            EXPECT_TRUE(client.Contains(rect)) << key << " at " << rect.x << "," << rect.y << " " << rect.width << "x"
                                               << rect.height << " outside " << client.width << "x" << client.height;
        }
        click(findButton(shown, "Cancel"));
    });
}

} // namespace
