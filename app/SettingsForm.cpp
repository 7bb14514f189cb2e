/*
 * Moves the settings between the current configuration, AppSettings and their defaults by walking
 * the key table. The pointer type held in each key decides how its text is parsed, written or
 * reset. Range checks happen only on loading; saving writes AppSettings as it stands. Loading and
 * resetting both finish by recomputing the template sizes, which derive from values the loop may
 * just have changed.
 */
#include "app/SettingsForm.h"

#include "app/AppSettings.h"
#include "app/SettingsKeys.h"

#include <wx/config.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Merges one lambda per pointer type into a single visitor for std::visit. A pointer type added to
// SettingKey::value without a matching lambda does not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::optional<long> parseInteger(const wxString& text)
{
    long value = 0;
    if (!text.ToLong(&value)) return std::nullopt;
    return value;
}

// The file holds the toolkit's locale-independent form; a number typed by hand in the
// user's locale is accepted too.
std::optional<double> parseReal(const wxString& text)
{
    double value = 0;
    // The locale-independent form goes first, so "51.5" reads the same everywhere; "51,5" fails
    // there and passes only where the user's locale has a decimal comma.
    if (!text.ToCDouble(&value) && !text.ToDouble(&value)) return std::nullopt;
    // NaN compares false with both bounds, so std::clamp would let it through; rejecting it here
    // selects the default.
    if (std::isnan(value)) return std::nullopt;
    return value;
}

int clampedInteger(const wxString& text, const SettingKey& key)
{
    const std::optional<long> value = parseInteger(text);
    if (!value) return static_cast<int>(key.defaultValue);
    // Clamped as long before narrowing, so a number too large for int ends at the bound. For
    // DetectionMinIod (10 to 4000), 5 becomes 10 and 9000 becomes 4000.
    return static_cast<int>(std::clamp(*value, static_cast<long>(key.minimum), static_cast<long>(key.maximum)));
}

double clampedReal(const wxString& text, const SettingKey& key)
{
    const std::optional<double> value = parseReal(text);
    if (!value) return key.defaultValue;
    return std::clamp(*value, key.minimum, key.maximum);
}

bool flag(const wxString& text, const SettingKey& key)
{
    const std::optional<long> value = parseInteger(text);
    if (!value) return key.defaultValue != 0;
    // Any non-zero number counts as true, so the key's range is not applied here.
    return *value != 0;
}

void loadKey(const wxConfigBase& config, const SettingKey& key)
{
    // Returning before the parse keeps a missing key apart from an unreadable one, which would
    // take the default.
    if (!config.HasEntry(key.name)) return;
    wxString text;
    config.Read(key.name, &text);
    // Trailing blanks would make the number parsers reject the text.
    text.Trim(true).Trim(false);
    std::visit(Overloaded{
                   [&](int* value) { *value = clampedInteger(text, key); },
                   [&](double* value) { *value = clampedReal(text, key); },
                   [&](bool* value) { *value = flag(text, key); },
               },
               key.value);
}

void saveKey(wxConfigBase& config, const SettingKey& key)
{
    std::visit(Overloaded{
                   [&](const int* value) { config.Write(key.name, static_cast<long>(*value)); },
                   [&](const double* value) { config.Write(key.name, *value); },
                   [&](const bool* value) { config.Write(key.name, *value); },
               },
               key.value);
}

void resetKey(const SettingKey& key)
{
    std::visit(Overloaded{
                   [&](int* value) { *value = static_cast<int>(key.defaultValue); },
                   [&](double* value) { *value = key.defaultValue; },
                   [&](bool* value) { *value = key.defaultValue != 0; },
               },
               key.value);
}

} // namespace

void SettingsForm::LoadSettings()
{
    // Passing false keeps Get from creating a configuration on demand; with none set, the current
    // values stay.
    if (const wxConfigBase* config = wxConfigBase::Get(false)) {
        for (const SettingKey& key : SettingKeys()) loadKey(*config, key);
    }
    AppSettings::UpdateTemplateSizes();
}

void SettingsForm::SaveSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config) return;
    for (const SettingKey& key : SettingKeys()) saveKey(*config, key);
}

void SettingsForm::ResetDefaults()
{
    for (const SettingKey& key : SettingKeys()) resetKey(key);
    // The display time has no row in the key table, so the loop above does not reach it.
    AppSettings::DisplayTime = 250;
    AppSettings::UpdateTemplateSizes();
}
