// How the parameter engine lays values out in storage: element types and sizes, the
// address of a value, and the owned copies behind string parameters. Internal to the
// engine's sources.
#pragma once

#include "core/YParameters.h"

#include <cstddef>

namespace y::parameters {

// The three fields of a parameter id.
inline YUInt16 numberOf(YParameterId id) { return static_cast<YUInt16>(id & 0xFFFFu); }
inline YInt32 indexOf(YParameterId id) { return static_cast<YInt32>((id >> 16) & 0xFFu); }
inline YInt32 codeOf(YParameterId id) { return static_cast<YInt32>(id >> 24); }

inline YInt32 elementTypeOf(YInt32 valueType) { return valueType & ~static_cast<YInt32>(ypvtArray); }
inline bool isArray(YInt32 valueType) { return (valueType & ypvtArray) != 0; }
inline bool isGroup(const YParameterDescriptor& parameter) { return parameter.valueType == ypvtStruct; }
inline bool isSingleString(YInt32 valueType) { return valueType == ypvtString; }

// Elements a value of this type holds: arrayLength for arrays, else 1.
inline YInt32 elementCount(YInt32 valueType, YInt32 arrayLength)
{
    if (!isArray(valueType)) return 1;
    return arrayLength > 0 ? arrayLength : 0;
}

// Bytes of one element of a number, boolean or character type; 0 for strings, groups
// and unknown types.
size_t plainElementSize(YInt32 elementType);

// Where the value of a found parameter lives: its static storage, or the enclosing
// data plus its offset (NULL when there is no enclosing data).
inline void* valueAddress(const YParameterDescriptor& parameter, void* enclosingData)
{
    if (parameter.isStatic) return parameter.staticValue;
    if (enclosingData == nullptr) return nullptr;
    return static_cast<YByte*>(enclosingData) + parameter.offset;
}

// Overwrites a block so that a released value (a password, say) does not linger in
// freed memory.
void wipe(void* block, size_t size);

// Replaces the owned text in *slot by a copy of text (NULL: the empty text). The new
// copy is made before the old one is wiped and freed, so text may point into the old
// value. On failure *slot is unchanged.
YResult storeString(YWChar** slot, const YWChar* text);

// Wipes and frees the owned text in *slot, leaving NULL.
void freeString(YWChar** slot);

} // namespace y::parameters
