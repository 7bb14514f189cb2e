// Multi-modal templates for the fusion matcher's tests, fuzz target and benchmark:
// containers composed of the finger and palm templates of finger_templates.h, the
// face records of face_blocks.h and the iris records of iris_codes.h.
#pragma once

#include "biometrics/matchers/face_blocks.h"
#include "biometrics/matchers/finger_templates.h"
#include "biometrics/matchers/iris_codes.h"
#include "biometrics/templates/YTemplate.h"

namespace ytest {

// The parts of a container; an empty part is absent.
struct TemplateParts {
    Bytes fingers;
    Bytes faces;
    Bytes irises;
    Bytes palms;
};

inline Bytes containerOf(const TemplateParts& parts)
{
    auto address = [](const Bytes& part) -> const void* { return part.empty() ? nullptr : part.data(); };
    YSizeType size = 0;
    EXPECT_EQ(YTemplateCalculateSize(parts.fingers.size(), parts.faces.size(), parts.irises.size(), parts.palms.size(),
                                     &size),
              0);
    Bytes bytes(size);
    EXPECT_EQ(YTemplateSaveMem(address(parts.fingers), parts.fingers.size(), address(parts.faces), parts.faces.size(),
                               address(parts.irises), parts.irises.size(), address(parts.palms), parts.palms.size(),
                               bytes.data(), size, &size),
              0);
    return bytes;
}

// The face extractor's similarity of a one-block record agreeing with the probe's
// block on bits of its 18144, with the default face record parameters.
inline YDouble faceSimilarityOf(int bits) { return (bits / 18144.0 - 0.4) * 5 + 0.015; }

// Bits that give about 0.8 (0.79995, a face score of 100) and about 0.6 (0.59988, a
// face score of 20).
constexpr int faceBits080 = 10106;
constexpr int faceBits060 = 9380;

// A one-record face template of the block, and one of a copy agreeing on bits.
inline Bytes faceTemplateOf(const Bytes& block) { return templateOf({recordOf({block})}); }
inline Bytes faceTemplateAgreeingOn(const Bytes& block, int bits)
{
    return templateOf({recordOf({blockAgreeingOn(block, bits)})});
}

} // namespace ytest
