// Ridge counts for the neighbour lists of a sub-record.
#include "biometrics/extractors/finger_iris/ridges/RidgeCounts.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YMemory.h"

#include <algorithm>

namespace y::ridges {

namespace {

using templates::neighborListsOf;
using templates::plainNeighborIndex;

// The counts measured from each minutia towards the neighbour of each of its slots: only
// the listed pairs, n x slots entries (a table of every pair would need n^2).
class SlotCounts {
public:
    ~SlotCounts() { YMemFree(counts_); }

    YResult allocate(YInt32 n, YInt32 slots)
    {
        // Slots and entries are raised to at least 1, so that a sub-record without minutiae or
        // neighbours does not ask for a block of zero bytes.
        slots_ = std::max<YInt32>(slots, 1);
        const int64_t entries = std::max<int64_t>(int64_t(n) * slots_, 1);
        void* block = nullptr;
        Y_RETURN_IF_FAILED(YMemAlloc(YSizeType(entries) * sizeof(YInt32), &block));
        counts_ = static_cast<YInt32*>(block);
        // Pairs that are never measured keep this -1 and so read the same as blocked ones.
        std::fill(counts_, counts_ + entries, -1);
        return 0;
    }

    // One row of slots_ entries per minutia: with 5 slots, minutia 3 and slot 2 share entry 17.
    // The product is 64-bit, as in allocate.
    YInt32& at(YInt32 minutia, YInt32 slot) { return counts_[int64_t(minutia) * slots_ + slot]; }

private:
    YInt32* counts_ = nullptr;
    YInt32 slots_ = 1;
};

struct Pairs {
    const YFingerMinutia* minutiae;
    YFingerMinutiaNeighbors* lists;
    YInt32 n;
    YInt32 w;
    YInt32 h;

    // The neighbour in a slot, -1 for an empty slot.
    YInt32 neighbour(YInt32 i, YInt32 slot) const
    {
        const YInt32 j = plainNeighborIndex(lists[i].entries[slot].index);
        // An index outside the n minutiae counts as an empty slot, so callers may use any result
        // >= 0 as a subscript.
        return j >= 0 && j < n ? j : -1;
    }

    bool inImage(YInt32 i) const { return minutiae[i].x < w && minutiae[i].y < h; }
    // j is tested first because inImage would index the minutiae with it.
    bool countable(YInt32 i, YInt32 j) const { return j >= 0 && inImage(i) && inImage(j); }

    template <typename Visit>
    void forEachSlot(Visit visit) const
    {
        // Empty slots are visited too, with -1 as the neighbour, so that the last pass can write
        // their byte. The list's count is clamped to the constant so that a larger one cannot lead
        // past it.
        for (YInt32 i = 0; i < n; ++i)
            for (YInt32 slot = 0; slot < std::min<YInt32>(lists[i].count, YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT); ++slot)
                visit(i, slot, neighbour(i, slot));
    }

    RidgeCountBox box(YInt32 i, YInt32 j, YInt32 edge) const
    {
        return RidgeCountBox::around(minutiae[i].x, minutiae[i].y, minutiae[j].x, minutiae[j].y, edge, w, h);
    }

    // The slot of j's list that holds i, -1 when none does.
    YInt32 slotOf(YInt32 j, YInt32 i) const
    {
        for (YInt32 slot = 0; slot < std::min<YInt32>(lists[j].count, YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT); ++slot)
            if (neighbour(j, slot) == i) return slot;
        return -1;
    }
};

} // namespace

YByte StoredRidgeCount(YInt32 count)
{
    // The cap keeps a large count, say 300, from wrapping in the byte or from reading as unknown;
    // it is stored as 254.
    return count < 0 ? templates::unknownRidgeCount : YByte(std::min(count, 254));
}

YResult ComputeRidgeCounts(YInt32 w, YInt32 h, const YByte* const* skeleton, const YByte* const* orientations,
                           RowArray work, YFingerRecord& record, YFingerSubRecord& subRecord,
                           const RidgeCountSettings& settings)
{
    // Must run first: the slots visited below are the ones this search fills in.
    Y_RETURN_IF_FAILED(YFingerSubRecordComputeNeighbors(templates::handleOfSubRecord(subRecord), record.ridgeCountsType));
    // The smaller of the two counts, so that one index is valid for both the minutiae and the
    // lists.
    const Pairs pairs{templates::minutiaeOf(subRecord), neighborListsOf(subRecord),
                      std::min(subRecord.Minutiae.Count, subRecord.MinutiaeNeighbors.Count), w, h};

    // Every pixel a pair's count erases lies in its box and is erased once.
    YInt32 slots = 0;
    // One point record serves every pair in turn, so it is sized once for the largest box.
    int64_t largestBox = 0;
    pairs.forEachSlot([&](YInt32 i, YInt32 slot, YInt32 j) {
        slots = std::max(slots, slot + 1);
        if (pairs.countable(i, j)) largestBox = std::max(largestBox, pairs.box(i, j, settings.edge).area());
    });
    // All memory is obtained before any count is stored, so a failure here leaves the ridge-count
    // bytes untouched.
    SlotCounts counts;
    Y_RETURN_IF_FAILED(counts.allocate(pairs.n, slots));
    PointRecord erased;
    Y_RETURN_IF_FAILED(erased.allocate(largestBox));

    if (settings.pwa) Y_RETURN_IF_FAILED(CopyImageRows(work, skeleton, w, h));
    else PrepareRidgeCountImage(w, skeleton, h, orientations, work, settings.r);

    // Both directions of a pair are measured, as they can differ: the interpolation truncates
    // toward its starting point. For dx = 10 and dy = 4, one pixel along from the first end the
    // line is at offset 4 / 10 = 0, while coming from the other end it is at 4 - 36 / 10 = 1.
    pairs.forEachSlot([&](YInt32 i, YInt32 slot, YInt32 j) {
        if (!pairs.countable(i, j)) return;
        const YFingerMinutia& a = pairs.minutiae[i];
        const YFingerMinutia& b = pairs.minutiae[j];
        counts.at(i, slot) =
            CountRidgesBetween(h, w, skeleton, work, a.x, a.y, a.type, b.x, b.y, b.type, settings, erased);
    });
    // A separate pass, because the reverse count may belong to a later minutia: if 0 towards 5 is
    // blocked, the count of 5 towards 0 is known only once the pass above has ended.
    pairs.forEachSlot([&](YInt32 i, YInt32 slot, YInt32 j) {
        YInt32 count = j >= 0 ? counts.at(i, slot) : -1;
        if (j >= 0 && count < 0) {
            const YInt32 reverse = pairs.slotOf(j, i);
            if (reverse >= 0) count = counts.at(j, reverse);
        }
        pairs.lists[i].entries[slot].ridgeCount = StoredRidgeCount(count);
    });
    return 0;
}

} // namespace y::ridges
