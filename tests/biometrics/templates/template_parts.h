// Saved parts of every kind for the container tests: a finger template of two records,
// a face template of one, an iris template of one and a palm template of one, all made
// by code, and saved containers of them built byte by byte.
#pragma once

#include "finger_templates.h"
#include "iris_records.h"

#include <vector>

namespace ytest {

struct SavedParts {
    Bytes fingers;
    Bytes faces;
    Bytes irises;
    Bytes palms;
};

inline Bytes faceRecordOfBlocks(YByte blockCount)
{
    FaceRecordLayout layout;
    layout.blockCount = blockCount;
    layout.blockSize = 32;
    return faceRecord(layout);
}

inline Bytes irisRecordOfCodes()
{
    IrisRecordLayout layout;
    layout.images = twoCodeImages();
    return irisRecord(layout);
}

inline SavedParts savedParts()
{
    return {fingerTemplate({syntheticFingerRecord(false, 31), syntheticFingerRecord(false, 32)}),
            faceTemplate({faceRecordOfBlocks(2)}), irisTemplate({irisRecordOfCodes()}),
            palmTemplate({syntheticFingerRecord(true, 33)})};
}

// A saved container of these items, in this order.
inline Bytes container(const std::vector<Bytes>& items, YByte headerSize = 10)
{
    return savedTemplate("YT", items, headerSize);
}

} // namespace ytest
