/* Length-prefixed wide strings that cross between the program and scanner modules
 * (device ids, descriptions). Either side may free a string that the other made: the
 * block comes from the C heap, which every shared library of the process shares, and
 * its layout is fixed here, so a module's own copy of these functions and the program's
 * agree.
 *
 * Layout: a 32-bit count of wide units, then the units and a terminating 0; a string is
 * the address of its first unit. NULL stands for the empty string wherever a string is
 * read. Usable from C. */
#ifndef VIGILUX_PLATFORM_BSTR_H
#define VIGILUX_PLATFORM_BSTR_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef wchar_t* ScanBStr;

/* A copy of a terminated text; NULL for a NULL text or when memory runs out. */
ScanBStr ScanBStrAlloc(const wchar_t* text);
/* A string of length units copied from text, or zeroed when text is NULL; NULL when
 * memory runs out or the length cannot be held. */
ScanBStr ScanBStrAllocLen(const wchar_t* text, uint32_t length);
/* The number of units, without the terminator; 0 for NULL. */
uint32_t ScanBStrLen(const wchar_t* text);
/* Frees a string made by ScanBStrAlloc or ScanBStrAllocLen on either side; NULL does
 * nothing. */
void ScanBStrFree(ScanBStr text);

#ifdef __cplusplus
}
#endif

#endif
