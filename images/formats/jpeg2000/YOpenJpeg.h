// The codestream coding through OpenJPEG's J2K codec, over bytes in memory. The JP2
// boxes around the codestream are not OpenJPEG's business here (YJp2Boxes.h).
//
// Codecs are made without message handlers, so OpenJPEG says nothing, and with no
// worker threads: the image library starts none, whatever OPJ_NUM_THREADS says.
#pragma once

#include "core/YTypes.h"

#include <openjpeg.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace y::images::openjpeg {

struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Image = std::unique_ptr<opj_image_t, ImageFree>;

// Decodes a whole codestream; NULL when OpenJPEG does not accept it.
Image decode(const YByte* codestream, size_t size);

// Encodes the image with the parameters into a codestream; false when OpenJPEG fails.
bool encode(opj_image_t* image, opj_cparameters_t* parameters, std::vector<YByte>* codestream);

} // namespace y::images::openjpeg
