// Renumbering the references inside neighbour lists when minutiae change places.
#include "biometrics/templates/FingerNeighbors.h"

namespace y::templates {

void remapNeighborIndexes(YFingerSubRecord& subRecord, const YInt32* newIndexOf, YInt32 formerCount)
{
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        for (YInt32 k = 0; k < list.count; ++k) {
            YFingerMinutiaNeighbor& entry = list.entries[k];
            YInt32 former = plainNeighborIndex(entry.index);
            if (former == noNeighbor) continue;
            YInt32 now = former < formerCount ? newIndexOf[former] : noNeighbor;
            if (now == noNeighbor) {
                entry = {noNeighbor, unknownRidgeCount};
            } else {
                entry.index = static_cast<YInt32>((static_cast<YUInt32>(entry.index) & ~YUInt32{0xFFFF}) |
                                                  static_cast<YUInt32>(now));
            }
        }
    }
}

} // namespace y::templates
