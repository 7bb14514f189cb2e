// The application's one record of settings: the values of the 13 configuration keys,
// the live view's display time and the two template sizes derived from the size
// indexes. Every window of the program reads and writes this record.
#pragma once

#include <wx/string.h>

#include <array>

struct AppSettings {
    static inline int MaxThreadCount = 5;
    static inline int DetectionMinIod = 40;
    static inline int DetectionMaxIod = 4000;
    static inline int DetectionMaxRollAngleDeviation = 15;
    static inline double DetectionFaceConfidenceThreshold = 51.0;
    static inline int ExtractionFaceQualityThreshold = 128;
    static inline int ExtractionMaxRecordsPerTemplate = 5;
    static inline int ExtractionEnrollmentTemplateSize = 1; // index into TemplateSizeNames
    static inline int ExtractionIdentificationTemplateSize = 1;
    static inline int IdentificationMatchingThreshold = 48;
    static inline int IdentificationMaxBestMatchCount = 10;
    static inline bool MiscFlipImage = false;
    static inline int MiscMaxTreeNodeCount = 10;

    // Not saved: every start begins with the default.
    static inline int DisplayTime = 250; // milliseconds

    // Derived from the two size indexes by UpdateTemplateSizes.
    static inline int EnrollmentTemplateSize = 64;
    static inline int IdentificationTemplateSize = 64;

    // Recomputes the derived sizes; an index outside 0-2 is first brought into range.
    static void UpdateTemplateSizes();
};

// The choices of both template-size lists, in index order.
extern const std::array<wxString, 3> TemplateSizeNames;

// The template size of a size index (0, 1, 2 give 0, 64, 128); an index outside the
// table gives the size of the nearest index.
int TemplateSizeOf(int index);
