// Loads arbitrary bytes as the configuration file and checks that every setting lands in
// the range the settings dialog offers, and that saving and loading again keeps them
// (the confidence threshold to the precision the toolkit writes).
#include "app/AppSettings.h"
#include "app/SettingsForm.h"
#include "app/SettingsKeys.h"
#include "fuzz/saved_bytes_fuzz.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

namespace {

bool prepare()
{
    static wxInitializer initializer;
    static const bool quiet = (wxLog::EnableLogging(false), true);
    return quiet && initializer.IsOk();
}

// Each value as a double, in key order.
std::vector<double> values()
{
    std::vector<double> result;
    for (const SettingKey& key : SettingKeys())
        std::visit([&](const auto* value) { result.push_back(static_cast<double>(*value)); }, key.value);
    return result;
}

void checkRanges()
{
    const std::vector<double> current = values();
    for (size_t i = 0; i < current.size(); ++i) {
        const SettingKey& key = SettingKeys()[i];
        yfuzz::require(!std::isnan(current[i]) && current[i] >= key.minimum && current[i] <= key.maximum);
    }
    yfuzz::require(AppSettings::EnrollmentTemplateSize == TemplateSizeOf(AppSettings::ExtractionEnrollmentTemplateSize));
    yfuzz::require(AppSettings::IdentificationTemplateSize ==
                   TemplateSizeOf(AppSettings::ExtractionIdentificationTemplateSize));
}

// The toolkit writes a double with six significant digits; every other value is exact.
bool sameSetting(const SettingKey& key, double loaded, double reloaded)
{
    if (!std::holds_alternative<double*>(key.value)) return loaded == reloaded;
    return std::fabs(loaded - reloaded) <= 1e-5 * std::max(1.0, std::fabs(loaded));
}

void loadFrom(wxInputStream& stream)
{
    wxFileConfig config(stream, wxConvUTF8);
    wxConfigBase::Set(&config);
    SettingsForm::LoadSettings();
    wxConfigBase::Set(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!prepare()) return 0;
    SettingsForm::ResetDefaults();
    wxMemoryInputStream input(data, size);
    loadFrom(input);
    checkRanges();

    // What was loaded is saved and read back unchanged.
    const std::vector<double> loaded = values();
    wxString saved;
    {
        wxMemoryInputStream empty(nullptr, 0);
        wxFileConfig config(empty, wxConvUTF8);
        wxConfigBase::Set(&config);
        SettingsForm::SaveSettings();
        wxConfigBase::Set(nullptr);
        wxStringOutputStream out(&saved);
        yfuzz::require(config.Save(out));
    }
    SettingsForm::ResetDefaults();
    wxStringInputStream reread(saved);
    loadFrom(reread);
    const std::vector<double> reloaded = values();
    for (size_t i = 0; i < loaded.size(); ++i) yfuzz::require(sameSetting(SettingKeys()[i], loaded[i], reloaded[i]));
    return 0;
}
