// Sorting a sub-record's minutiae, each with its neighbour list, by one of twelve
// orders; equal keys keep their order.
#include "biometrics/templates/FingerMinutiaCentre.h"
#include "biometrics/templates/FingerNeighbors.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cstdint>

using namespace y::templates;

namespace {

// The order's key family (its code without the direction bits) and direction.
enum class SortKey : YUInt32 {
    xThenY = 4,
    yThenX = 8,
    angle = 12,
    distance = 16,
    quality = 0x01000000,
    type = 0x80000000
};
// The low two bits of an order hold its direction and the rest its key: 5 is xThenY ascending, 6
// the same descending. Directions 0 and 3 are refused by checkSortOrder.
constexpr YUInt32 directionBits = 3;
constexpr YUInt32 ascending = 1;
constexpr YUInt32 descending = 2;

struct SortEntry {
    int64_t primary;
    int64_t secondary;
    YInt32 index;
};

bool operator<(const SortEntry& a, const SortEntry& b)
{
    if (a.primary != b.primary) return a.primary < b.primary;
    if (a.secondary != b.secondary) return a.secondary < b.secondary;
    // std::sort promises nothing about equal elements, so the former index settles full ties. It
    // is not reversed for a descending order, which keeps equal minutiae in their former order in
    // both directions.
    return a.index < b.index;
}

// One sort key with the top of its range: a descending order sorts top - value
// ascending (top 0: the key is never reversed).
struct Key {
    int64_t value;
    int64_t top;
};
constexpr int64_t coordinateTop = 0x7FFFFFFF; // x, y and squared distances
constexpr int64_t byteTop = 255;              // angles and qualities
constexpr int64_t neverReversed = 0;

struct KeyPair {
    Key primary;
    Key secondary;
};

// Angle and quality repeat themselves as the secondary key, so their ties fall straight to the
// index. Equal distances are ordered by angle, and so are equal types.
KeyPair keysOf(SortKey key, const YFingerMinutia& minutia, const MinutiaCentre& centre)
{
    switch (key) {
    case SortKey::xThenY:
        return {{minutia.x, coordinateTop}, {minutia.y, coordinateTop}};
    case SortKey::yThenX:
        return {{minutia.y, coordinateTop}, {minutia.x, coordinateTop}};
    case SortKey::angle:
        return {{minutia.angle, byteTop}, {minutia.angle, byteTop}};
    case SortKey::distance:
        return {{centre.squaredDistanceTo(minutia), coordinateTop}, {minutia.angle, byteTop}};
    case SortKey::quality:
        return {{minutia.quality, byteTop}, {minutia.quality, byteTop}};
    case SortKey::type:
        break;
    }
    // The type stays ascending in both directions; a descending order by type reverses only the
    // angles within one type.
    return {{minutia.type, neverReversed}, {minutia.angle, byteTop}};
}

int64_t directed(const Key& key, bool reversed)
{
    // Angle 200 in a descending order becomes 255 - 200 = 55 and angle 10 becomes 245, so 200
    // comes first under the one ascending comparison.
    return reversed && key.top != neverReversed ? key.top - key.value : key.value;
}

void buildSortEntries(const YFingerSubRecord& subRecord, YUInt32 order, SortEntry* entries)
{
    const auto key = static_cast<SortKey>(order & ~directionBits);
    const bool reversed = (order & directionBits) == descending;
    const YFingerMinutia* minutiae = minutiaeOf(subRecord);
    const YInt32 count = subRecord.Minutiae.Count;
    MinutiaCentre centre;
    // Only the distance keys need the centre, and fromSums divides by the count, so an empty
    // sub-record must not reach it.
    if (key == SortKey::distance && count > 0) {
        int64_t sumX = 0, sumY = 0;
        for (YInt32 i = 0; i < count; ++i) {
            sumX += minutiae[i].x;
            sumY += minutiae[i].y;
        }
        centre = MinutiaCentre::fromSums(sumX, sumY, count);
    }
    for (YInt32 i = 0; i < count; ++i) {
        const KeyPair keys = keysOf(key, minutiae[i], centre);
        entries[i] = {directed(keys.primary, reversed), directed(keys.secondary, reversed), i};
    }
}

// Puts the minutiae (and, when the sub-record keeps lists, the lists with their
// references renumbered) in the sorted order.
YResult rearrange(YFingerSubRecord& subRecord, const SortEntry* sorted)
{
    const YInt32 count = subRecord.Minutiae.Count;
    // All scratch memory is obtained before the first write, so a failed allocation leaves the
    // sub-record as it was.
    ScratchArray<YFingerMinutia> minutiae;
    Y_RETURN_IF_FAILED(minutiae.allocate(count));
    std::copy(minutiaeOf(subRecord), minutiaeOf(subRecord) + count, minutiae.data());
    const bool keepsLists = subRecord.neighborsType != yfrctNone;
    ScratchArray<YFingerMinutiaNeighbors> lists;
    ScratchArray<YInt32> newIndexOf;
    if (keepsLists) {
        Y_RETURN_IF_FAILED(lists.allocate(count));
        Y_RETURN_IF_FAILED(newIndexOf.allocate(count));
        std::copy(neighborListsOf(subRecord), neighborListsOf(subRecord) + count, lists.data());
    }
    for (YInt32 k = 0; k < count; ++k) {
        // Sorted indexes 2, 0, 1 put former minutia 2 first and fill newIndexOf with 1, 2, 0:
        // sorted maps new places to former ones, newIndexOf the reverse.
        const YInt32 former = sorted[k].index;
        minutiaeOf(subRecord)[k] = minutiae[former];
        if (keepsLists) {
            neighborListsOf(subRecord)[k] = lists[former];
            newIndexOf[former] = k;
        }
    }
    // The moved lists still name neighbours by their former places, so the renumbering has to wait
    // until the loop has filled newIndexOf.
    if (keepsLists) remapNeighborIndexes(subRecord, newIndexOf.data(), count);
    return Y_OK;
}

} // namespace

