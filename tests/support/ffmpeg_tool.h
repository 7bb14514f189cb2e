// Media fixtures made by the ffmpeg tool (scripts/install-deps.sh installs it) at test
// time: a fixture is made once into the given folder and reused by later runs; tests
// that run side by side make it under a name of their own and move it into place whole.
#pragma once

#include <string>

namespace ytest {

// Runs "ffmpeg <arguments> <output>" unless output exists already; false when the
// tool failed. The arguments are the tool's (inputs, codecs, formats), written as for a
// shell.
bool makeWithFfmpeg(const std::string& output, const std::string& arguments);

} // namespace ytest
