// Spherical k-means: clusters by direction, centres scaled to their members' mean norm,
// heaviest first, and the same result for the same seed.
#include "tools/face_clusters/SphericalKMeans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using faces::Cluster;
using faces::WeightedVectors;

// Appends one vector and keeps the three arrays in step: vector i fills the dimension values from
// i x dimension on, and entry i of norms and weights. The list must therefore be exactly dimension
// long. The norm is summed in double from the stored floats.
void add(WeightedVectors& vectors, std::vector<float> values, double weight)
{
    double squares = 0;
    for (float v : values) squares += static_cast<double>(v) * v;
    vectors.values.insert(vectors.values.end(), values.begin(), values.end());
    vectors.norms.push_back(std::sqrt(squares));
    vectors.weights.push_back(weight);
}

// Two bundles of directions in three dimensions: near x (lengths 1 and 3, light) and
// near y (lengths 2 and 4, heavy).
WeightedVectors twoBundles()
{
    WeightedVectors vectors;
    vectors.dimension = 3;
    add(vectors, {1.0f, 0.05f, 0.0f}, 1);
    add(vectors, {3.0f, 0.0f, 0.15f}, 1);
    add(vectors, {0.1f, 2.0f, 0.0f}, 2);
    add(vectors, {0.0f, 4.0f, 0.2f}, 2);
    return vectors;
}

double length(const std::vector<double>& v)
{
    double squares = 0;
    for (double x : v) squares += x * x;
    return std::sqrt(squares);
}

TEST(SphericalKMeans, FindsTheBundlesHeaviestFirstScaledToTheirMeanNorm)
{
    const WeightedVectors vectors = twoBundles();
    // Several seeds are tried because the result must not hang on one lucky start: the bundles are
    // far enough apart that each seed should find them.
    for (std::uint64_t seed : {0u, 1u, 29u, 1000u}) {
        const std::vector<Cluster> clusters = faces::sphericalKMeans(vectors, 2, seed);
        ASSERT_EQ(clusters.size(), 2u);
        // The y bundle weighs 2 + 2 = 4 and the x bundle 1 + 1 = 2. They were added with the light
        // one first, so this order comes from sorting by weight.
        EXPECT_DOUBLE_EQ(clusters[0].weight, 4) << "seed " << seed;
        EXPECT_DOUBLE_EQ(clusters[1].weight, 2) << "seed " << seed;
        EXPECT_GT(clusters[0].centre[1], clusters[0].centre[0]);
        EXPECT_GT(clusters[1].centre[0], clusters[1].centre[1]);
        // Weighted mean norms: the y bundle's (2 x 2.0025 + 2 x 4.005) / 4, the x
        // bundle's (1.00125 + 3.00375) / 2, to float precision.
        EXPECT_NEAR(length(clusters[0].centre), 3.0, 0.01);
        // The tolerance covers the small parts off the axis, which lift the true mean norms to
        // about 3.004 and 2.003.
        EXPECT_NEAR(length(clusters[1].centre), 2.0, 0.01);
    }
}

TEST(SphericalKMeans, OneClusterIsTheWeightedMeanDirection)
{
    WeightedVectors vectors;
    vectors.dimension = 2;
    add(vectors, {1.0f, 0.0f}, 1);
    add(vectors, {0.0f, 2.0f}, 3);
    // Directions count by weight and not by length: (0, 2) adds three times (0, 1), not three
    // times (0, 2). The sum (1, 3) is then scaled to length 7 / 4 = 1.75, which puts the centre
    // near (0.553, 1.660).
    const std::vector<Cluster> clusters = faces::sphericalKMeans(vectors, 1, 7);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_DOUBLE_EQ(clusters[0].weight, 4);
    // Direction (1, 3) / sqrt(10), length the weighted mean norm (1 + 3 x 2) / 4.
    EXPECT_NEAR(clusters[0].centre[0], 1.75 / std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(clusters[0].centre[1], 3 * 1.75 / std::sqrt(10.0), 1e-12);
}

TEST(SphericalKMeans, SameSeedSameClusters)
{
    WeightedVectors vectors;
    vectors.dimension = 4;
    // The first two components repeat only after 7 x 11 = 77 steps, so all 60 vectors differ. The
    // weights run from 1 down to 0.2.
    for (int i = 0; i < 60; ++i) {
        add(vectors,
            {static_cast<float>(1 + i % 7), static_cast<float>(1 + (i * 5) % 11), static_cast<float>(1 + (i * 3) % 4),
             static_cast<float>(1 + i % 3)},
            1.0 / (1 + i % 5));
    }
    const std::vector<Cluster> first = faces::sphericalKMeans(vectors, 6, 29);
    const std::vector<Cluster> second = faces::sphericalKMeans(vectors, 6, 29);
    ASSERT_EQ(first.size(), 6u);
    for (size_t c = 0; c < first.size(); ++c) {
        // Equality is exact, without tolerance, since the same seed must repeat the same
        // arithmetic.
        EXPECT_EQ(first[c].weight, second[c].weight);
        EXPECT_EQ(first[c].centre, second[c].centre);
        if (c > 0) {
            EXPECT_GE(first[c - 1].weight, first[c].weight);
        }
    }
}

TEST(SphericalKMeans, FewerVectorsThanClustersIsRefused)
{
    WeightedVectors vectors = twoBundles();
    // Five clusters are one more than the four vectors, and zero clusters are refused in the same
    // way.
    EXPECT_THROW(faces::sphericalKMeans(vectors, 5, 1), std::invalid_argument);
    EXPECT_THROW(faces::sphericalKMeans(vectors, 0, 1), std::invalid_argument);
}

} // namespace
