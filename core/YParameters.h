/* The parameter engine: every object type that has settings describes them once, in a
 * constant tree of parameter descriptors hung on its type descriptor, and these
 * functions read and write any of them by a 32-bit parameter id.
 *
 * Values live in the object's instance (per-object parameters) or in static storage
 * shared by all objects of the type (static parameters). A NULL object addresses the
 * type's static values; the descriptive requests (value type, name, bounds, standard
 * values, group members) answer with or without an object.
 *
 * Passing values through pValue: numbers, booleans and characters are read and written
 * through a pointer to storage of the parameter's type (arrayLength elements for an
 * array). A string is got by the text-out rule (pValue is the text buffer, NULL asks
 * for the length) and set from the text itself (pValue is the text; NULL stores the
 * empty text). A string array passes an array of arrayLength text pointers: buffers in
 * a get (a NULL entry receives the text's length, as an integer in the pointer slot),
 * texts in a set. Narrow (A) forms take and give UTF-8; a character reads as its UTF-8
 * bytes without a terminator (up to 4 per character) and is set from one byte per
 * character.
 *
 * Declaring the parameters of a type: see core/YParametersInternal.h. */
#ifndef VIGILUX_CORE_YPARAMETERS_H
#define VIGILUX_CORE_YPARAMETERS_H

#include "core/YObject.h"

/* Bits 0-15 the parameter number (0 is the root group), bits 16-23 an index (request
 * codes 23, 24 and 91 only), bits 24-31 the request code. */
typedef YUInt32 YParameterId;

#define Y_PARAMETER_ID(number, index, code)                                                   \
    ((YParameterId)((((YUInt32)(code) & 0xFFu) << 24) | (((YUInt32)(index) & 0xFFu) << 16) | \
                    ((YUInt32)(number) & 0xFFFFu)))

/* What a get asks for; a set takes code 0 only. */
typedef enum YParameterCode_ {
    ypcValue = 0,              /* the value */
    ypcValueType = 1,          /* the YParameterValueType (int32) */
    ypcIsStatic = 2,           /* int32 boolean */
    ypcIsReadOnly = 3,         /* int32 boolean */
    ypcName = 4,               /* text-out rule */
    ypcArrayLength = 6,        /* int32, arrays only */
    ypcHasMinValue = 10,       /* int32 boolean */
    ypcMinValue = 11,          /* a value */
    ypcHasMaxValue = 12,       /* int32 boolean */
    ypcMaxValue = 13,          /* a value */
    ypcHasStdValues = 20,      /* int32 boolean */
    ypcStdValueCount = 22,     /* int32 */
    ypcStdValue = 23,          /* the standard value at the index, a value */
    ypcStdValueName = 24,      /* its name, text-out rule */
    ypcSubParameterCount = 90, /* a group's member count (int32) */
    ypcSubParameterId = 91     /* the number of the group's member at the index (uint16) */
} YParameterCode;

/* The value type of a parameter (int32): the element type, plus ypvtArray for arrays. */
typedef enum YParameterValueType_ {
    ypvtStruct = 0, /* a group of member parameters; no value */
    ypvtByte = 1,
    ypvtSByte = 2,
    ypvtUInt16 = 3,
    ypvtInt16 = 4,
    ypvtUInt32 = 5,
    ypvtInt32 = 6,
    ypvtUInt64 = 7,
    ypvtInt64 = 8,
    ypvtBoolean = 10, /* YBool */
    ypvtChar = 20,    /* one YWChar */
    ypvtSingle = 30,
    ypvtDouble = 31,
    ypvtString = 100, /* YWChar* owned by the object (an allocated copy) */
    ypvtArray = 0x400 /* flag: arrayLength consecutive elements */
} YParameterValueType;

/* Reads or writes a value in place of the engine. pData is the data of the enclosing
 * group (the object's data for a member of the root; NULL for a static parameter read
 * without an object). */
typedef YResult (*YParameterGetProc)(void* pData, void* pValue);
typedef YResult (*YParameterSetProc)(void* pData, const void* pValue);

/* Standard values: index -1 returns their count; otherwise writes the value at pValue
 * when it is not NULL and copies its name into szName by the text-out rule, returning
 * the name's length. */
typedef YResult (*YParameterGetStdValueProc)(YInt32 index, void* pValue, YWChar* szName);

typedef struct YParameterDescriptor_ YParameterDescriptor;

