/*
 * Turns size indexes into template sizes through one table, forcing each index into the table's
 * range before it is used.
 */
#include "app/AppSettings.h"

#include <algorithm>

const std::array<wxString, 3> TemplateSizeNames = {"Small", "Medium", "Large"};

namespace {

constexpr std::array<int, 3> templateSizes = {0, 64, 128};

int clampSizeIndex(int index)
{
    return std::clamp(index, 0, static_cast<int>(templateSizes.size()) - 1);
}

} // namespace

int TemplateSizeOf(int index)
{
    return templateSizes[static_cast<size_t>(clampSizeIndex(index))];
}

void AppSettings::UpdateTemplateSizes()
{
    // The corrected index is written back so that index and size agree: 5 becomes 2 and gives 128,
    // -1 becomes 0 and gives 0.
    ExtractionEnrollmentTemplateSize = clampSizeIndex(ExtractionEnrollmentTemplateSize);
    ExtractionIdentificationTemplateSize = clampSizeIndex(ExtractionIdentificationTemplateSize);
    EnrollmentTemplateSize = TemplateSizeOf(ExtractionEnrollmentTemplateSize);
    IdentificationTemplateSize = TemplateSizeOf(ExtractionIdentificationTemplateSize);
}
