/*
 * Groups weighted vectors by direction and returns one centre per group, scaled back to the
 * members' typical length. The input is first reduced to unit vectors, on which seeding and the
 * assign-and-update loop work; the original norms come back only at the end. One generator, seeded
 * by the caller, supplies all the randomness, so the number and order of its draws affect the
 * result.
 */
#include "tools/face_clusters/SphericalKMeans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>

namespace faces {

namespace {

constexpr int maxIterations = 200;

// Unit directions of the vectors, in doubles.
std::vector<double> directionsOf(const WeightedVectors& vectors)
{
    const size_t d = static_cast<size_t>(vectors.dimension);
    std::vector<double> units(vectors.count() * d);
    for (size_t i = 0; i < vectors.count(); ++i) {
        double squares = 0;
        for (size_t k = 0; k < d; ++k) {
            const double value = vectors.values[i * d + k];
            squares += value * value;
        }
        const double length = std::sqrt(squares);
        // A zero vector stays zero instead of becoming NaN, which would spoil every sum it
        // entered.
        for (size_t k = 0; k < d; ++k) units[i * d + k] = length > 0 ? vectors.values[i * d + k] / length : 0;
    }
    return units;
}

double dot(const double* a, const double* b, size_t d)
{
    double sum = 0;
    for (size_t k = 0; k < d; ++k) sum += a[k] * b[k];
    return sum;
}

// A uniform double in [0, 1) from the generator's 53 high bits: the same on every
// standard library, unlike the library's distributions.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// The index at which the running sum of the masses passes target.
size_t drawn(const std::vector<double>& masses, double target)
{
    double sum = 0;
    for (size_t i = 0; i < masses.size(); ++i) {
        sum += masses[i];
        // The strict comparison skips entries of zero mass: with masses 1, 0, 3 and target 1,
        // index 2 is drawn.
        if (target < sum) return i;
    }
    // Reached when rounding leaves the running sum no greater than the target.
    return masses.size() - 1;
}

std::vector<double> seeds(const WeightedVectors& vectors, const std::vector<double>& units, int k,
                          std::mt19937_64& random)
{
    const size_t d = static_cast<size_t>(vectors.dimension);
    const size_t n = vectors.count();
    std::vector<double> centres;
    // The first seed is drawn by weight alone, since no distance to a seed exists yet.
    std::vector<double> masses = vectors.weights;
    std::vector<double> nearest(n, std::numeric_limits<double>::infinity());
    for (int c = 0; c < k; ++c) {
        const double total = std::accumulate(masses.begin(), masses.end(), 0.0);
        // All remaining mass on chosen directions: take the next vector in order.
        const size_t pick = total > 0 ? drawn(masses, uniform(random) * total) : static_cast<size_t>(c) % n;
        centres.insert(centres.end(), units.begin() + static_cast<std::ptrdiff_t>(pick * d),
                       units.begin() + static_cast<std::ptrdiff_t>((pick + 1) * d));
        // Taken after the insertion, which may move the vector's storage.
        const double* centre = &centres[static_cast<size_t>(c) * d];
        for (size_t i = 0; i < n; ++i) {
            // For unit vectors the squared chord is 2 - 2 cos, so a cosine of 0.5 gives 1.
            // Rounding can push the cosine of equal directions just above 1, and the clamp keeps
            // the mass from going negative.
            const double chord = std::max(0.0, 2 - 2 * dot(&units[i * d], centre, d));
            nearest[i] = std::min(nearest[i], chord);
            masses[i] = vectors.weights[i] * nearest[i];
        }
    }
    return centres;
}

size_t closestCentre(const double* unit, const std::vector<double>& centres, int k, size_t d)
{
    size_t best = 0;
    // Below any possible cosine, so the first centre is always accepted.
    double bestCosine = -2;
    for (int c = 0; c < k; ++c) {
        const double cosine = dot(unit, &centres[static_cast<size_t>(c) * d], d);
        if (cosine > bestCosine) {
            bestCosine = cosine;
            best = static_cast<size_t>(c);
        }
    }
    return best;
}

} // namespace

std::vector<Cluster> sphericalKMeans(const WeightedVectors& vectors, int k, std::uint64_t seed)
{
    const size_t d = static_cast<size_t>(vectors.dimension);
    const size_t n = vectors.count();
    // This also guarantees at least one vector, which the seeding relies on.
    if (k < 1 || n < static_cast<size_t>(k)) throw std::invalid_argument("fewer vectors than clusters");
    const std::vector<double> units = directionsOf(vectors);
    std::mt19937_64 random(seed);
    std::vector<double> centres = seeds(vectors, units, k, random);

    // k is not a valid cluster index, so the first pass always counts as a change and the centres
    // are updated at least once.
    std::vector<size_t> assignment(n, static_cast<size_t>(k));
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            const size_t c = closestCentre(&units[i * d], centres, k, d);
            changed = changed || c != assignment[i];
            assignment[i] = c;
        }
        // Leaving before the update means the centres are the ones the final assignment was made
        // against.
        if (!changed) break;
        std::vector<double> sums(static_cast<size_t>(k) * d, 0.0);
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < d; ++j) sums[assignment[i] * d + j] += vectors.weights[i] * units[i * d + j];
        }
        for (size_t c = 0; c < static_cast<size_t>(k); ++c) {
            const double length = std::sqrt(dot(&sums[c * d], &sums[c * d], d));
            // A cluster without members sums to zero; skipping it avoids a division by zero and
            // leaves its direction in place for the next pass.
            if (length == 0) continue;
            for (size_t j = 0; j < d; ++j) centres[c * d + j] = sums[c * d + j] / length;
        }
    }

    std::vector<Cluster> clusters(static_cast<size_t>(k));
    std::vector<double> normSums(static_cast<size_t>(k), 0.0);
    for (size_t i = 0; i < n; ++i) {
        clusters[assignment[i]].weight += vectors.weights[i];
        normSums[assignment[i]] += vectors.weights[i] * vectors.norms[i];
    }
    for (size_t c = 0; c < static_cast<size_t>(k); ++c) {
        // Norms 100 and 140 with weights 1 and 3 average to 520 / 4 = 130. A cluster without
        // members takes 0 here, so its returned centre is all zeros.
        const double meanNorm = clusters[c].weight > 0 ? normSums[c] / clusters[c].weight : 0;
        clusters[c].centre.assign(centres.begin() + static_cast<std::ptrdiff_t>(c * d),
                                  centres.begin() + static_cast<std::ptrdiff_t>((c + 1) * d));
        for (double& value : clusters[c].centre) value *= meanNorm;
    }
    // Stability keeps the seeding order among equal weights, so the result stays reproducible.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.weight > b.weight; });
    return clusters;
}

} // namespace faces
