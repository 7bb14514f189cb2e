// What the device dialog shows of a camera: its id with any password of its address hidden,
// the text of a video format, and which format of a list is the current one.
#pragma once

#include "devices/CameraModule.h"

#include <wx/string.h>

#include <vector>

// The id with the password of every "scheme://user:password@" address in it replaced by
// "***"; an id without one comes back unchanged.
wxString CameraIdForDisplay(const wxString& id);

// "<width>x<height> @ <rate> fps", the rate with two decimals.
wxString VideoFormatText(const VideoFormat& format);

// The index of the last format equal to the current one in width, height and frame rate;
// else 0; -1 for an empty list.
int CurrentFormatIndex(const std::vector<VideoFormat>& formats, const VideoFormat& current);
