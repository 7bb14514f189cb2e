// Stages that the normal and the light pass share: the edge repair settings of a group,
// the singular-point search and the cut of the record's singular-point lists.
#pragma once

#include "biometrics/extractors/finger_iris/finger/FingerPasses.h"
#include "biometrics/extractors/finger_iris/ridges/Binarize.h"
#include "biometrics/extractors/finger_iris/ridges/UareU4KEdges.h"
#include "core/YList.h"

namespace y::finger {

template <typename Group>
ridges::UareU4KEdgeSettings uareU4KSettingsOf(const Group& p)
{
    return {p.UareU4KEdgesMinWhite, p.UareU4KEdgesWindow, p.UareU4KEdgesPercent, p.UareU4KEdgesSmoothWindow};
}

// The binarisation of a group: against the window its G image picks, or, without a G
// image, against the local mean.
template <typename Group>
YResult BinarizeByGroup(const PassArguments& in, const Group& p, const YByte* const* g)
{
    if (!p.UseGImage) return ridges::BinarizeByLocalMean(in.w, in.h, in.image, p.BinarizationWindow2);
    return ridges::BinarizeByGImage(in.w, in.h, in.image, g, p.BinarizationThreshold1, p.BinarizationThreshold2,
                                    p.BinarizationWindow1, p.BinarizationWindow2, p.BinarizationWindow3);
}

struct BlockOrientationSettings {
    YInt32 minModule;
    YInt32 minCoherence;
    bool oldOrients;
};

template <typename Group>
BlockOrientationSettings orientationSettingsOf(const Group& p)
{
    return {p.OrientsMinModule, p.BadAreaMinCoherence, p.UseOldOrients != 0};
}

// The singular points of one extraction: candidates from the block orientations of the
// normalised image, then placed on the pixel orientations into the record.
class SingularPointSearch {
public:
    SingularPointSearch() = default;
    SingularPointSearch(const SingularPointSearch&) = delete;
    SingularPointSearch& operator=(const SingularPointSearch&) = delete;
    ~SingularPointSearch();

    YResult begin();
    YResult findBlockPoints(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* grey,
                            const BlockOrientationSettings& settings);
    YResult locate(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* orientations, YFingerRecord& record,
                   YInt32 curvatureWindow, YInt32 directionRadius, YInt32 limX, YInt32 limY);

private:
    YList* list_ = nullptr;
};

// Cuts the record's core, delta and double-core lists to the pass's limits, or empties
// them when singular points are not wanted.
void KeepSingularPoints(YFingerRecord& record, const PassArguments& arguments);

} // namespace y::finger
