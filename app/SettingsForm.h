// The settings' load, save and reset. They work on AppSettings alone and run before any
// settings dialog exists; the dialog itself joins this class with the main window.
#pragma once

class SettingsForm {
public:
    // Reads the 13 keys from the current configuration (wxConfigBase::Get) into
    // AppSettings, then recomputes the derived template sizes. A missing key leaves its
    // value as it is; a value that is not a number takes the key's default; a number is
    // brought into the range the settings dialog offers, so that the rest of the program
    // never meets a value the dialog could not have produced.
    static void LoadSettings();
    // Writes the 13 values to the current configuration in the order of the keys.
    static void SaveSettings();
    // Sets the 13 values and the display time to their defaults.
    static void ResetDefaults();
};
