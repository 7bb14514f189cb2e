// The settings dialog, and the settings' load, save and reset. The static operations work on
// AppSettings alone and run before any settings dialog exists.
#pragma once

#include <wx/dialog.h>

#include <utility>
#include <vector>

class VigiluxForm;
struct SettingKey;
class wxCheckBox;
class wxComboBox;
class wxSizer;
class wxSpinCtrl;

class SettingsForm : public wxDialog {
public:
    // Creates the dialog and its controls; the spins start at the keys' defaults until
    // WriteControls fills them from AppSettings. Each control is named after its key
    // ("DisplayTime" for the display-time list).
    SettingsForm(VigiluxForm* parent, const wxString& title, const wxSize& size);

    // AppSettings into the controls.
    void WriteControls();
    // The controls into AppSettings, with the derived template sizes recomputed.
    void ReadControls();

    virtual void OnOk(wxCommandEvent& event);
    virtual void OnDefault(wxCommandEvent& event);
    virtual void OnCancel(wxCommandEvent& event);

    // Reads the 13 keys from the current configuration (wxConfigBase::Get) into AppSettings,
    // then recomputes the derived template sizes. A missing key leaves its value as it is; a
    // value that is not a number takes the key's default; a number is brought into the range
    // the settings dialog offers, so that the rest of the program never meets a value the
    // dialog could not have produced.
    static void LoadSettings();
    // Writes the 13 values to the current configuration in the order of the keys.
    static void SaveSettings();
    // Sets the 13 values and the display time to their defaults.
    static void ResetDefaults();

private:
    // A titled box of labelled controls: the box is their window, the grid their layout.
    struct Group {
        wxWindow* box;
        wxSizer* grid;
    };
    void CreateControls();
    Group CreateGroup(const wxString& title, wxSizer* row);
    wxSpinCtrl* AddSpin(const Group& group, const wxString& label, const char* key);
    wxComboBox* AddList(const Group& group, const wxString& label, const char* name, const wxArrayString& choices);
    void ReadValues();

    VigiluxForm* form_;
    // Each spin with the key whose value it edits.
    std::vector<std::pair<wxSpinCtrl*, const SettingKey*>> spins_;
    wxComboBox* enrollmentSize_ = nullptr;
    wxComboBox* identificationSize_ = nullptr;
    wxCheckBox* flipImage_ = nullptr;
    wxComboBox* displayTime_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
