// A camera module's list of cameras: a text file, one camera per line, fields separated
// by single blanks or tabs. The module looks for it in a few places and takes the first
// that opens.
#pragma once

#include "core/YTypes.h"

#include <cstddef>
#include <cstdio>
#include <functional>

// The longest line kept, in characters; a longer line is cut there.
constexpr size_t CameraListMaxLine = 1023;

// Takes one line (cut at its first CR or LF, NUL-terminated, writable); false stops
// the reading.
using CameraListLineProc = std::function<bool(char* line)>;

// Calls onLine for every line of the file until its end or until onLine declines. The
// rest of a line over CameraListMaxLine characters is skipped, not read as a line.
void CameraListReadLines(std::FILE* file, const CameraListLineProc& onLine);

// Opens the first of paths that opens for reading (each used as written); the caller
// closes *pFile. None opens: -1 "No camera list found".
YResult CameraListOpen(const char* const* paths, size_t pathCount, std::FILE** pFile);

// Splits line in place at single blanks or tabs into at most maxFields fields (two
// separators in a row make an empty field; the last field takes the rest of the line,
// separators included). Returns the number of fields found (at least 1).
int CameraListSplit(char* line, char** fields, int maxFields);
