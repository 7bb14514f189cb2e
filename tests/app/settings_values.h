// The settings values as one comparable record, and a configuration made from text, for the
// tests of the settings and of their dialog.
#pragma once

#include "app/AppSettings.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <memory>
#include <ostream>

namespace apptest {

// The 13 values as one comparable record.
struct Values {
    // The order of the fields matters: current() and defaults fill the record by position, so a
    // field moved here must move there too. Two swapped ints would still compile.
    int maxThreadCount, minIod, maxIod, roll;
    double confidence;
    int quality, records, enrollmentSize, identificationSize, threshold, bestMatches;
    bool flip;
    int treeNodes;
    bool operator==(const Values&) const = default;
};

// Copies the settings, so a later change to AppSettings leaves the record as it was and
// setCurrent() can put it back.
inline Values current()
{
    using S = AppSettings;
    return {S::MaxThreadCount,
            S::DetectionMinIod,
            S::DetectionMaxIod,
            S::DetectionMaxRollAngleDeviation,
            S::DetectionFaceConfidenceThreshold,
            S::ExtractionFaceQualityThreshold,
            S::ExtractionMaxRecordsPerTemplate,
            S::ExtractionEnrollmentTemplateSize,
            S::ExtractionIdentificationTemplateSize,
            S::IdentificationMatchingThreshold,
            S::IdentificationMaxBestMatchCount,
            S::MiscFlipImage,
            S::MiscMaxTreeNodeCount};
}

// Puts the values into AppSettings, with the derived sizes.
inline void setCurrent(const Values& v)
{
    using S = AppSettings;
    S::MaxThreadCount = v.maxThreadCount;
    S::DetectionMinIod = v.minIod;
    S::DetectionMaxIod = v.maxIod;
    S::DetectionMaxRollAngleDeviation = v.roll;
    S::DetectionFaceConfidenceThreshold = v.confidence;
    S::ExtractionFaceQualityThreshold = v.quality;
    S::ExtractionMaxRecordsPerTemplate = v.records;
    S::ExtractionEnrollmentTemplateSize = v.enrollmentSize;
    S::ExtractionIdentificationTemplateSize = v.identificationSize;
    S::IdentificationMatchingThreshold = v.threshold;
    S::IdentificationMaxBestMatchCount = v.bestMatches;
    S::MiscFlipImage = v.flip;
    S::MiscMaxTreeNodeCount = v.treeNodes;
    // Comes after the assignments so that the derived sizes are worked out from the new values.
    S::UpdateTemplateSizes();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Values;
// a failed comparison then prints the fields in declaration order, flip as 0 or 1.
inline void PrintTo(const Values& v, std::ostream* os)
{
    *os << v.maxThreadCount << ' ' << v.minIod << ' ' << v.maxIod << ' ' << v.roll << ' ' << v.confidence << ' '
        << v.quality << ' ' << v.records << ' ' << v.enrollmentSize << ' ' << v.identificationSize << ' ' << v.threshold
        << ' ' << v.bestMatches << ' ' << v.flip << ' ' << v.treeNodes;
}

// By position: minIod 40, maxIod 4000, roll 15, confidence 51.0, threshold 48.
inline constexpr Values defaults{5, 40, 4000, 15, 51.0, 128, 5, 1, 1, 48, 10, false, 10};

// The current configuration over the text, for the length of a test.
class ConfigOver {
public:
    explicit ConfigOver(const wxString& text)
    {
        // The stream may be local because wxFileConfig reads all of it while being constructed.
        wxStringInputStream stream(text);
        config_ = std::make_unique<wxFileConfig>(stream);
        wxConfigBase::Set(config_.get());
    }
    // Members are destroyed after this body, so the global pointer is cleared while config_ still
    // lives and never dangles.
    ~ConfigOver() { wxConfigBase::Set(nullptr); }
    wxFileConfig& config() { return *config_; }

private:
    std::unique_ptr<wxFileConfig> config_;
};

} // namespace apptest
