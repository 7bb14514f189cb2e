// A run of the whole program for tests and the screenshot driver: a program folder whose
// Vidmod folder holds only the camera modules the run names (so the device list is the
// same on every machine), a data folder of its own, and stills of one fetched face for
// the scripted stills camera to serve.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace apprun {

// Makes folder the program folder: its Vidmod folder holds copies of the modules; the
// scripted module (when among them) offers the camera ids. The device manager looks there
// from now on.
void UseProgramFolder(const std::filesystem::path& folder, const std::vector<std::string>& modules,
                      const std::vector<std::wstring>& scriptedCameraIds);

// Writes count stills of one face (640 x 480, eyes 50 pixels apart, from the fetched
// still) into a new folder, the first a PNG, the others links to it; throws with the
// reason when the media are missing.
void WriteFaceStills(const std::filesystem::path& folder, const std::string& still, int count);

} // namespace apprun
