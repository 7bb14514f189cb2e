/*
 * Measures how far the frames of a stream differ from one another, working from a symmetric matrix
 * of pairwise bit agreements. The matrix is filled first; the score then combines its mean
 * disagreement with the background stability, and for longer streams a vote on the same matrix can
 * bring the score down to 0. The frame chooser reads the matrix too, picking greedily the frames
 * that best represent the rest.
 */
#include "biometrics/extractors/face/StreamLiveness.h"

#include "biometrics/extractors/face/features/CountAgreeingBits.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr YInt32 voteFrameCount = 10; // more frames than this put the score to the vote
constexpr YDouble smallestAgreementVote = 0.5;
constexpr YInt32 smallestAgreementsCounted = 10;
constexpr YDouble smallestAgreementsVote = 0.506;
// Weights of the agreements of neighbouring frames over a window of nine.
constexpr YDouble neighbourWeights[] = {0.75, 0.31, 0.084, 0.501, 1, 0.501, 0.084, 0.31, 0.75};
constexpr YInt32 windowLength = sizeof(neighbourWeights) / sizeof(neighbourWeights[0]);
// The nine weights add up to 4.29, so a constant neighbour agreement a yields a x 4.29 / 9, about
// 0.477 a. Such a stream reaches this limit at an agreement of about 0.62.
constexpr YDouble neighbourVote = 0.295;

size_t indexOf(YInt32 n, YInt32 i, YInt32 j)
{
    return static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j);
}

YDouble entry(const YDouble* matrix, YInt32 n, YInt32 i, YInt32 j) { return matrix[indexOf(n, i, j)]; }

// Vote 1 and vote 2 over the agreements sorted ascending, from the first non-zero one.
void smallestAgreementVotes(const YDouble* matrix, YInt32 n, int& votes)
{
    // Row n, column 0 is index n x n, the end of the matrix. The matrix is symmetric, so each pair
    // occurs twice in the sorted copy and the ten smallest entries stand for five pairs.
    std::vector<YDouble> sorted(matrix, matrix + indexOf(n, n, 0));
    std::sort(sorted.begin(), sorted.end());
    const auto first = std::find_if(sorted.begin(), sorted.end(), [](YDouble a) { return a > 0; });
    if (first == sorted.end()) return; // every entry 0: neither vote holds
    if (*first >= smallestAgreementVote) ++votes;
    const auto last = sorted.end() - first > smallestAgreementsCounted ? first + smallestAgreementsCounted : sorted.end();
    YDouble sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    if (sum / smallestAgreementsCounted >= smallestAgreementsVote) ++votes;
}

// Vote 3: the agreement of each frame with the next, weighted over every window of nine.
bool neighbourAgreementVote(const YDouble* matrix, YInt32 n)
{
    // Eleven frames give 2 windows, and the last one ends with the pair of frames 9 and 10. At
    // least ten frames are needed, or there would be no window to divide by below.
    const YInt32 windows = n - (windowLength + 1) + 1; // c(w) .. c(w + 8) with c of n - 1 pairs
    YDouble total = 0;
    for (YInt32 w = 0; w < windows; ++w) {
        YDouble weighted = 0;
        for (YInt32 k = 0; k < windowLength; ++k) weighted += neighbourWeights[k] * entry(matrix, n, w + k, w + k + 1);
        total += weighted / windowLength;
    }
    return total / windows >= neighbourVote;
}

} // namespace

AgreementMatrix::~AgreementMatrix() { YMemFree(entries_); }

YResult AgreementMatrixBytes(YInt32 n, YSizeType* pBytes)
{
    const uint64_t count = static_cast<uint64_t>(n) * static_cast<uint64_t>(n);
    // Dividing the limit avoids an overflow in the test itself. With a 32-bit YSizeType the limit
    // is 536870911 entries: n = 23170 passes and 23171 is refused.
    if (count > std::numeric_limits<YSizeType>::max() / sizeof(YDouble)) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    *pBytes = static_cast<YSizeType>(count * sizeof(YDouble));
    return Y_OK;
}

