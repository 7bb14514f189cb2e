#include "biometrics/extractors/face/generalization/LinkageCluster.h"

#include "biometrics/extractors/face/generalization/HeldFloatingPointExceptions.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr YSingle infinity = std::numeric_limits<YSingle>::infinity();

// One candidate merge: the distance of the clusters in slots i < j.
struct Candidate {
    YSingle distance;
    YInt64 i;
    YInt64 j;
};

// The work state of one clustering: the condensed distances of the slots, and the
// cluster id and size that each slot holds.
class Linkage {
public:
    Linkage(YInt32 method, YSingle* pDist, YInt64 m, YSingle* pZ)
        : method_(method), dist_(pDist), m_(m), z_(pZ), id_(m), size_(m, 1),
          buffer_(candidateCapacity(method, m)) {}

    void run();

private:
    static YInt64 candidateCapacity(YInt32 method, YInt64 m)
    {
        YInt64 capacity = m < 64 ? 16 : m < 128 ? 32 : m < 256 ? 64 : m < 512 ? 128 : m < 1024 ? 256 : 512;
        return method == LinkageSingle ? capacity / 4 : capacity;
    }

    bool squares() const { return method_ >= LinkageCentroid; }

    YSingle& distance(YInt64 i, YInt64 j)
    {
        if (i > j) std::swap(i, j);
        return dist_[i * m_ - i * (i + 1) / 2 + (j - i - 1)];
    }

    void keepCandidatesBelow(YSingle newMinimum);
    void refill(YInt64 t);
    void insertCandidate(const Candidate& candidate);
    void compactAfterTaking(YInt64 t, YInt64 i, YInt64 j);
    void recordMerge(YInt64 t, YInt64 firstId, YInt64 secondId, YSingle distance);
    YSingle mergedDistance(YSingle dli, YSingle dlj, YSingle dij, YInt64 ni, YInt64 nj, YInt64 nl) const;
    void finishWithoutDistances(YInt64 t, YInt64 nextId);

    YInt32 method_;
    YSingle* dist_;
    YInt64 m_;
    YSingle* z_;
    std::vector<YInt64> id_;
    std::vector<YInt64> size_;
    std::vector<Candidate> buffer_;
    YInt64 count_ = 0; // entries of buffer_ in use
};

// Drops the entries from the first one that is not below newMinimum: a distance that
// changed in the last merge may now come before them.
void Linkage::keepCandidatesBelow(YSingle newMinimum)
{
    YInt64 kept = 0;
    while (kept < count_ && buffer_[kept].distance < newMinimum) ++kept;
    count_ = kept;
}

// Inserts in front of every entry whose distance is equal or greater, so that among
// equal distances the pair visited last stands first; the last entry falls off.
void Linkage::insertCandidate(const Candidate& candidate)
{
    const YInt64 capacity = static_cast<YInt64>(buffer_.size());
    YInt64 position = 0;
    while (buffer_[position].distance < candidate.distance) ++position;
    for (YInt64 k = capacity - 1; k > position; --k) buffer_[k] = buffer_[k - 1];
    buffer_[position] = candidate;
    if (count_ < capacity) ++count_;
}

// Scans every pair of active slots for the smallest distances.
void Linkage::refill(YInt64 t)
{
    for (Candidate& entry : buffer_) entry = {infinity, 0, 0};
    count_ = 0;
    for (YInt64 i = t; i < m_; ++i) {
        for (YInt64 j = i + 1; j < m_; ++j) {
            const YSingle d = distance(i, j);
            if (std::isnan(d)) continue;
            if (d <= buffer_.back().distance) insertCandidate({d, i, j});
        }
    }
}

// Removes the taken entry and every entry that involves slot i or j; slot t moves into
// slot i after the merge, so its entries follow it.
void Linkage::compactAfterTaking(YInt64 t, YInt64 i, YInt64 j)
{
    YInt64 kept = 0;
    for (YInt64 k = 1; k < count_; ++k) {
        Candidate entry = buffer_[k];
        if (entry.i == i || entry.j == i || entry.i == j || entry.j == j) continue;
        if (entry.i == t) {
            entry.i = i;
            if (entry.i > entry.j) std::swap(entry.i, entry.j);
        }
        buffer_[kept++] = entry;
    }
    count_ = kept;
}

void Linkage::recordMerge(YInt64 t, YInt64 firstId, YInt64 secondId, YSingle distance)
{
    const YInt64 merges = m_ - 1;
    z_[t] = static_cast<YSingle>(std::min(firstId, secondId) + 1);
    z_[merges + t] = static_cast<YSingle>(std::max(firstId, secondId) + 1);
    z_[2 * merges + t] = distance;
}

