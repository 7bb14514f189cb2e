// Test helpers for extraction from a stream: generated face frames and what the
// extractor hands out, freed with the test.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "extraction_goldens.h"
#include "generated_faces.h"
#include "images/YImageCopy.h"
#include "images/images.h"

#include <gtest/gtest.h>

#include <vector>

namespace ytest {

// Any object, freed with the holder.
using Owned = Image;

inline Image generatedImage(const GeneratedFace& face)
{
    return imageWithRows(ypfGrayscale, face.width, face.height, generatedFacePixels(face), face.width);
}

// A face of the texture seed given, 100 pixels wide in a picture of 200 x 160: small
// enough to be found and extracted quickly, large enough for the detector.
inline GeneratedFace generatedFaceOf(uint32_t seed, double flatFrom = 10)
{
    GeneratedFace face;
    face.width = 200;
    face.height = 160;
    face.centerX = 100;
    face.centerY = 80;
    face.side = 100;
    face.seed = seed;
    face.flatFrom = flatFrom;
    return face;
}

// Records and blocks per record of a template.
inline std::vector<YInt32> blocksPerRecord(HYFaceTemplate hTemplate)
{
    YInt32 count = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCount(hTemplate, &count), 0);
    std::vector<YInt32> blocks;
    for (YInt32 r = 0; r < count; ++r) {
        HYFaceRecord hRecord = nullptr;
        EXPECT_EQ(YFaceTemplateGetRecord(hTemplate, r, &hRecord), 0);
        blocks.push_back(reinterpret_cast<const YFaceRecord*>(hRecord)->Subrecords.Count);
    }
    return blocks;
}

// The checksum of the generalisation of the templates that the extractor's current
// parameters extract from the faces at their drawn places.
inline YUInt64 generalizedChecksum(HYFaceExtractor hExtractor, const std::vector<GeneratedFace>& faces)
{
    std::vector<Owned> templates;
    std::vector<HYFaceTemplate> handles;
    for (const GeneratedFace& face : faces) {
        const YFaceDetectionDetails details = generatedFaceDetails(face);
        YInt32 status = 0;
        HYFaceTemplate hTemplate = nullptr;
        EXPECT_EQ(YFaceExtractorExtract(hExtractor, generatedImage(face).get(), &details, &status, &hTemplate), 0);
        EXPECT_EQ(status, yesTemplateExtracted);
        templates.emplace_back(hTemplate);
        handles.push_back(hTemplate);
    }
    Owned generalized;
    HYFaceTemplate hGeneralized = nullptr;
    EXPECT_EQ(YFaceExtractorGeneralizeTemplates(hExtractor, static_cast<YInt32>(handles.size()), handles.data(),
                                                &hGeneralized),
              0);
    generalized.reset(hGeneralized);
    return savedTemplateChecksum(hGeneralized);
}

} // namespace ytest
