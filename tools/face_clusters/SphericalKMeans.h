// Spherical k-means of weighted vectors: clusters of directions (vectors scaled to unit
// length, compared by their cosine), seeded by k-means++ from a fixed seed, so that the
// same input always gives the same clusters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace faces {

struct WeightedVectors {
    int dimension = 0;
    std::vector<float> values;   // count x dimension, all components non-negative
    std::vector<double> norms;   // each vector's norm
    std::vector<double> weights; // each vector's weight, positive

    std::size_t count() const { return weights.size(); }
};

struct Cluster {
    std::vector<double> centre; // the members' mean direction scaled to their mean norm
    double weight = 0;          // the members' total weight
};

// k clusters, heaviest first (the earlier seeded first on equal weights). k-means++
// picks the seeds with probability proportional to weight times squared chord distance
// to the nearest seed; Lloyd's iterations then assign every vector to the centre of
// greatest cosine (the first on ties) until no assignment changes, at most 200 times.
// A cluster that loses all its members keeps its centre and has weight 0. Throws
// std::invalid_argument when there are fewer vectors than k.
std::vector<Cluster> sphericalKMeans(const WeightedVectors& vectors, int k, std::uint64_t seed);

} // namespace faces
