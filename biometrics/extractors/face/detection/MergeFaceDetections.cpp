// Grouping similar detections and replacing every group by one weighted mean.
//
// The groups are the connected components of the similarity relation, found with a
// union-find whose every set is rooted at its smallest candidate: the groups then come
// out in the order of their first candidate, whatever order the pairs are joined in,
// and memory stays linear in the number of candidates.
#include "biometrics/extractors/face/detection/FaceMerging.h"

#include "biometrics/extractors/face/imaging/Rounding.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Candidate index sets, each rooted at its smallest member.
class CandidateGroups {
public:
    YResult allocate(YInt32 count)
    {
        Y_RETURN_IF_FAILED(parent_.allocate(static_cast<uint64_t>(count)));
        for (YInt32 i = 0; i < count; ++i) parent_[i] = i;
        return Y_OK;
    }

    YInt32 rootOf(YInt32 i)
    {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]]; // path halving keeps the trees flat
            i = parent_[i];
        }
        return i;
    }

    void join(YInt32 a, YInt32 b)
    {
        const YInt32 rootA = rootOf(a);
        const YInt32 rootB = rootOf(b);
        if (rootA < rootB) parent_[rootB] = rootA;
        else parent_[rootA] = rootB;
    }

private:
    ScratchArray<YInt32> parent_;
};

using Similarity = YBool (*)(const FaceCandidate&, const FaceCandidate&);

// Joins every similar pair. Similar detections lie within the corner reach of the
// widest one along X, so only pairs that close along X are compared: the groups
// are the same, and detections spread over a frame cost far less than all pairs.
YResult groupSimilar(const FaceCandidate* candidates, YInt32 count, Similarity similar, CandidateGroups& groups)
{
    Y_RETURN_IF_FAILED(groups.allocate(count));
    ScratchArray<YInt32> byX;
    Y_RETURN_IF_FAILED(byX.allocate(static_cast<uint64_t>(count)));
    YInt32 widest = 0;
    for (YInt32 i = 0; i < count; ++i) {
        byX[i] = i;
        widest = std::max(widest, candidates[i].Width);
    }
    std::sort(byX.get(), byX.get() + count, [&](YInt32 a, YInt32 b) { return candidates[a].X < candidates[b].X; });
    const YInt64 reach = y::face::similarCornerReach(widest);
    for (YInt32 a = 0; a < count; ++a) {
        const FaceCandidate& first = candidates[byX[a]];
        for (YInt32 b = a + 1; b < count && YInt64{candidates[byX[b]].X} - first.X <= reach; ++b) {
            if (groups.rootOf(byX[a]) != groups.rootOf(byX[b]) && similar(first, candidates[byX[b]]))
                groups.join(byX[a], byX[b]);
        }
    }
    return Y_OK;
}

// A member's weight: its roll counts c, its rectangle the integer weight trunc(c + 0.5).
struct Weight {
    double roll;
    YInt64 rectangle;
};

// In the final merge a face of Score 46080 (45 percent of the largest reachable score)
// or less weighs 1 and one of 76800 (75 percent) or more weighs 101. The Score is taken
// as a double before the subtraction, so that a weak face does not wrap to the largest
// weight.
Weight weightOf(const FaceCandidate& member, YInt32 mode)
{
    if (mode == mergeWindowsMode) return {1, 1};
    const double c = std::clamp((static_cast<double>(member.Score) - 46080) / 30720 * 100 + 1, 1.0, 101.0);
    return {c, static_cast<YInt64>(std::trunc(c + 0.5))};
}

// The running sums of one group, members added in candidate order.
struct GroupSums {
    YInt32 first = -1; // the group's first candidate
    YInt32 members = 0;
    YInt64 weight = 0;
    YInt64 x = 0, y = 0, width = 0, height = 0;
    double rollWeight = 0, rollSin = 0, rollCos = 0;
    YUInt32 score = 0;

    void add(YInt32 index, const FaceCandidate& member, Weight w)
    {
        if (members++ == 0) first = index;
        weight += w.rectangle;
        x += w.rectangle * member.X;
        y += w.rectangle * member.Y;
        width += w.rectangle * member.Width;
        height += w.rectangle * member.Height;
        const double radians = member.Angle3 * std::numbers::pi / 180;
        rollWeight += w.roll;
        rollSin += w.roll * std::sin(radians);
        rollCos += w.roll * std::cos(radians);
        score = std::max(score, member.Score);
    }

    // The circular mean of the rolls, rounded half away from 0 to whole degrees.
    YInt16 meanRoll() const
    {
        const double degrees = std::atan2(rollSin / rollWeight, rollCos / rollWeight) * 180 / std::numbers::pi;
        return static_cast<YInt16>(RoundHalfAwayFromZero(degrees));
    }

    FaceCandidate mean() const
    {
        return {static_cast<YInt32>(x / weight), static_cast<YInt32>(y / weight), static_cast<YInt32>(width / weight),
                static_cast<YInt32>(height / weight), 0, 0, meanRoll(), score};
    }
};

YResult appendGroups(const FaceCandidate* candidates, YInt32 count, CandidateGroups& groups, YInt32 mode,
                     YList* merged)
{
    ScratchArray<GroupSums> sums;
    Y_RETURN_IF_FAILED(sums.allocate(static_cast<uint64_t>(count)));
    for (YInt32 i = 0; i < count; ++i) new (&sums[i]) GroupSums;
    for (YInt32 i = 0; i < count; ++i) sums[groups.rootOf(i)].add(i, candidates[i], weightOf(candidates[i], mode));
    for (YInt32 root = 0; root < count; ++root) {
        const GroupSums& group = sums[root];
        if (group.members == 0) continue;
        const FaceCandidate face = group.members == 1 ? candidates[group.first] : group.mean();
        Y_RETURN_IF_FAILED(Y_LIST_ADD(*merged, FaceCandidate, &face));
    }
    return Y_OK;
}

} // namespace

YResult MergeFaceDetections(const YList* source, YList* merged, YInt32 mode)
{
    Y_CHECK_NOT_NULL(source);
    Y_CHECK_NOT_NULL(merged);
    if (mode != mergeWindowsMode && mode != mergeFacesMode) return y::raiseOutOfRange(L"mode");
    const YInt32 count = std::max(source->Count, 0);
    const auto* candidates = Y_LIST_ITEMS(*source, const FaceCandidate);
    CandidateGroups groups;
    Y_RETURN_IF_FAILED(groupSimilar(candidates, count, mode == mergeFacesMode ? FacesSimilarWithRoll : FacesSimilar,
                                    groups));
    Y_RETURN_IF_FAILED(appendGroups(candidates, count, groups, mode, merged));
    if (mode == mergeFacesMode) return SuppressOverlappingFaces(merged);
    return Y_OK;
}
