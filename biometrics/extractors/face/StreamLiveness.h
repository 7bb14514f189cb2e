// The measures behind the liveness check of a stream extraction: how much the one-block
// templates of the frames agree with each other, the vote that a live face's agreements
// pass, the score, and the frames that agree most with the rest. Internal to the face
// extractor.
#pragma once

#include "core/YTypes.h"

#include <vector>

// n x n agreements of the stored one-block templates, row by row: for i != j the share
// of bit positions in which blocks i and j agree (1 for equal blocks, 0 for complements);
// the diagonal is 0. The block comes from the core's allocator.
class AgreementMatrix {
public:
    AgreementMatrix() = default;
    ~AgreementMatrix();
    AgreementMatrix(const AgreementMatrix&) = delete;
    AgreementMatrix& operator=(const AgreementMatrix&) = delete;

    // Fills the matrix from n blocks of length bytes each (length above 0). -4 when the
    // matrix does not fit in memory.
    YResult fill(const YByte* const* blocks, YInt32 n, YInt32 length);

    YInt32 size() const { return n_; }
    const YDouble* entries() const { return entries_; }

private:
    YDouble* entries_ = nullptr;
    YInt32 n_ = 0;
};

// The bytes of an n x n matrix of doubles, counted in 64 bits: for a long stream they
// pass what a YSizeType holds, and the stream fails with -4 "Out of memory" instead of
// filling a block allocated short.
YResult AgreementMatrixBytes(YInt32 n, YSizeType* pBytes);

// The three votes over a matrix of more than 10 frames: the smallest non-zero agreement
// is at least 0.5; the ten smallest non-zero agreements average at least 0.506; the
// agreements of neighbouring frames, weighted over windows of nine, average at least
// 0.295. Live when at least two hold.
// `matrix` holds n x n entries row by row.
bool AgreementMatrixLivenessVote(const YDouble* matrix, YInt32 n);

// ((I + 10 e) x 0.5 - 250) x 0.5, at least 0, with I a thousand times the mean
// disagreement of the pairs (0 without a pair) and e the background stability; with more
// than 10 frames 0 unless the vote says live.
YDouble StreamLivenessScore(const YDouble* matrix, YInt32 n, YInt32 backgroundStability);

// The indexes, in ascending order, of the count frames (count at most n) that agree most
// with the frames not yet taken: each step takes the frame whose summed agreement with
// the frames still left is the largest (the lowest index on ties).
// Throws std::bad_alloc.
std::vector<YInt32> ChooseAgreeingFrames(const YDouble* matrix, YInt32 n, YInt32 count);
