// The seeded pseudo-random numbers of the synthetic test data (minutia sets, prints):
// the same numbers for a seed on every platform and standard library.
#pragma once

#include <cstdint>

namespace ytest {

// splitmix64: small, fast and defined here, so that a seed means the same numbers
// with every standard library.
class SyntheticRandom {
public:
    explicit SyntheticRandom(uint64_t seed) : state_(seed) {}

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high].
    int64_t between(int64_t low, int64_t high)
    {
        return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
    }

    bool chance(int percent) { return between(0, 99) < percent; }

    // Uniform in [0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};

} // namespace ytest