/* One constant record per parameter or group. */
struct YParameterDescriptor_ {
    YUInt16 id;
    YInt32 valueType;
    YBool isStatic;       /* the value lives at staticValue, shared by all objects */
    YBool isReadOnly;     /* sets are refused with -101 */
    const YWChar* name;   /* NULL for the root */
    YInt32 offset;        /* of the value (or a group's data) from the enclosing group's data */
    void* staticValue;    /* static parameters only */
    YInt32 arrayLength;   /* elements of an array parameter */
    const void* minValue; /* a value of the parameter's type, or NULL */
    const void* maxValue;
    YParameterGetProc getProc;
    YParameterSetProc setProc;
    YParameterGetStdValueProc getStdValueProc;
    YBool stdValuesSuggestedOnly; /* the standard values are offered, a set does not check them */
    YInt32 childCount; /* members of a group */
    const YParameterDescriptor* children;
};

/* Hooks of a type. Type-level calls pass a NULL object: every hook accepts NULL. */
typedef YResult (*YParametersResetProc)(HYObject hObject);
typedef YResult (*YParameterBeforeSetProc)(HYObject hObject, YInt32 part, YParameterId parameterId);
typedef YResult (*YParameterGetPartProc)(HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue);
typedef YResult (*YParameterSetPartProc)(HYObject hObject, YInt32 part, YParameterId parameterId,
                                         const void* pValue);
typedef YResult (*YParametersBeforeCopyProc)(HYObject hDstObject, HYObject hSrcObject);

/* One constant record per type with parameters, pointed to by YType.parameterBlock. */
struct YParameterBlock_ {
    const YParameterDescriptor* root;
    YParametersResetProc reset;       /* restores the defaults (the static ones for NULL) */
    YParameterBeforeSetProc beforeSet; /* a negative result refuses the set */
    YParameterGetPartProc getPartA;    /* NULL when the type has no parts */
    YParameterGetPartProc getPartW;
    YParameterSetPartProc setPartA;
    YParameterSetPartProc setPartW;
    YParametersBeforeCopyProc beforeCopy; /* copies what the engine does not, or refuses */
};

Y_BEGIN_C_DECLS

/* Object functions: the type functions below with the object's own type. */
YResult YObjectResetParameters(HYObject hObject);
YResult YObjectGetParameterA(HYObject hObject, YParameterId parameterId, void* pValue);
YResult YObjectGetParameterW(HYObject hObject, YParameterId parameterId, void* pValue);
YResult YObjectSetParameterA(HYObject hObject, YParameterId parameterId, const void* pValue);
YResult YObjectSetParameterW(HYObject hObject, YParameterId parameterId, const void* pValue);
YResult YObjectGetParameterWithPartA(HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue);
YResult YObjectGetParameterWithPartW(HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue);
YResult YObjectSetParameterWithPartA(HYObject hObject, YInt32 part, YParameterId parameterId, const void* pValue);
YResult YObjectSetParameterWithPartW(HYObject hObject, YInt32 part, YParameterId parameterId, const void* pValue);

/* Type functions. hObject may be NULL (the type's static values); otherwise its type
 * must be exactly hType. A part whose low 16 bits are not 0 routes to the part hooks. */
YResult YTypeResetParameters(HYType hType, HYObject hObject);
YResult YTypeGetParameterA(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue);
YResult YTypeGetParameterW(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue);
YResult YTypeSetParameterA(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                           const void* pValue);
YResult YTypeSetParameterW(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                           const void* pValue);
YResult YTypeCopyParameters(HYObject hDstObject, HYObject hSrcObject);

/* Engine entries over a descriptor tree and the data of its root group (NULL: no
 * object). Bounds and standard values are compared in storage form: a string element
 * is a pointer to its text. */
YBool YParameterFind(const YParameterDescriptor* pParameter, void* pData, YUInt16 number,
                     const YParameterDescriptor** ppFound, void** ppEnclosingData);
YResult YParameterGetW(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, void* pValue);
YResult YParameterGetA(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, void* pValue);
YResult YParameterSetW(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, const void* pValue);
YResult YParameterSetA(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, const void* pValue);
YResult YParameterCompare(const void* pValue1, const void* pValue2, YInt32 valueType, YInt32 arrayLength,
                          YInt32* pResult);
YResult YParameterIsStdValue(const void* pValue, YInt32 valueType, YInt32 arrayLength,
                             YParameterGetStdValueProc getStdValueProc, YBool* pResult);
YResult YParametersCopy(const YParameterDescriptor* pParameter, void* pDstData, const void* pSrcData);
YResult YParametersFreeStrings(const YParameterDescriptor* pParameter, void* pData);

Y_END_C_DECLS

#endif
