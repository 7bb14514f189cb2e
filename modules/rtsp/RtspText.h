// Text helpers of the RTSP client: SDP line splitting, case-insensitive search and
// header values.
#pragma once

#include <cstddef>
#include <string>

// Cuts the line at text (ending in CR LF) into its type letter and its value (from the
// third character up to the CR, NUL-terminated in place); returns the start of the next
// line, or NULL when no CR LF follows. With NULL out-arguments it only finds the next line.
char* SplitLines(char* text, char* type, char** value);

// The first case-insensitive occurrence of pattern in text, or NULL.
const char* StrStrNoCase(const char* text, const char* pattern);

// Finds name case-insensitively; copies the text after the first blank at or after it,
// up to the next CR or NUL, at most capacity - 1 characters. Returns the number of
// characters copied, -1 when name is absent, -100 when an argument is NULL.
int HeaderGetValue(const char* text, const char* name, size_t capacity, char* value);

// Copies at most capacity - 1 characters of source into target, NUL-terminated.
void CopyText(char* target, size_t capacity, const char* source, size_t count = static_cast<size_t>(-1));

// The URL's authority: the text after "://" (from the start without one) up to the next
// "/"; a port written in the URL stays part of it.
std::string UrlAuthority(const char* url);
