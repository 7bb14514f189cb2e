// The trainer's random numbers: splitmix64, whose output is fixed by its definition, so
// that a seed gives the same tables on every standard library and thread count. Every
// stream is derived from the seed and what it is for (a stage, a sample, a round), never
// from the order in which threads ran.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace facecascades {

class TrainingRandom {
public:
    explicit TrainingRandom(uint64_t seed) : state_(seed) {}
    // A stream for one purpose, independent of every other key's.
    TrainingRandom(uint64_t seed, uint64_t key, uint64_t subkey = 0)
        : state_(mix(mix(seed ^ 0x6a09e667f3bcc909ULL) ^ key) ^ mix(subkey + 0x3c6ef372fe94f82bULL))
    {
    }

    uint64_t next()
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        return mix(state_);
    }
    // Uniform in [0, 1), 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform in [0, n), n > 0.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // One standard normal deviate (Box-Muller).
    double normal()
    {
        const double u = 1.0 - uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    static uint64_t mix(uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    uint64_t state_;
};

} // namespace facecascades
