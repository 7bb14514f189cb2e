// A test fixture over one face extractor, with typed access to its parameters and its
// instance.
#pragma once

#include "biometrics/extractors/face/FaceExtractorInternal.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "support/object_parameters.h"

namespace ytest {

class FaceExtractorTest : public ObjectParametersTest<YFaceExtractorCreate> {
protected:
    FaceExtractor& instance() const { return *faceExtractorOf(object); }

    HYFaceExtractor& extractor = object;
};

} // namespace ytest
