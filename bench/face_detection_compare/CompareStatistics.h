// Summaries of per-frame figures for the comparison's tables.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace compare {

inline double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The smallest value that share of the values do not exceed (0 for none).
inline double percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(std::ceil(share * values.size())) - 1);
    return values[index];
}

} // namespace compare