// The method's distance of cluster l to the union of clusters i and j, in extended
// precision.
YSingle Linkage::mergedDistance(YSingle dli, YSingle dlj, YSingle dij, YInt64 ni, YInt64 nj, YInt64 nl) const
{
    const long double li = dli, lj = dlj, ij = dij;
    const long double si = static_cast<long double>(ni), sj = static_cast<long double>(nj),
                      sl = static_cast<long double>(nl);
    long double d = 0;
    switch (method_) {
    case LinkageSingle: d = std::fmin(li, lj); break;
    case LinkageComplete: d = std::fmax(li, lj); break;
    case LinkageAverage: d = (si * li + sj * lj) / (si + sj); break;
    case LinkageWeighted: d = (li + lj) / 2; break;
    case LinkageCentroid: d = (si * li + sj * lj) / (si + sj) - si * sj * ij / ((si + sj) * (si + sj)); break;
    case LinkageMedian: d = (li + lj) / 2 - ij / 4; break;
    default: d = ((si + sl) * li + (sj + sl) * lj - sl * ij) / (si + sj + sl); break;
    }
    return static_cast<YSingle>(d);
}

// Every remaining distance is NaN: the remaining slots are chained in slot order.
void Linkage::finishWithoutDistances(YInt64 t, YInt64 nextId)
{
    for (YInt64 s = t; s <= m_ - 2; ++s) {
        recordMerge(s, id_[s], id_[s + 1], std::numeric_limits<YSingle>::quiet_NaN());
        id_[s + 1] = nextId++;
    }
}

void Linkage::run()
{
    for (YInt64 s = 0; s < m_; ++s) id_[s] = s;
    YInt64 nextId = m_;
    YSingle newMinimum = infinity;
    for (YInt64 t = 0; t <= m_ - 2; ++t) {
        keepCandidatesBelow(newMinimum);
        newMinimum = infinity;
        if (count_ == 0) {
            refill(t);
            if (count_ == 0) {
                finishWithoutDistances(t, nextId);
                return;
            }
        }
        const Candidate taken = buffer_[0];
        const YInt64 i = taken.i, j = taken.j;
        compactAfterTaking(t, i, j);
        recordMerge(t, id_[i], id_[j], squares() ? std::sqrt(taken.distance) : taken.distance);

        const YInt64 sizeI = size_[i], sizeJ = size_[j];
        id_[i] = id_[t];
        id_[j] = nextId;
        size_[j] = sizeI + sizeJ;
        size_[i] = size_[t];

        const YSingle dij = taken.distance;
        for (YInt64 l = t; l < m_; ++l) {
            if (l == i || l == j) continue;
            const YSingle merged = mergedDistance(distance(l, i), distance(l, j), dij, sizeI, sizeJ, size_[l]);
            distance(l, j) = merged;
            if (merged < newMinimum) newMinimum = merged;
        }
        if (i != t) {
            for (YInt64 l = t + 1; l < m_; ++l) {
                if (l == i) continue;
                distance(i, l) = distance(t, l);
            }
        }
        ++nextId;
    }
}

// The observation count m with m (m - 1) / 2 = distCount, or -1 when there is none.
YInt64 observationCount(YInt32 distCount)
{
    YInt64 m = static_cast<YInt64>(std::ceil(std::sqrt(2.0 * static_cast<double>(distCount))));
    return m * (m - 1) / 2 == distCount ? m : -1;
}

YResult cluster(YInt32 method, YSingle* pDist, YInt32 distCount, YSingle** ppZ, YInt32* pZLength, YInt32 inPlace)
{
    const YInt64 m = observationCount(distCount);
    if (m < 2) return y::raiseInvalid(L"distCount");
    std::vector<YSingle> copy;
    YSingle* work = pDist;
    if (!inPlace) {
        copy.assign(pDist, pDist + distCount);
        work = copy.data();
    }
    if (method >= LinkageCentroid) {
        for (YInt32 k = 0; k < distCount; ++k) work[k] *= work[k];
    }
    YMemFree(*ppZ);
    *ppZ = nullptr;
    *pZLength = 0;
    const YInt64 zLength = 3 * (m - 1);
    void* z = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(zLength * static_cast<YInt64>(sizeof(YSingle))), &z));
    *ppZ = static_cast<YSingle*>(z);
    *pZLength = static_cast<YInt32>(zLength);
    Linkage(method, work, m, *ppZ).run();
    return Y_OK;
}

} // namespace

YResult LinkageCluster(YInt32 method, YSingle* pDist, YInt32 distCount, YSingle** ppZ, YInt32* pZLength,
                       YInt32 inPlace)
{
    Y_CHECK_NOT_NULL(pDist);
    Y_CHECK_NOT_NULL(ppZ);
    Y_CHECK_NOT_NULL(pZLength);
    if (method < LinkageSingle || method > LinkageWard) return y::raiseOutOfRange(L"method");
    if (distCount < 1) return y::raiseOutOfRange(L"distCount");
    const HeldFloatingPointExceptions held;
    try {
        return cluster(method, pDist, distCount, ppZ, pZLength, inPlace);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}
