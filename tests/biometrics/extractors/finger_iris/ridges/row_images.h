// Row images for the ridge engine's tests: pixels held by vectors, with the row-pointer
// array the engine takes, filled from a seed.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "support/synthetic_random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ytest {

class TestRows {
public:
    TestRows(int w, int h, uint8_t value = 0)
        : w_(w), h_(h), pixels_(size_t(w) * size_t(h), value), rows_(size_t(h > 0 ? h : 1))
    {
        pointRows();
    }

    static TestRows random(int w, int h, uint64_t seed, int low = 0, int high = 255)
    {
        TestRows image(w, h);
        SyntheticRandom numbers(seed);
        for (uint8_t& p : image.pixels_) p = uint8_t(numbers.between(low, high));
        return image;
    }

    TestRows(int w, int h, const std::vector<uint8_t>& pixels) : TestRows(w, h)
    {
        pixels_ = pixels;
        pointRows();
    }

    TestRows(const TestRows& other) : TestRows(other.w_, other.h_, other.pixels_) {}
    TestRows& operator=(const TestRows&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    YByte** rows() { return rows_.data(); }
    const YByte* const* rows() const { return rows_.data(); }
    uint8_t& at(int x, int y) { return pixels_[size_t(y) * size_t(w_) + size_t(x)]; }
    uint8_t at(int x, int y) const { return pixels_[size_t(y) * size_t(w_) + size_t(x)]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    void pointRows()
    {
        for (int y = 0; y < h_; ++y) rows_[size_t(y)] = pixels_.data() + size_t(y) * size_t(w_);
    }

    int w_;
    int h_;
    std::vector<uint8_t> pixels_;
    std::vector<YByte*> rows_;
};

inline std::string sizeName(int w, int h, int r = -1)
{
    std::string name = std::to_string(w) + "x" + std::to_string(h);
    if (r >= 0) name += " r " + std::to_string(r);
    return name;
}

} // namespace ytest