YResult AgreementMatrix::fill(const YByte* const* blocks, YInt32 n, YInt32 length)
{
    YSizeType bytes = 0;
    Y_RETURN_IF_FAILED(AgreementMatrixBytes(n, &bytes));
    void* block = nullptr;
    // The new block is obtained before the old one is freed, so a failure leaves the previous
    // matrix intact. Zeroed memory also supplies the diagonal, which the loops below never write.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(bytes, &block));
    YMemFree(entries_);
    entries_ = static_cast<YDouble*>(block);
    n_ = n;
    const YDouble bits = 8.0 * length;
    for (YInt32 i = 0; i < n; ++i) {
        for (YInt32 j = i + 1; j < n; ++j) {
            const YDouble a = CountAgreeingBits(blocks[i], blocks[j], length) / bits;
            entries_[indexOf(n, i, j)] = a;
            entries_[indexOf(n, j, i)] = a;
        }
    }
    return Y_OK;
}

bool AgreementMatrixLivenessVote(const YDouble* matrix, YInt32 n)
{
    int votes = 0;
    smallestAgreementVotes(matrix, n, votes);
    if (neighbourAgreementVote(matrix, n)) ++votes;
    return votes >= 2; // the mean of the three votes rounds to 1
}

YDouble StreamLivenessScore(const YDouble* matrix, YInt32 n, YInt32 backgroundStability)
{
    const YDouble pairs = 0.5 * n * (n - 1.0);
    YDouble agreement = 0;
    for (YInt32 i = 0; i < n; ++i) {
        for (YInt32 j = i + 1; j < n; ++j) agreement += entry(matrix, n, i, j);
    }
    // A thousand times the mean disagreement: frames that change raise it.
    const YDouble disagreement = pairs > 0 ? (1 - agreement / pairs) * 1000 : 0;
    // A mean agreement of 0.7 gives a disagreement of 300; with a background stability of 40 the
    // score is ((300 + 400) x 0.5 - 250) x 0.5 = 50.
    const YDouble score = ((disagreement + 10.0 * backgroundStability) * 0.5 - 250) * 0.5;
    if (score < 0) return 0;
    if (n > voteFrameCount && !AgreementMatrixLivenessVote(matrix, n)) return 0;
    return score;
}

std::vector<YInt32> ChooseAgreeingFrames(const YDouble* matrix, YInt32 n, YInt32 count)
{
    // left[j]: j's summed agreement with the frames not yet taken.
    std::vector<YDouble> left(static_cast<size_t>(n), 0);
    for (YInt32 j = 0; j < n; ++j) {
        // Frame j itself needs no exclusion from its own sum, because the diagonal is 0.
        for (YInt32 k = 0; k < n; ++k) left[j] += entry(matrix, n, j, k);
    }
    std::vector<bool> taken(static_cast<size_t>(n), false);
    std::vector<YInt32> chosen;
    // The bound on n guarantees that an untaken frame remains, so best is a valid index after the
    // search.
    for (YInt32 step = 0; step < count && step < n; ++step) {
        YInt32 best = -1;
        for (YInt32 j = 0; j < n; ++j) {
            if (!taken[j] && (best < 0 || left[j] > left[best])) best = j;
        }
        taken[best] = true;
        // Agreements 0.75 for frames 0 and 1, 0.5 for 0 and 2 and 0.625 for 1 and 2 give sums
        // 1.25, 1.375 and 1.125. Frame 1 is taken first; frames 0 and 2 then both have 0.5 left,
        // and the lower index 0 follows.
        for (YInt32 j = 0; j < n; ++j) {
            if (!taken[j]) left[j] -= entry(matrix, n, j, best);
        }
        chosen.push_back(best);
    }
    // Frames were collected in order of agreement; sorting puts them back in stream order.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}
