// The running list of a track's best matches: each template id at most once, with the
// highest score that any face of the track gave it as its best match, highest first, at
// most capacity of them.
#pragma once

#include "surveillance/YSurveillanceEventDetails.h"

// Merges one face's best match into list (count valid matches, room for capacity). A
// match without a template id changes nothing; a known id keeps the higher of its two
// scores.
void mergeBestMatch(YsedMatch* list, YInt32& count, YInt32 capacity, const YsedMatch& match);
