// What the main window's subject tree keeps on a subject node: the subject's number, the
// frame with its best face, the template built from its track and that face's details.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "gui/wxYFaceTemplate.h"
#include "gui/wxYImage.h"

#include <wx/treebase.h>

#include <memory>

class SubjectInfo : public wxTreeItemData {
public:
    int SubjectNumber = 0;
    std::unique_ptr<Yarvelle::Images::wxYImage> BestFrame;          // null until a face is seen
    std::unique_ptr<Yarvelle::Biometrics::wxYFaceTemplate> Template; // null until the track ends
    YFaceDetectionDetails DetectionDetails{};                        // of the best face
};
