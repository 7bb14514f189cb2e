#include "tools/face_cascades/training/IntervalLearner.h"

#include <cmath>
#include <deque>

namespace facecascades {

namespace {

// Keeps the confidences finite where a side holds no weight of one label.
constexpr double smoothing = 1e-7;

WeakLearner learnerFor(const ValueHistogram& histogram, const IntervalChoice& choice)
{
    double pIn = 0, nIn = 0, pAll = 0, nAll = 0;
    for (int i = 0; i < valueCount; ++i) {
        const int v = i + lowestValue;
        pAll += histogram.positive[static_cast<size_t>(i)];
        nAll += histogram.negative[static_cast<size_t>(i)];
        if (v >= choice.low && v <= choice.high) {
            pIn += histogram.positive[static_cast<size_t>(i)];
            nIn += histogram.negative[static_cast<size_t>(i)];
        }
    }
    const double pOut = pAll - pIn, nOut = nAll - nIn;
    const double cIn = 0.5 * std::log((pIn + smoothing) / (nIn + smoothing));
    const double cOut = 0.5 * std::log((pOut + smoothing) / (nOut + smoothing));
    WeakLearner learner;
    learner.low = choice.low;
    learner.high = choice.high;
    learner.offset = std::min(cIn, cOut);
    learner.voteInside = cIn - learner.offset;
    learner.voteOutside = cOut - learner.offset;
    learner.loss = std::sqrt(std::max(pIn, 0.0) * std::max(nIn, 0.0)) + std::sqrt(std::max(pOut, 0.0) * std::max(nOut, 0.0));
    return learner;
}

} // namespace

IntervalChoice bestInterval(const ValueHistogram& histogram, bool largest)
{
    // prefix[k]: the sum over values below lowestValue + k.
    std::array<double, valueCount + 1> prefix{};
    for (int i = 0; i < valueCount; ++i)
        prefix[static_cast<size_t>(i + 1)] =
            prefix[static_cast<size_t>(i)] + histogram.positive[static_cast<size_t>(i)] - histogram.negative[static_cast<size_t>(i)];
    auto at = [&](int value) { return prefix[static_cast<size_t>(value - lowestValue)]; };
    // The sum over [low, high] is at(high + 1) - at(low): for each high the best low is
    // the one of least (largest) at(low) among the allowed starts, which move up with high.
    auto better = [&](double a, double b) { return largest ? a < b : a > b; };
    std::deque<int> starts; // allowed lows, their at() values kept monotone
    int nextStart = lowestLow;
    IntervalChoice best;
    bool found = false;
    for (int high = lowestHigh; high <= highestHigh; ++high) {
        const int lastStart = std::min(highestLow, high);
        for (; nextStart <= lastStart; ++nextStart) {
            while (!starts.empty() && better(at(nextStart), at(starts.back()))) starts.pop_back();
            starts.push_back(nextStart);
        }
        while (!starts.empty() && starts.front() < high - widestRange) starts.pop_front();
        if (starts.empty()) continue;
        const double sum = at(high + 1) - at(starts.front());
        if (!found || (largest ? sum > best.sum : sum < best.sum)) {
            best = {starts.front(), high, sum};
            found = true;
        }
    }
    return best;
}

WeakLearner learnInterval(const ValueHistogram& histogram)
{
    const WeakLearner facesInside = learnerFor(histogram, bestInterval(histogram, true));
    const WeakLearner facesOutside = learnerFor(histogram, bestInterval(histogram, false));
    return facesOutside.loss < facesInside.loss ? facesOutside : facesInside;
}

} // namespace facecascades
