// The face extractor's instance: its parameter blocks in the order the extraction steps
// receive them, the stream state and the steps that keep them consistent. Internal to
// the face extractor.
#pragma once

#include "biometrics/extractors/face/ExtractionBlock.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/extractors/face/detection/FaceBlock.h"
#include "biometrics/extractors/face/eyes/EyesBlock.h"
#include "core/YList.h"
#include "core/YObjectInternal.h"

struct FaceStreamParameters {
    YInt32 BestRecordCount;       // frames re-extracted after the liveness check
    YBool UseLivenessCheck;
    YDouble LivenessThreshold;    // 0 to 100
    YInt32 MaxRecordsPerTemplate; // records kept by the generalisation
};

// One extraction from a stream of frames. Frames and Templates own what they hold
// (grayscale image copies and face templates); Details holds YFaceDetectionDetails values.
struct FaceStreamState {
    YBool Active;
    YInt32 FrameCounter;
    YInt32 Duration; // frames of the running stream; -1 when none is started
    YList Frames;
    YList Details;
    YList Templates;
    YInt32 WorstStatus;
};

struct FaceGeneralizationParameters {
    YInt32 Unused;
};

struct FaceExtractor {
    YObject base;
    FaceBlock Face;
    EyesBlock Eyes;
    ExtractionBlock Extract;
    FaceStreamParameters Stream;
    FaceStreamState StreamState;
    FaceGeneralizationParameters Generalization;
};

inline FaceExtractor* faceExtractorOf(HYObject hExtractor) { return y::instanceOf<FaceExtractor>(hExtractor); }

// The parameter table with its reset, before-set and before-copy hooks.
extern const YParameterBlock faceExtractorParameterBlock;

// Writes every default (not UseFrontalFaceClassifier, not Unused), rebuilds the
// detector set for the default Face values and abandons the stream extraction. When the
// detector set cannot be built nothing changes and the code is returned.
YResult FaceExtractorSetDefaults(FaceExtractor* pExtractor);

// Sets TemplateSize and the translation types of its pose variants: Small 0/-1/-1,
// Medium 2/-1/-1, Large 2/-1/0, VeryLarge 2/2/-1 (centre, corner, side). Another size
// -12 "templateSize is out of range", the block unchanged.
YResult FaceExtractorSetTemplateSize(ExtractionBlock* pBlock, YInt32 templateSize);

// Frees the images and templates of the stream lists and empties the three lists; the
// stream becomes idle (not active, duration -1).
void FaceStreamStateReset(FaceStreamState* pState);
