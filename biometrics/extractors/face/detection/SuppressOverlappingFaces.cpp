// Removing the weaker of two merged faces that still overlap: faces of detectors whose
// rolls differ too much to be joined can still describe one face.
#include "biometrics/extractors/face/detection/FaceMerging.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <algorithm>

namespace {

// Marks the lower-scored face of every overlapping pair; a face once marked is
// compared no more.
void markWeakerOverlaps(const FaceCandidate* faces, YInt32 count, bool* removed)
{
    for (YInt32 i = 0; i < count; ++i) {
        for (YInt32 j = i + 1; j < count && !removed[i]; ++j) {
            if (removed[j] || !FacesOverlap(faces[i], faces[j])) continue;
            if (faces[i].Score > faces[j].Score) removed[j] = true;
            else if (faces[i].Score < faces[j].Score) removed[i] = true;
        }
    }
}

} // namespace

YResult SuppressOverlappingFaces(YList* pMerged)
{
    Y_CHECK_NOT_NULL(pMerged);
    const YInt32 count = std::max(pMerged->Count, 0);
    auto* faces = Y_LIST_ITEMS(*pMerged, FaceCandidate);
    ScratchArray<bool> removed;
    Y_RETURN_IF_FAILED(removed.allocate(static_cast<uint64_t>(count), true));
    markWeakerOverlaps(faces, count, removed.get());
    YInt32 kept = 0;
    for (YInt32 i = 0; i < count; ++i) {
        if (!removed[i]) faces[kept++] = faces[i];
    }
    pMerged->Count = kept;
    return Y_OK;
}
