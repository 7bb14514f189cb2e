// One enrolled subject of the watch list.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

#include <wx/string.h>

#include <memory>
#include <vector>

// Bytes that copies of a record share.
using SharedBuffer = std::vector<unsigned char>;

struct WatchListRecord {
    int Id = -1; // the row's id; -1 until the record is stored
    wxString SubjectId;
    std::shared_ptr<const SharedBuffer> Template; // the saved face template
    YFaceDetectionDetails DetectionDetails{};      // of the face the thumbnail shows; angles are not stored
};
