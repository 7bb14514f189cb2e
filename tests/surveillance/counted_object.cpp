/*
 * Defines a minimal library type whose free routine bumps an atomic counter before releasing the
 * instance, so a test can tell whether an object was really destroyed.
 */
#include "counted_object.h"

#include "core/YObjectInternal.h"

#include <atomic>
#include <stdexcept>

namespace {

struct CountedObject {
    YObject base;
};

// Shared by the whole process, so tests reset it between measurements.
std::atomic<int> frees{0};

void freeCounted(HYObject hObject)
{
    ++frees;
    YObjectFreeInstance(hObject);
}

} // namespace

Y_DEFINE_TYPE(CountedObject, YObjectTypeDescriptor, Y_FALSE, CountedObject, freeCounted, 0, nullptr, nullptr)

namespace ytest {

HYObject makeCountedObject()
{
    HYObject object = nullptr;
    if (YObjectCreateInstance(CountedObjectTypeDescriptor(), &object) < 0) throw std::runtime_error("no object");
    return object;
}

int countedObjectFrees() { return frees; }
void resetCountedObjectFrees() { frees = 0; }

} // namespace ytest
