// The generated cluster tables: every vector's element 0 is the norm of its magnitudes,
// every magnitude is positive, and a checksum pins the tables so that a regeneration
// that changes them shows.
#include "data/face_clusters/FaceClusterTables.h"

#include "support/table_checksum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

TEST(FaceClusterTables, EveryVectorHoldsItsNormAndPositiveMagnitudes)
{
    for (int t = 0; t < faceClusterTableCount; ++t) {
        for (int p = 0; p < faceClusterPointCount; ++p) {
            const YDouble* v = FaceClusterTables[t][p];
            YDouble squares = 0;
            for (int k = 1; k < faceClusterVectorLength; ++k) {
                ASSERT_GT(v[k], 0.0) << "table " << t << ", point " << p << ", element " << k;
                squares += v[k] * v[k];
            }
            ASSERT_NEAR(v[0], std::sqrt(squares), 1e-9 * v[0]) << "table " << t << ", point " << p;
        }
    }
}

// Pins the trained tables (tools/face_clusters/train_face_clusters, k = 6, seed 29): a
// change of the recipe or of its inputs must come with a new value here and a note in
// data/README.md.
TEST(FaceClusterTables, ChecksumPinsTheTables)
{
    ytest::TableChecksum sum;
    for (const auto& table : FaceClusterTables)
        for (const auto& vector : table)
            for (YDouble value : vector) sum.add(std::bit_cast<YUInt64>(value));
    EXPECT_EQ(sum.value(), 0xa9edbf9b48bb1e7aull) << std::hex << sum.value();
}

} // namespace
