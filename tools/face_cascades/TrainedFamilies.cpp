/*
 * Maps a family's name to its roll and table writer, so that a caller can train and write either
 * family without telling them apart.
 */
#include "TrainedFamilies.h"

#include "FamilyTables.h"
#include "TiltedFamily.h"

#include <stdexcept>

namespace facecascades {

CascadeFamily cascadeFamilyNamed(const std::string& name)
{
    if (name == "upright") {
        // Wraps the writer because it takes a description besides the two arguments that write
        // passes on; the tilted writer fits directly.
        return {name, 0, [](const std::string& outDir, const IntegerCascade& tables) {
                    writeUprightFamily(outDir, tables,
                                       "The upright frontal-face cascade (row 0), trained by face_cascades_train from "
                                       "OpenCV's sample faces.");
                }};
    }
    if (name == "tilted") return {name, tiltedRoll, writeTiltedFamily};
    throw std::runtime_error("--family takes upright or tilted, not " + name);
}

} // namespace facecascades
