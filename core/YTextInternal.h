// Text helpers for the core's own use where no error may be recorded (the error
// record itself builds its texts with them). Blocks come from malloc, so a record
// frees them with free.
#pragma once

#include "core/YTypes.h"

#include <cstddef>

namespace y::text {

// Heap copy of a wide text; NULL for a NULL text or when memory runs out.
YWChar* wideDup(const YWChar* text);
// Heap wide copy of narrow text in the system code page; NULL on failure.
YWChar* ansiToWideDup(const char* text);

// Text-out rule for wide text that needs no conversion.
YResult copyOutW(const YWChar* text, YWChar* buffer);
// Text-out rule converting to the system code page; -1 when the conversion fails.
YResult copyOutAnsi(const YWChar* text, char* buffer);

// Unit-level codecs. Each returns the number of destination units the source needs;
// with a destination it writes at most capacity units and returns -1 when they do not fit.
// Code points that UTF-8 cannot carry become U+FFFD; ill-formed UTF-8 decodes to one
// U+FFFD per maximal ill-formed subsequence.
long long encodeUtf8(const YWChar* src, size_t count, char* dst, size_t capacity);
long long decodeUtf8(const char* src, size_t count, YWChar* dst, size_t capacity);
long long encodeAnsi(const YWChar* src, size_t count, char* dst, size_t capacity);
long long decodeAnsi(const char* src, size_t count, YWChar* dst, size_t capacity);

} // namespace y::text

namespace y::text {

// Heap copy of the run-time library's text for an errno value; NULL when the value
// names no error or memory runs out.
YWChar* sysMessageDup(int errnoValue);

} // namespace y::text
