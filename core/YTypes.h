/* Basic types of the C interface shared by every library: results, booleans,
 * handles and the limits that argument checks name in their messages. */
#ifndef VIGILUX_CORE_YTYPES_H
#define VIGILUX_CORE_YTYPES_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
#define Y_BEGIN_C_DECLS extern "C" {
#define Y_END_C_DECLS }
#else
#define Y_BEGIN_C_DECLS
#define Y_END_C_DECLS
#endif

/* Signed 32-bit result of every library function: zero or positive is success
 * (a count or a length where the function says so), negative is an error code. */
typedef int32_t YResult;

/* 32-bit boolean of the C interface: zero is false, anything else true. */
typedef int32_t YBool;
#define Y_TRUE 1
#define Y_FALSE 0

#define Y_SUCCEEDED(result) ((result) >= 0)
#define Y_FAILED(result) ((result) < 0)

typedef uint8_t YByte;
typedef int8_t YSByte;
typedef uint16_t YUInt16;
typedef int16_t YInt16;
typedef uint32_t YUInt32;
typedef int32_t YInt32;
typedef uint64_t YUInt64;
typedef int64_t YInt64;
typedef float YSingle;
typedef double YDouble;

/* Sizes of memory blocks and counts of elements are 32-bit quantities. */
typedef uint32_t YSizeType;

#define Y_INT_MAX INT32_MAX
#define Y_UINT_MAX UINT32_MAX
#define Y_SIZE_TYPE_MAX UINT32_MAX

/* Wide text is wchar_t: UTF-32 code units on Linux. */
typedef wchar_t YWChar;
typedef char YAChar;

/* Every object is reached through a handle: the address of its instance. */
typedef struct YObject_ YObject;
typedef YObject* HYObject;

#endif
