// The face-free windows the negatives are bootstrapped from: every window of every level
// of an image pyramid (factor 1.25 down to 24 pixels) of each face-free picture, the
// pictures also taken at a third and at twice their contrast and each of those also
// mirrored, as integral images from which the cascade so far is evaluated in place. Only
// the integrals are kept (a window's pixels are read back from them): the pool is the
// trainer's largest memory.
#pragma once

#include "tools/face_cascades/training/TrainingRandom.h"
#include "tools/face_cascades/training/TrainingWindow.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace facecascades {

struct PoolLevel {
    int width = 0;
    int height = 0;
    std::vector<int32_t> integral; // (width + 1) x (height + 1)
    int stride() const { return width + 1; }
    uint64_t windowCount() const
    {
        return static_cast<uint64_t>(width - windowSize + 1) * static_cast<uint64_t>(height - windowSize + 1);
    }
};

struct PoolWindow {
    std::size_t level;
    int x, y;
};

class NegativePool {
public:
    // With variants, each picture is also taken mirrored and at a third and twice its
    // contrast; without, as it is (for profiling a cascade on given pictures). Throws
    // std::invalid_argument when no picture holds a 24 x 24 window.
    enum class Variants { all, none };
    // asTheyAre are pooled at their own contrast only (mirrored too, with variants):
    // copies already made faint or noisy, which a further contrast change would undo.
    explicit NegativePool(const std::vector<GrayImage>& pictures, Variants variants = Variants::all,
                          const std::vector<GrayImage>& asTheyAre = {});

    const std::vector<PoolLevel>& levels() const { return levels_; }
    uint64_t windowCount() const { return cumulative_.empty() ? 0 : cumulative_.back(); }

    // A window drawn evenly among all windows of all levels.
    PoolWindow draw(TrainingRandom& random) const;
    Window windowAt(const PoolWindow& at) const;

private:
    void addPyramid(GrayImage level);

    std::vector<PoolLevel> levels_;
    std::vector<uint64_t> cumulative_; // windows in levels 0..i
};

} // namespace facecascades