namespace y::templates {

YResult checkSortOrder(YUInt32 order)
{
    const YUInt32 direction = order & directionBits;
    // A key outside the enum matches no case and ends at the error below, as does a listed key
    // without exactly one direction bit.
    switch (static_cast<SortKey>(order & ~directionBits)) {
    case SortKey::xThenY:
    case SortKey::yThenX:
    case SortKey::angle:
    case SortKey::distance:
    case SortKey::quality:
    case SortKey::type:
        if (direction == ascending || direction == descending) return Y_OK;
        break;
    }
    return raise(Y_ERROR_ARGUMENT);
}

} // namespace y::templates

extern "C" {

YResult YFingerSubRecordSortMinutiae(HYFingerSubRecord hSubRecord, YUInt32 order, YInt32* arOldIndexes)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    Y_RETURN_IF_FAILED(checkSortOrder(order));
    Y_RETURN_IF_FAILED(updateSubRecord(recordOfSubRecord(*pSubRecord), *pSubRecord));
    const YInt32 count = pSubRecord->Minutiae.Count;
    ScratchArray<SortEntry> entries;
    Y_RETURN_IF_FAILED(entries.allocate(count));
    buildSortEntries(*pSubRecord, order, entries.data());
    std::sort(entries.data(), entries.data() + count);
    Y_RETURN_IF_FAILED(rearrange(*pSubRecord, entries.data()));
    // The caller's array, if given, needs room for one index per minutia. It is written only after
    // the rearrangement succeeded; element k tells where minutia k stood before.
    if (arOldIndexes != nullptr) {
        for (YInt32 k = 0; k < count; ++k) arOldIndexes[k] = entries[k].index;
    }
    return Y_OK;
}

} // extern "C"
