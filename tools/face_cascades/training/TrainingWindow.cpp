/*
 * Builds the integral image in one pass, each cell being the running sum of its pixel row plus the
 * cell directly above.
 */
#include "tools/face_cascades/training/TrainingWindow.h"

namespace facecascades {

WindowIntegral integralOf(const Window& window)
{
    // Zeroed because the loops never write row 0 and column 0.
    WindowIntegral integral{};
    for (int y = 0; y < windowSize; ++y) {
        int32_t row = 0;
        for (int x = 0; x < windowSize; ++x) {
            row += window[static_cast<size_t>(y * windowSize + x)];
            integral[static_cast<size_t>((y + 1) * integralStride + x + 1)] =
                integral[static_cast<size_t>(y * integralStride + x + 1)] + row;
        }
    }
    return integral;
}

} // namespace facecascades
