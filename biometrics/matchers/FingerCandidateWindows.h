// The probe minutiae a gallery minutia is compared with: those of compatible type
// whose direction lies within MaximalRotation of its own, found through the prepared
// probe's type lists and their direction tables. Only these cells of a comparison's
// matrices are defined.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerGeometry.h"
#include "biometrics/matchers/FingerMatchWorkspace.h"
#include "biometrics/templates/FingerRecordInternal.h"

namespace y::matchers {

class CandidateWindows {
public:
    CandidateWindows(const PreparedSubRecord& probe, const YFingerMinutia* galleryMinutiae, YByte maximalRotation,
                     bool sameTypeOnly)
        : probe_(probe), gallery_(galleryMinutiae), rotation_(maximalRotation), sameTypeOnly_(sameTypeOnly)
    {
    }

    // visit(listType, begin, end) for each run of candidates of gallery minutia g, in
    // the order lists 0-3, then ranges.
    template <typename Visit>
    void forEach(YInt32 g, Visit visit) const
    {
        const YFingerMinutia& minutia = gallery_[g];
        for (YInt32 k = 0; k < minutiaTypeCount; ++k) {
            if (!listAllowed(minutia.type, k)) continue;
            const MinutiaTypeList& list = probe_.lists[k];
            if (list.first == list.end) continue;
            if (rotation_ >= halfTurn) {
                visit(k, list.first, list.end);
                continue;
            }
            const YInt32 e = (minutia.angle - rotation_) & 0xFF;
            const YInt32 f = (minutia.angle + rotation_ + 1) & 0xFF;
            if (e < f) {
                visit(k, list.directionStart[e], list.directionStart[f]);
            } else {
                visit(k, list.first, list.directionStart[f]);
                visit(k, list.directionStart[e], list.end);
            }
        }
    }

    // Whether probe minutia p (a prepared position) is a candidate of gallery minutia g.
    bool contains(YInt32 g, YInt32 p) const
    {
        const YFingerMinutia& galleryMinutia = gallery_[g];
        const YFingerMinutia& probeMinutia = templates::minutiaeOf(*probe_.subRecord)[p];
        return listAllowed(galleryMinutia.type, probeMinutia.type) &&
               (rotation_ >= halfTurn || circularDifference(probeMinutia.angle, galleryMinutia.angle) <= rotation_);
    }

private:
    bool listAllowed(YInt32 galleryType, YInt32 listType) const
    {
        return listType == 0 || !sameTypeOnly_ || galleryType == 0 || galleryType == listType;
    }

    const PreparedSubRecord& probe_;
    const YFingerMinutia* gallery_;
    YInt32 rotation_;
    bool sameTypeOnly_;
};

} // namespace y::matchers
