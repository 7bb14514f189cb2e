// A test fixture over one matcher object, with typed access to its parameters.
#pragma once

#include "support/object_parameters.h"

namespace ytest {

template <YResult (*Create)(HYObject*)>
class MatcherParametersTest : public ObjectParametersTest<Create> {
protected:
    HYObject& matcher = this->object;
};

} // namespace ytest
