/*
 * Holds the one table that ties a configuration name to its AppSettings variable, default and
 * range. Loading, saving, resetting and the dialog's spins all work from it, so a changed row
 * affects them together.
 */
#include "app/SettingsKeys.h"

#include "app/AppSettings.h"

#include <stdexcept>
#include <string>

const std::array<SettingKey, 13>& SettingKeys()
{
    using S = AppSettings;
    // Columns are name, target, default, minimum, maximum: DetectionMinIod starts at 40 and may
    // run from 10 to 4000. Each default must lie within its own range. The table is static, so
    // references to its rows stay valid and the dialog can keep pointers to them.
    static const std::array<SettingKey, 13> keys = {{
        {"MaxThreadCount", &S::MaxThreadCount, 5, 3, 8},
        {"DetectionMinIod", &S::DetectionMinIod, 40, 10, 4000},
        {"DetectionMaxIod", &S::DetectionMaxIod, 4000, 40, 16000},
        {"DetectionMaxRollAngleDeviation", &S::DetectionMaxRollAngleDeviation, 15, 0, 180},
        {"DetectionFaceConfidenceThreshold", &S::DetectionFaceConfidenceThreshold, 51.0, 0, 100},
        {"ExtractionFaceQualityThreshold", &S::ExtractionFaceQualityThreshold, 128, 0, 255},
        {"ExtractionMaxRecordsPerTemplate", &S::ExtractionMaxRecordsPerTemplate, 5, 1, 16},
        {"ExtractionEnrollmentTemplateSize", &S::ExtractionEnrollmentTemplateSize, 1, 0, 2},
        {"ExtractionIdentificationTemplateSize", &S::ExtractionIdentificationTemplateSize, 1, 0, 2},
        {"IdentificationMatchingThreshold", &S::IdentificationMatchingThreshold, 48, 0, 16000},
        {"IdentificationMaxBestMatchCount", &S::IdentificationMaxBestMatchCount, 10, 1, 1024},
        {"MiscFlipImage", &S::MiscFlipImage, 0, 0, 1},
        {"MiscMaxTreeNodeCount", &S::MiscMaxTreeNodeCount, 10, 2, 100},
    }};
    return keys;
}

const SettingKey& SettingKeyNamed(std::string_view name)
{
    for (const SettingKey& key : SettingKeys()) {
        if (name == key.name) return key;
    }
    // A misspelt name fails here, while the dialog is being built.
    throw std::invalid_argument("no setting key " + std::string(name));
}
