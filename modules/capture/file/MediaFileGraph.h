// Building the filter graph of one media file for a file grabber: the media detector
// finds the first video stream and its size, length and rate; the graph reads the file
// through its source filter, connects the first source pin that leads to the
// sample-tapping filter (inserting decoder and converter) and renders the tap into a
// null renderer; seeking is that of the first splitter, decoder or decompressor.
#pragma once

#include "modules/capture/file/FileGrabber2.h"

namespace capture {

// Fills record from the file; raises MediaFileError codes (the record is then left to
// be discarded).
void buildMediaFileGraph(const wchar_t* fileName, MediaFileRecord* record);

} // namespace capture
