// Skeletons drawn as text for the skeleton, minutiae and ridge-count tests: each row a
// string, '#' a ridge pixel, '.' background, '!' background whose orientation byte is
// marked bad. Every row must have the same length.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "row_images.h"
#include "support/synthetic_print_truth.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ytest {

struct SkeletonPicture {
    TestRows skeleton;
    TestRows orientations;

    // The skeleton as text again, for readable failure messages.
    std::string text() const
    {
        std::string out;
        for (int y = 0; y < skeleton.h(); ++y) {
            for (int x = 0; x < skeleton.w(); ++x) {
                const bool bad = (orientations.at(x, y) & y::ridges::badOrientationBit) != 0;
                out += skeleton.at(x, y) == 0 ? '#' : bad ? '!' : '.';
            }
            out += '\n';
        }
        return out;
    }
};

inline SkeletonPicture Picture(std::initializer_list<std::string> rows)
{
    const int h = int(rows.size());
    const int w = h > 0 ? int(rows.begin()->size()) : 0;
    SkeletonPicture picture{TestRows(w, h, 255), TestRows(w, h, 0)};
    int y = 0;
    for (const std::string& row : rows) {
        EXPECT_EQ(int(row.size()), w) << "row " << y;
        for (int x = 0; x < w && x < int(row.size()); ++x) {
            if (row[size_t(x)] == '#') picture.skeleton.at(x, y) = 0;
            if (row[size_t(x)] == '!') picture.orientations.at(x, y) = y::ridges::badOrientationBit;
        }
        ++y;
    }
    return picture;
}

// The picture with `margin` background pixels added on every side, for operations that
// leave the image's edge alone.
inline SkeletonPicture PaddedPicture(std::initializer_list<std::string> rows, int margin)
{
    const int h = int(rows.size());
    const int w = h > 0 ? int(rows.begin()->size()) : 0;
    SkeletonPicture picture{TestRows(w + 2 * margin, h + 2 * margin, 255), TestRows(w + 2 * margin, h + 2 * margin, 0)};
    int y = margin;
    for (const std::string& row : rows) {
        EXPECT_EQ(int(row.size()), w) << "row " << y - margin;
        for (int x = 0; x < w && x < int(row.size()); ++x) {
            if (row[size_t(x)] == '#') picture.skeleton.at(x + margin, y) = 0;
            if (row[size_t(x)] == '!') picture.orientations.at(x + margin, y) = y::ridges::badOrientationBit;
        }
        ++y;
    }
    return picture;
}

// A w x h background picture on which tests draw.
inline SkeletonPicture BlankPicture(int w, int h)
{
    return {TestRows(w, h, 255), TestRows(w, h, 0)};
}

// Ridge lines drawn on a picture, ends included.
inline void DrawRidgeRow(SkeletonPicture& p, int y, int x0, int x1)
{
    for (int x = x0; x <= x1; ++x) p.skeleton.at(x, y) = 0;
}

inline void DrawRidgeColumn(SkeletonPicture& p, int x, int y0, int y1)
{
    for (int y = y0; y <= y1; ++y) p.skeleton.at(x, y) = 0;
}

// Rows allocated one by one, so that the sanitizer sees any read beside a row.
struct SeparateRows {
    y::ridges::RowImage image;
    int w;
    int h;

    SeparateRows(const std::vector<uint8_t>& pixels, int width, int height) : w(width), h(height)
    {
        EXPECT_EQ(image.allocate(w, h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image[y][x] = pixels[size_t(y) * size_t(w) + size_t(x)];
    }

    std::vector<uint8_t> pixels() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < h; ++y) out.insert(out.end(), image[y], image[y] + w);
        return out;
    }
};

// Random blobs thinned to a skeleton (ridge 0, background 255), with a background
// border of one pixel so that every pixel the tracers may visit is inside.
inline std::vector<uint8_t> RandomSkeleton(int w, int h, uint64_t seed, int ridgePercent)
{
    SyntheticRandom numbers(seed);
    std::vector<uint8_t> binary(size_t(w) * size_t(h), 255);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (numbers.chance(ridgePercent)) binary[size_t(y) * size_t(w) + size_t(x)] = 0;
    const std::vector<uint8_t> thin = ThinRidges(binary, w, h);
    std::vector<uint8_t> skeleton(thin.size());
    for (size_t i = 0; i < thin.size(); ++i) skeleton[i] = thin[i] ? 0 : 255;
    return skeleton;
}

} // namespace ytest
