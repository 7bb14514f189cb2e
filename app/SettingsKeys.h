// The configuration keys of the settings, in the order they are read and written, each
// with its place in AppSettings, its default and the range the settings dialog offers.
#pragma once

#include <array>
#include <string_view>
#include <variant>

struct SettingKey {
    const char* name;
    std::variant<int*, double*, bool*> value;
    double defaultValue;
    double minimum;
    double maximum;
};

const std::array<SettingKey, 13>& SettingKeys();

// The key of that name; the name must be one of the table's.
const SettingKey& SettingKeyNamed(std::string_view name);
