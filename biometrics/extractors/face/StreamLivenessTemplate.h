// The last step of a stream extraction with the liveness check. Internal to the face
// extractor.
#pragma once

#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/StreamLiveness.h"
#include "biometrics/extractors/face/YFaceExtractor.h"

// The liveness score of the stored frames of a stream (at least one), with the agreement
// matrix of their templates it was built from: -7 when a stored template is not one
// record of one block of the common length, -4 when the matrix does not fit. Throws
// std::bad_alloc.
YResult StoredFramesLiveness(const FaceStreamState& state, AgreementMatrix& matrix, YDouble* pScore);

// Scores the stored frames from how much their one-block templates agree and how still
// the picture around the face stays; below LivenessThreshold status 200 (a score equal to
// it passes). Otherwise re-extracts the BestRecordCount frames (at most all) that agree
// most with the rest at the full TemplateSize without the face-quality check, and
// generalises them into one record: status 1 with *pHTemplate the caller's and
// *pBaseFrameIndex the last frame's index, or status 300 when no frame gave a template.
// No stored frame: status 0. -7 when the liveness check is off, the stream has not
// reached its last frame, the three lists differ in length or a stored template is not
// one record of one block of the common length. CheckFaceQuality and
// MaxRecordsPerTemplate are as they were on every way out. Writes *pStatus 0,
// *pBaseFrameIndex -1 and *pHTemplate NULL first.
YResult StreamLivenessTemplate(HYFaceExtractor hExtractor, YInt32* pBaseFrameIndex, HYFaceTemplate* pHTemplate,
                               YInt32* pStatus);
