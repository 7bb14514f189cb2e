/* The object model: every library object is an instance that starts with the YObject
 * header and is described by one static, immutable YType descriptor whose address is
 * the type's identity. There is no reference counting: an object is freed once, by its
 * creator through YObjectFree or by its owner. */
#ifndef VIGILUX_CORE_YOBJECT_H
#define VIGILUX_CORE_YOBJECT_H

#include "core/YTypes.h"

typedef struct YType_ YType;
typedef const YType* HYType;

/* Parameter block of a type (the parameter engine defines it). */
typedef struct YParameterBlock_ YParameterBlock;

typedef HYType (*YGetBaseTypeProc)(void);
typedef void (*YFreeProc)(HYObject hObject);

/* One entry of a type's part table: the parts that its part getters and setters accept. */
typedef struct YPartInfo_ {
    YInt32 id;
    const YWChar* name;
} YPartInfo;

struct YType_ {
    const YWChar* name;
    YGetBaseTypeProc getBaseType; /* NULL only in YObject's descriptor */
    YBool isAbstract;
    YUInt32 instanceSize;          /* bytes of one instance, header included */
    YInt32 headerOffset;           /* 0 in every descriptor of the system */
    YFreeProc free;                /* NULL for abstract types and never-freed objects */
    YInt32 partCount;
    const YPartInfo* partTable;
    const YParameterBlock* parameterBlock;
};

/* The header at the start of every instance. A derived type places its own fields
 * directly after it (as a first member of this type), so a handle of a derived type is
 * a valid handle of each of its bases. */
struct YObject_ {
    HYType type;
    HYObject owner; /* NULL while standing alone; a static singleton holds its own handle */
};

Y_BEGIN_C_DECLS

HYType YObjectTypeDescriptor(void);

YResult YObjectCreateInstance(HYType pType, HYObject* ppObject);
void YObjectFree(HYObject hObject);
void YObjectFreeInstance(HYObject hObject);
YResult YObjectGetType(HYObject hObject, HYType* pValue);
YResult YObjectGetOwner(HYObject hObject, HYObject* pValue);

YBool YTypeIsInstance(HYType hType, HYObject hObject);
YResult YTypeIsInstanceChecked(HYType hType, HYObject hObject, YBool* pValue);
YResult YTypeIsAssignableFrom(HYType hType, HYType hOtherType, YBool* pValue);
YResult YTypeIsSubclassOf(HYType hType, HYType hOtherType, YBool* pValue);
YResult YTypeGetNameA(HYType hType, char* szValue);
YResult YTypeGetNameW(HYType hType, YWChar* szValue);
YResult YTypeGetBaseType(HYType hType, HYType* pValue);
YResult YTypeIsAbstract(HYType hType, YBool* pValue);
YResult YTypeHasParameters(HYType hType, YBool* pValue);

Y_END_C_DECLS

#endif
