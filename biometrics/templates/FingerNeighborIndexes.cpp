// Renumbering the references inside neighbour lists when minutiae change places.
#include "biometrics/templates/FingerNeighbors.h"

namespace y::templates {

void remapNeighborIndexes(YFingerSubRecord& subRecord, const YInt32* newIndexOf, YInt32 formerCount)
{
    mapNeighborIndexes(subRecord,
                       [=](YInt32 former) { return former < formerCount ? newIndexOf[former] : noNeighbor; });
}

} // namespace y::templates
