/* The processor found at start-up: vendor, family, model, stepping, name and the
 * instruction-set extensions that the libraries choose their code paths by. */
#ifndef VIGILUX_CORE_YCPUINFO_H
#define VIGILUX_CORE_YCPUINFO_H

#include "core/YTypes.h"

typedef enum YCpuVendor_ {
    ycvUnknown = 0,
    ycvAmd = 1,
    ycvCentaur = 2,
    ycvCyrix = 3,
    ycvIntel = 4,
    ycvNsc = 5,
    ycvNexGen = 6,
    ycvRise = 7,
    ycvSis = 8,
    ycvTransmeta = 9,
    ycvUmc = 10,
    ycvVia = 11
} YCpuVendor;

Y_BEGIN_C_DECLS

/* Run by the core's start-up. Before it every value is 0 and both names are empty. */
void YCpuInfoDetect(void);

YResult YCpuInfoGetVendor(YCpuVendor* pValue);
/* The 12-character vendor string and the processor's name string, by the text-out
 * rule: the length is returned, and the text copied when the buffer is not NULL. */
YResult YCpuInfoGetVendorNameA(char* szValue);
YResult YCpuInfoGetVendorNameW(YWChar* szValue);
YResult YCpuInfoGetModelInfo(YInt32* pFamily, YInt32* pModel, YInt32* pStepping);
YResult YCpuInfoGetModelNameA(char* szValue);
YResult YCpuInfoGetModelNameW(YWChar* szValue);

YBool YCpuInfoIsMmxSupported(void);
YBool YCpuInfoIs3DNowSupported(void);
YBool YCpuInfoIsSseSupported(void);
YBool YCpuInfoIsSse2Supported(void);
YBool YCpuInfoIsSse3Supported(void);
YBool YCpuInfoIsSsse3Supported(void);
YBool YCpuInfoIsAbmSupported(void);
YBool YCpuInfoIsPopcntSupported(void);
YBool YCpuInfoIsSse41Supported(void);
YBool YCpuInfoIsSse42Supported(void);
YBool YCpuInfoIsSse4aSupported(void);
YBool YCpuInfoIsSse5Supported(void);

Y_END_C_DECLS

#endif
