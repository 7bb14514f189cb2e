// The minutiae parts of a sub-record: a grid of points r apart over the minutiae's
// bounding box, each part holding the minutiae within distance r of its point. Only
// the parts that hold minutiae are stored, in part-index order, so that a small radius
// over palm coordinates costs no more than the minutiae themselves.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerWorkArray.h"
#include "biometrics/templates/YFingerSubRecord.h"

#include <cstdint>

namespace y::matchers {

struct MinutiaePart {
    int64_t index;   // py * partsHorz + px
    YInt32 first;    // into the members
    YInt32 count;
};

class MinutiaeParts {
public:
    // The parts of count minutiae with step radius; none without minutiae or with
    // radius 0 (or less). Members are indexes into minutiae, in ascending order within
    // a part. -4 when memory runs out.
    YResult build(const YFingerMinutia* minutiae, YInt32 count, YInt32 radius);

    YInt32 partCount() const { return partCount_; }
    const MinutiaePart& part(YInt32 k) const { return parts_[k]; }
    const YInt32* membersOf(const MinutiaePart& part) const { return members_.data() + part.first; }

private:
    struct Entry {
        int64_t part;
        YInt32 order; // place of the entry as made: keeps minutia order within a part
        YInt32 minutia;
        bool operator<(const Entry& other) const
        {
            return part != other.part ? part < other.part : order < other.order;
        }
    };

    WorkArray<Entry> entries_;
    WorkArray<YInt32> members_;
    WorkArray<MinutiaePart> parts_;
    YInt32 partCount_ = 0;
};

} // namespace y::matchers
