// The pinned result of extraction: checksums of the templates that the default
// extractor makes of one generated face at each template size. Templates must not
// depend on the build (sanitizers, optimisation), so the tests and the Release
// benchmark check the same values; they change only with a deliberate change of the
// pipeline or its trained tables. Free of GoogleTest.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "generated_faces.h"
#include "support/table_checksum.h"

#include <vector>

namespace ytest {

// The face every golden template is extracted from: the default generated face.
inline GeneratedFace goldenFace() { return GeneratedFace{}; }

struct GoldenTemplate {
    YInt32 templateSize;
    YInt32 blockCount;
    YUInt64 checksum; // FNV-1a of the saved template
};

inline constexpr GoldenTemplate goldenTemplates[] = {
    {YFEX_TEMPLATE_SIZE_SMALL, 1, 0x1b3ecc492c50f75cull},
    {YFEX_TEMPLATE_SIZE_MEDIUM, 5, 0xce84a0b1d81115adull},
    {YFEX_TEMPLATE_SIZE_LARGE, 9, 0xc6e41966390ef334ull},
    {YFEX_TEMPLATE_SIZE_VERY_LARGE, 25, 0x9bbc396844551932ull},
};

// FNV-1a of the template's saved bytes; 0 when it cannot be saved.
inline YUInt64 savedTemplateChecksum(HYFaceTemplate hTemplate)
{
    YSizeType size = 0;
    if (YFaceTemplateGetSize(hTemplate, 0, &size) < 0) return 0;
    std::vector<YByte> bytes(size);
    if (YFaceTemplateSaveToMemory(hTemplate, bytes.data(), size, 0, &size) < 0) return 0;
    TableChecksum checksum;
    for (YByte b : bytes) checksum.add(b);
    return checksum.value();
}

} // namespace ytest
