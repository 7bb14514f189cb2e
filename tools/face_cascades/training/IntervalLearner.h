// The weak learner of one feature: an interval of its integer values and two votes, one
// of them 0. The interval comes from one weighted histogram of the values (-255 to 255):
// the interval whose positives outweigh its negatives the most (faces inside) or the
// least (faces outside), within the bounds the trained tables keep; the votes are the
// two sides' confidences (half the log of their positive to negative weight), the
// smaller one moved into the stage threshold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace facecascades {

inline constexpr int lowestValue = -255;
inline constexpr int valueCount = 511;

// The bounds of a trained interval [Low, Low + Range]: Low in -236 to 104, Low + Range in
// -104 to 236, Range at most 252 (the turned rows negate some intervals, so both ends
// keep mirrored bounds).
inline constexpr int lowestLow = -236;
inline constexpr int highestLow = 104;
inline constexpr int lowestHigh = -104;
inline constexpr int highestHigh = 236;
inline constexpr int widestRange = 252;

struct ValueHistogram {
    std::array<double, valueCount> positive{};
    std::array<double, valueCount> negative{};
    void add(int value, bool isPositive, double weight)
    {
        (isPositive ? positive : negative)[static_cast<std::size_t>(value - lowestValue)] += weight;
    }
};

struct IntervalChoice {
    int low = 0, high = 0; // inclusive
    double sum = 0;        // of positive less negative weight inside
};

// The bounded interval of the largest (largest = true) or smallest sum of positive less
// negative weight, in one pass over the histogram with a sliding minimum (maximum) of its
// prefix sums. Ties go to the lowest end, then the lowest start.
IntervalChoice bestInterval(const ValueHistogram& histogram, bool largest);

struct WeakLearner {
    int low = 0, high = 0;
    double voteInside = 0, voteOutside = 0; // one of them 0
    double offset = 0;                      // the smaller confidence, which the votes leave out
    double loss = 0; // sqrt(W+in W-in) + sqrt(W+out W-out): the smaller, the better
    bool inside(int value) const { return value >= low && value <= high; }
    // The confidence the learner gives a value (vote plus offset).
    double confidence(int value) const { return (inside(value) ? voteInside : voteOutside) + offset; }
};

// The better of the two intervals (faces inside, faces outside) by loss.
WeakLearner learnInterval(const ValueHistogram& histogram);

} // namespace facecascades
