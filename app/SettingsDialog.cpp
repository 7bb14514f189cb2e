// The settings dialog's controls: built from the key table (each spin's range and first value
// are its key's), filled from AppSettings and read back into it.
#include "app/AppSettings.h"
#include "app/ErrorReport.h"
#include "app/SettingsForm.h"
#include "app/SettingsKeys.h"
#include "gui/wxYException.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <exception>

namespace {

// The display times offered, in milliseconds; any other time shows as the last.
const wxString displayTimes[] = {"250", "500", "1000"};

wxArrayString arrayOf(const wxString* first, const wxString* last)
{
    wxArrayString choices;
    for (const wxString* choice = first; choice != last; ++choice)
        choices.Add(*choice);
    return choices;
}

int displayTimeIndex(int milliseconds)
{
    if (milliseconds == 250) return 0;
    if (milliseconds == 500) return 1;
    return 2;
}

int spinValueOf(const SettingKey& key)
{
    // The confidence threshold is edited as a whole number: truncated, not rounded.
    if (const auto* real = std::get_if<double*>(&key.value)) return static_cast<int>(**real);
    return *std::get<int*>(key.value);
}

void storeSpinValue(const SettingKey& key, int value)
{
    if (const auto* real = std::get_if<double*>(&key.value))
        **real = value;
    else
        *std::get<int*>(key.value) = value;
}

// The main window is the application's top window; the dialog sits over it.
wxWindow* toolkitParent(VigiluxForm* form)
{
    return form && wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

wxBEGIN_EVENT_TABLE(SettingsForm, wxDialog)
    EVT_BUTTON(wxID_DEFAULT, SettingsForm::OnDefault)
    EVT_BUTTON(wxID_CANCEL, SettingsForm::OnCancel)
    EVT_BUTTON(wxID_OK, SettingsForm::OnOk)
wxEND_EVENT_TABLE()

SettingsForm::SettingsForm(VigiluxForm* parent, const wxString& title, const wxSize& size)
    : wxDialog(toolkitParent(parent), wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog"),
      form_(parent)
{
    CreateControls();
    Centre();
}

wxSpinCtrl* SettingsForm::AddSpin(const Group& group, const wxString& label, const char* keyName)
{
    const SettingKey& key = SettingKeyNamed(keyName);
    group.grid->Add(new wxStaticText(group.box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    auto* spin = new wxSpinCtrl(group.box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                static_cast<int>(key.minimum), static_cast<int>(key.maximum),
                                static_cast<int>(key.defaultValue), keyName);
    group.grid->Add(spin, 1, wxEXPAND | wxALL, 3);
    spins_.emplace_back(spin, &key);
    return spin;
}

wxComboBox* SettingsForm::AddList(const Group& group, const wxString& label, const char* name,
                                  const wxArrayString& choices)
{
    group.grid->Add(new wxStaticText(group.box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Read-only: only the offered choices can be taken.
    auto* list = new wxComboBox(group.box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, choices,
                                wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, name);
    group.grid->Add(list, 1, wxEXPAND | wxALL, 3);
    return list;
}

SettingsForm::Group SettingsForm::CreateGroup(const wxString& title, wxSizer* row)
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, title);
    row->Add(group, 1, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 2));
    grid->AddGrowableCol(1);
    group->Add(grid, 1, wxEXPAND);
    return {group->GetStaticBox(), grid};
}

void SettingsForm::CreateControls()
{
    auto* layout = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    layout->Add(upper, 3, wxEXPAND | wxALL, 5);
    layout->Add(lower, 3, wxEXPAND | wxALL, 5);

    const Group detection = CreateGroup("Detection", upper);
    AddSpin(detection, "Min Inter-Ocular Distance", "DetectionMinIod");
    AddSpin(detection, "Max Inter-Ocular Distance", "DetectionMaxIod");
    AddSpin(detection, "Face Confidence Threshold", "DetectionFaceConfidenceThreshold");
    AddSpin(detection, "Max Roll Angle Deviation", "DetectionMaxRollAngleDeviation");

    const Group identification = CreateGroup("Identification", upper);
    AddSpin(identification, "Matching Threshold", "IdentificationMatchingThreshold");
    AddSpin(identification, "Max Best Match Count", "IdentificationMaxBestMatchCount");

    const wxArrayString sizeNames =
        arrayOf(TemplateSizeNames.data(), TemplateSizeNames.data() + TemplateSizeNames.size());
    const Group extraction = CreateGroup("Extraction", lower);
    AddSpin(extraction, "Face Quality Threshold", "ExtractionFaceQualityThreshold");
    AddSpin(extraction, "Max Records Per Template", "ExtractionMaxRecordsPerTemplate");
    enrollmentSize_ = AddList(extraction, "Enrollment Template Size", "ExtractionEnrollmentTemplateSize", sizeNames);
    identificationSize_ =
        AddList(extraction, "Identification Template Size", "ExtractionIdentificationTemplateSize", sizeNames);

    const Group misc = CreateGroup("Misc", lower);
    AddSpin(misc, "Max Thread Count", "MaxThreadCount");
    misc.grid->AddSpacer(0);
    flipImage_ = new wxCheckBox(misc.box, wxID_ANY, "Flip Image", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "MiscFlipImage");
    misc.grid->Add(flipImage_, 0, wxALL, 3);
    AddSpin(misc, "Max Tree Node Count", "MiscMaxTreeNodeCount");
    displayTime_ =
        AddList(misc, "Display time(ms)", "DisplayTime", arrayOf(std::begin(displayTimes), std::end(displayTimes)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_DEFAULT, "Default"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    layout->Add(buttons, 0, wxEXPAND | wxALL, 5);

    SetSizer(layout);
    // The caller's size suits narrower controls than this toolkit's spin buttons and lists:
    // grow to what the controls need so no row is cut off, keeping the caller's size where
    // it is large enough.
    const wxSize needed = layout->ComputeFittingWindowSize(this);
    wxSize size = GetSize();
    size.IncTo(needed);
    SetMinSize(needed);
    SetSize(size);
    Layout();
}

void SettingsForm::WriteControls()
{
    for (const auto& [spin, key] : spins_)
        spin->SetValue(spinValueOf(*key));
    flipImage_->SetValue(AppSettings::MiscFlipImage);
    enrollmentSize_->SetSelection(AppSettings::ExtractionEnrollmentTemplateSize);
    identificationSize_->SetSelection(AppSettings::ExtractionIdentificationTemplateSize);
    displayTime_->SetSelection(displayTimeIndex(AppSettings::DisplayTime));
}

void SettingsForm::ReadValues()
{
    for (const auto& [spin, key] : spins_)
        storeSpinValue(*key, spin->GetValue());
    AppSettings::MiscFlipImage = flipImage_->GetValue();
    // A list with nothing chosen (never filled) keeps the value it stands for.
    if (const int index = enrollmentSize_->GetSelection(); index != wxNOT_FOUND)
        AppSettings::ExtractionEnrollmentTemplateSize = index;
    if (const int index = identificationSize_->GetSelection(); index != wxNOT_FOUND)
        AppSettings::ExtractionIdentificationTemplateSize = index;
    AppSettings::UpdateTemplateSizes();
    if (long milliseconds = 0; displayTime_->GetValue().ToLong(&milliseconds))
        AppSettings::DisplayTime = static_cast<int>(milliseconds);
}

void SettingsForm::ReadControls()
{
    // Values read before a failure stay set; the failure is shown, not passed on.
    try {
        ReadValues();
    } catch (Yarvelle::wxYException* exception) {
        ShowException(exception);
    } catch (const std::exception& exception) {
        ShowErrorText(exception.what());
    }
}

void SettingsForm::OnOk(wxCommandEvent&)
{
    ReadControls();
    // Outside a modal loop ending the dialog only hides it: the code is set here too.
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void SettingsForm::OnDefault(wxCommandEvent&)
{
    ResetDefaults();
    WriteControls();
}

void SettingsForm::OnCancel(wxCommandEvent& event)
{
    // The dialog's own cancel processing ends it with wxID_CANCEL.
    event.Skip();
}
