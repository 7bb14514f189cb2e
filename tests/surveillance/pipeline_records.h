// Frame and track records built by hand, with counted objects standing in for their
// images and templates.
#pragma once

#include "counted_object.h"
#include "surveillance/FrameRecord.h"
#include "surveillance/TrackRecord.h"

#include <gtest/gtest.h>

namespace ytest {

// A frame with two counted images, faceCount zeroed faces and the given references.
FrameRecord* makeFrame(YInt32 faceCount = 0, YInt32 references = 1);

// Appends an entry that holds one reference of frame (which may be shared by several
// entries), with the frame's images, extraction status 1 and the given template (NULL:
// a counted object in its place), which the track then owns.
void appendEntry(TrackRecord* track, FrameRecord* frame, YInt32 frameIndex, HYObject faceTemplate = nullptr);

} // namespace ytest
