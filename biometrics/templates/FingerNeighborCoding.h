// The saved forms of a sub-record's neighbour lists: one coding with two field widths.
//
// The narrow form (version 2, and version-3 finger records) stores an index in a byte
// (255 none) and a ridge count in a nibble (15 unknown; counts above 14 are stored as
// 14); the wide form (version-3 palm records) an index in a uint16 (0xFFFF none) and a
// ridge count in a byte (255 unknown). Per minutia, in minutia order:
//
//   type 1, 2     4 or 8 ridge counts in sector order, two to a pair of fields
//                 (narrow: one byte, high nibble first; wide: two bytes)
//   type 5, 6     2 or 4 groups: index of entry 2k, index of entry 2k+1, their pair
//                 of ridge counts (narrow 3 bytes, wide 6)
//   type 132      a head (narrow: the count n; wide: n and a 0 byte), then ceil(n / 2)
//                 groups; an odd list ends with a group whose second half is none
//
// Types 1 and 2 store no indexes: a reader finds the neighbours again geometrically
// and the k-th ridge count belongs to the neighbour of sector k; an entry without a
// neighbour is stored with an unknown ridge count. Version 3 pads a sub-record's
// coded lists with zero bytes to a multiple of 4.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

struct NeighborCoding {
    bool wide;       // uint16 indexes and byte ridge counts, or byte indexes and nibbles
    YUInt32 padding; // the coded lists are padded to a multiple of this
};

constexpr NeighborCoding narrowNeighborCoding{false, 1};
constexpr NeighborCoding paddedNarrowNeighborCoding{false, 4};
constexpr NeighborCoding wideNeighborCoding{true, 4};

// Entries per list of a sector type (4 or 8); 0 for any other type.
YInt32 sectorCountOf(YInt32 type);

// The bytes that count lists of this type take, padding included (0 for type 0);
// lists are read only for type 132, and each must then hold 0-16 entries.
YUInt32 codedNeighborListsSize(const NeighborCoding& coding, YInt32 type, const YFingerMinutiaNeighbors* lists,
                               YInt32 count);

// The most the lists of count minutiae of this type can take, padding included.
YUInt64 maxCodedNeighborListsSize(const NeighborCoding& coding, YInt32 type, YInt32 count);

// Writes count lists of this type, exactly codedNeighborListsSize bytes. Entries hold
// indexes below count (or none).
void encodeNeighborLists(const NeighborCoding& coding, YInt32 type, const YFingerMinutiaNeighbors* lists, YInt32 count,
                         YByte* output);

// Reads the stored lists of count minutiae into lists, which hold count empty lists:
// -13 unless size is exactly what the lists take and every stored index lies below
// count (or is none). A type-132 count above 16 is refused before any entry is
// written. Types 1 and 2 give lists of their sector count holding ridge counts with
// index -1.
YResult decodeNeighborLists(const NeighborCoding& coding, YInt32 type, const YByte* data, YUInt32 size, YInt32 count,
                            YFingerMinutiaNeighbors* lists);

} // namespace y::templates
