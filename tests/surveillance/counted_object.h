// Library objects that count how often they are freed: they stand in for the images
// and face templates that the pipeline records hold or own.
#pragma once

#include "core/YTypes.h"

namespace ytest {

HYObject makeCountedObject();
int countedObjectFrees();
void resetCountedObjectFrees();

} // namespace ytest
