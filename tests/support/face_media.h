// The fetched test media (scripts/fetch-media.sh) for tests and benchmarks: where the
// cache folder is, the marked faces of tests/media/face_truth.tsv, and stills loaded as
// 8-bit grayscale images. Free of GoogleTest, so that benchmarks can use it too.
#pragma once

#include "images/YImage.h"

#include <string>
#include <vector>

namespace ytest {

// The centres of a face's two eyes in image pixels; the first is the one further left.
struct MarkedEyes {
    double firstX, firstY;
    double secondX, secondY;
};

// The roll of marked eyes, degrees clockwise as seen on screen: 0 with the second eye
// level right of the first, 180 with it level left.
double rollOf(const MarkedEyes& eyes);

// The difference a - b of two angles in degrees, within -180 to 180.
double angleDifference(double a, double b);

enum class StillKind {
    faces,  // the marked faces are all the faces that count
    none,   // no face at all: every detection is false
    ignore, // drawings, paintings, masks, turned-away faces: counts for nothing
};

struct MarkedStill {
    std::string image; // relative to the media folder
    StillKind kind;
    std::vector<MarkedEyes> faces;
};

// VIGILUX_MEDIA_DIR when set, otherwise build-media/ of the source tree.
std::string mediaDirectory();

// Whether the media folder exists (scripts/fetch-media.sh has run).
bool mediaFetched();

// The stills of tests/media/face_truth.tsv in its order, one entry per image. Throws
// std::runtime_error on a line it cannot read.
std::vector<MarkedStill> markedStills();

// The same from a truth table elsewhere.
std::vector<MarkedStill> markedStillsFrom(const std::string& truthPath);

// The still of the truth table with this image name; throws when there is none.
MarkedStill markedStill(const std::string& image);

// The still (relative to the media folder) as a new 8-bit grayscale image, whatever
// its format and colours; the caller frees it with YObjectFree. A failure returns the
// YResult of the load or the conversion.
YResult loadGrayscaleStill(const std::string& image, HYImage* pImage);

} // namespace ytest
