// Parameters that a stream extraction changes for a while, past the before-set hook that
// refuses writes while the stream runs, and puts back on every way out of the step that
// changed them. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/FaceExtractorInternal.h"

// TemplateSize with the translation types of its pose variants, as they were.
class HeldTemplateSize {
public:
    explicit HeldTemplateSize(ExtractionBlock& block)
        : block_(block), templateSize_(block.TemplateSize), center_(block.CenterTranslType),
          corner_(block.CornerTranslType), side_(block.SideTranslType)
    {
    }
    ~HeldTemplateSize()
    {
        block_.TemplateSize = templateSize_;
        block_.CenterTranslType = center_;
        block_.CornerTranslType = corner_;
        block_.SideTranslType = side_;
    }
    HeldTemplateSize(const HeldTemplateSize&) = delete;
    HeldTemplateSize& operator=(const HeldTemplateSize&) = delete;

private:
    ExtractionBlock& block_;
    YInt32 templateSize_, center_, corner_, side_;
};

// CheckFaceQuality and MaxRecordsPerTemplate, as they were.
class HeldReextractionSettings {
public:
    explicit HeldReextractionSettings(FaceExtractor& extractor)
        : extractor_(extractor), checkFaceQuality_(extractor.Extract.CheckFaceQuality),
          maxRecordsPerTemplate_(extractor.Stream.MaxRecordsPerTemplate)
    {
    }
    ~HeldReextractionSettings()
    {
        extractor_.Extract.CheckFaceQuality = checkFaceQuality_;
        extractor_.Stream.MaxRecordsPerTemplate = maxRecordsPerTemplate_;
    }
    HeldReextractionSettings(const HeldReextractionSettings&) = delete;
    HeldReextractionSettings& operator=(const HeldReextractionSettings&) = delete;

private:
    FaceExtractor& extractor_;
    YBool checkFaceQuality_;
    YInt32 maxRecordsPerTemplate_;
};
