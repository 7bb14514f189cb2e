/*
 * Updates a track's best-match list in place: it looks the template up, raises its score or
 * inserts the match, then sorts by score again.
 */
#include "surveillance/BestMatchMerge.h"

#include <algorithm>

void mergeBestMatch(YsedMatch* list, YInt32& count, YInt32 capacity, const YsedMatch& match)
{
    // With capacity at least 1, a full list has a last element, so list[count - 1] below is valid.
    if (match.TemplateId == nullptr || capacity <= 0) return;
    YsedMatch* const end = list + count;
    YsedMatch* const known =
        std::find_if(list, end, [&](const YsedMatch& stored) { return stored.TemplateId == match.TemplateId; });
    if (known != end) {
        if (known->Score >= match.Score) return;
        known->Score = match.Score;
    } else if (count < capacity) {
        list[count++] = match;
    } else if (list[count - 1].Score < match.Score) {
        // A full list keeps its capacity best: the new match takes the lowest one's place.
        list[count - 1] = match;
    } else {
        return;
    }
    std::stable_sort(list, list + count, [](const YsedMatch& a, const YsedMatch& b) { return a.Score > b.Score; });
}
