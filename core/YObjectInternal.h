// Helpers for library code that defines object types and owns objects.
#pragma once

#include "core/YObject.h"

// Defines the constant descriptor of a type and its getter TypeName##TypeDescriptor.
// InstanceType is the instance structure (header first); freeProc may be NULL.
#define Y_DEFINE_TYPE(TypeName, baseTypeGetter, abstract, InstanceType, freeProc, partCount, partTable,       \
                      parameterBlock)                                                                      \
    static constinit const YType TypeName##Descriptor_ = {L"" #TypeName, (baseTypeGetter), (abstract),        \
                                                          sizeof(InstanceType), 0, (freeProc), (partCount), \
                                                          (partTable), (parameterBlock)};                   \
    extern "C" HYType TypeName##TypeDescriptor(void) { return &TypeName##Descriptor_; }

namespace y {

// Makes owner the owner of object: -10 "The specified other object already has an
// owner" when it has one.
YResult takeOwnership(HYObject owner, HYObject object);

// Releases an owned object: frees it when owner still owns it, leaves it alone otherwise.
void releaseOwned(HYObject owner, HYObject object);

// The instance behind a handle, as the structure of its type.
template <typename Instance>
Instance* instanceOf(HYObject handle)
{
    return reinterpret_cast<Instance*>(handle);
}

} // namespace y
