// Processor detection: the vendor from CPUID leaf 0, then for Intel and AMD the
// family, model, stepping, feature flags and name string, decoded each vendor's way,
// and the wide-register extensions that the operating system lets programs use.
#include "core/YCpuInfo.h"

#include "core/YCheck.h"
#include "core/YCpuInfoInternal.h"
#include "core/YStrings.h"

#include <cstring>
#include <initializer_list>

namespace {

struct Features {
    YBool mmx, amd3DNow, sse, sse2, sse3, ssse3, abm, popcnt, sse41, sse42, sse4a, sse5;
};

// Usable only where both the processor reports the instructions and the operating
// system saves the registers they use.
struct WideRegisterFeatures {
    bool avx2, avx512Popcnt;
};

struct CpuRecord {
    char vendorName[13];
    YCpuVendor vendor;
    YInt32 family, model, stepping;
    char modelName[49]; // 48 from the processor, and a terminator of our own
    Features features;
    WideRegisterFeatures wideRegisters;
};

// Written once by the start-up, read-only afterwards; zero until then.
constinit CpuRecord processor{};

struct VendorEntry {
    const char* name;
    YCpuVendor vendor;
};

// Looked up in this order; the first match wins.
constexpr VendorEntry vendorTable[] = {
    {"GenuineIntel", ycvIntel}, {"AuthenticAMD", ycvAmd},       {"VIA VIA VIA ", ycvVia},
    {"SiS SiS SiS ", ycvSis},   {"GenuineTMx86", ycvTransmeta}, {"TransmetaCPU", ycvTransmeta},
    {"CyrixInstead", ycvCyrix}, {"UMC UMC UMC ", ycvUmc},       {"NexGenDriven", ycvNexGen},
    {"CentaurHauls", ycvCentaur}, {"RiseRiseRise", ycvRise},    {"Geode by NSC", ycvNsc},
};

constexpr uint32_t structuredExtendedFeatures = 7;
constexpr uint32_t extendedBase = 0x80000000u;
constexpr uint32_t extendedFeatures = 0x80000001u;
constexpr uint32_t firstNameLeaf = 0x80000002u;
constexpr uint32_t lastNameLeaf = 0x80000004u;

YBool bit(uint32_t value, unsigned index) { return (value >> index) & 1u ? Y_TRUE : Y_FALSE; }
YInt32 field(uint32_t value, unsigned low, unsigned width)
{
    return static_cast<YInt32>((value >> low) & ((1u << width) - 1u));
}

void appendRegister(char* out, uint32_t value) { std::memcpy(out, &value, sizeof value); }

YCpuVendor vendorOf(const char* name)
{
    for (const VendorEntry& entry : vendorTable)
        if (std::memcmp(name, entry.name, 12) == 0) return entry.vendor;
    return ycvUnknown;
}

// The leaf-1 flags shared by Intel and AMD; SSE4.2 only where the vendor is Intel.
void readLeaf1Features(const platform::CpuidRegisters& leaf1, bool intel, Features& features)
{
    features.mmx = bit(leaf1.edx, 23);
    features.sse = bit(leaf1.edx, 25);
    features.sse2 = bit(leaf1.edx, 26);
    features.sse3 = bit(leaf1.ecx, 0);
    features.ssse3 = bit(leaf1.ecx, 9);
    features.popcnt = bit(leaf1.ecx, 23);
    features.sse41 = bit(leaf1.ecx, 19);
    if (intel) features.sse42 = bit(leaf1.ecx, 20);
}

// The register states (XCR0 bits) that each width needs saved: SSE and AVX state for
// 256-bit registers; with them the mask registers and both halves of the 512-bit
// register file for AVX-512.
constexpr uint64_t avxStates = 0x6;
constexpr uint64_t avx512States = avxStates | 0xE0;

bool statesSaved(uint64_t xcr0, uint64_t states) { return (xcr0 & states) == states; }

// Leaf 7 for AVX2 (EBX bit 5), AVX-512 Foundation (EBX bit 16) and VPOPCNTDQ (ECX bit
// 14); XCR0 only where leaf 1 reports OSXSAVE (ECX bit 27), the instruction faulting
// elsewhere.
WideRegisterFeatures readWideRegisterFeatures(const y::cpu::CpuidQuery& query, const y::cpu::Xcr0Query& readXcr0,
                                              uint32_t highestStandard, const platform::CpuidRegisters& leaf1)
{
    if (highestStandard < structuredExtendedFeatures || !bit(leaf1.ecx, 27)) return {};
    const uint64_t xcr0 = readXcr0();
    const platform::CpuidRegisters leaf7 = query(structuredExtendedFeatures);
    WideRegisterFeatures wide{};
    wide.avx2 = bit(leaf7.ebx, 5) && statesSaved(xcr0, avxStates);
    wide.avx512Popcnt = bit(leaf7.ebx, 16) && bit(leaf7.ecx, 14) && statesSaved(xcr0, avx512States);
    return wide;
}

void decodeIntelSignature(uint32_t eax, CpuRecord& record)
{
    record.family = field(eax, 8, 4) + field(eax, 20, 8);
    record.model = field(eax, 4, 4) + 16 * field(eax, 16, 4);
    record.stepping = field(eax, 0, 4);
}

// AMD adds the extended family and model only to base family 15.
void decodeAmdSignature(uint32_t eax, CpuRecord& record)
{
    YInt32 baseFamily = field(eax, 8, 4), baseModel = field(eax, 4, 4);
    bool extended = baseFamily == 15;
    record.family = extended ? 15 + field(eax, 20, 8) : baseFamily;
    record.model = extended ? 16 * field(eax, 16, 4) + baseModel : baseModel;
    record.stepping = field(eax, 0, 4);
}

void readAmdExtendedFeatures(const platform::CpuidRegisters& leaf, Features& features)
{
    features.amd3DNow = bit(leaf.edx, 31);
    features.abm = bit(leaf.ecx, 5);
    features.sse4a = bit(leaf.ecx, 6);
    features.sse5 = bit(leaf.ecx, 11);
}

void readModelName(const y::cpu::CpuidQuery& query, CpuRecord& record)
{
    char* out = record.modelName;
    for (uint32_t leaf = firstNameLeaf; leaf <= lastNameLeaf; ++leaf) {
        platform::CpuidRegisters registers = query(leaf);
        for (uint32_t value : {registers.eax, registers.ebx, registers.ecx, registers.edx}) {
            appendRegister(out, value);
            out += 4;
        }
    }
}

CpuRecord decode(const y::cpu::CpuidQuery& query, const y::cpu::Xcr0Query& readXcr0)
{
    CpuRecord record{};
    platform::CpuidRegisters leaf0 = query(0);
    uint32_t highestStandard = leaf0.eax;
    uint32_t highestExtended = query(extendedBase).eax;
    appendRegister(record.vendorName, leaf0.ebx);
    appendRegister(record.vendorName + 4, leaf0.edx);
    appendRegister(record.vendorName + 8, leaf0.ecx);
    record.vendor = vendorOf(record.vendorName);

    if (record.vendor == ycvIntel) {
        if (highestStandard >= 1) {
            platform::CpuidRegisters leaf1 = query(1);
            decodeIntelSignature(leaf1.eax, record);
            readLeaf1Features(leaf1, true, record.features);
            record.wideRegisters = readWideRegisterFeatures(query, readXcr0, highestStandard, leaf1);
        }
    } else if (record.vendor == ycvAmd) {
        if (highestStandard >= 1) {
            platform::CpuidRegisters leaf1 = query(1);
            decodeAmdSignature(leaf1.eax, record);
            readLeaf1Features(leaf1, false, record.features);
            record.wideRegisters = readWideRegisterFeatures(query, readXcr0, highestStandard, leaf1);
        }
        if (highestExtended < extendedFeatures) return record;
        readAmdExtendedFeatures(query(extendedFeatures), record.features);
    } else {
        return record;
    }
    if (highestExtended >= lastNameLeaf) readModelName(query, record);
    return record;
}

} // namespace

namespace y::cpu {

void detect(const CpuidQuery& query, const Xcr0Query& readXcr0) { processor = decode(query, readXcr0); }

bool isAvx2Usable() { return processor.wideRegisters.avx2; }

bool isAvx512PopcntUsable() { return processor.wideRegisters.avx512Popcnt; }

} // namespace y::cpu

extern "C" {

void YCpuInfoDetect(void) { y::cpu::detect(platform::cpuid, platform::extendedControlRegister0); }

YResult YCpuInfoGetVendor(YCpuVendor* pValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    *pValue = processor.vendor;
    return Y_OK;
}

YResult YCpuInfoGetVendorNameA(char* szValue)
{
    YErrorClear();
    return YStringCopyA(processor.vendorName, szValue);
}

YResult YCpuInfoGetVendorNameW(YWChar* szValue)
{
    YErrorClear();
    return YStringAnsiToW(processor.vendorName, szValue);
}

YResult YCpuInfoGetModelInfo(YInt32* pFamily, YInt32* pModel, YInt32* pStepping)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pFamily);
    Y_CHECK_NOT_NULL(pModel);
    Y_CHECK_NOT_NULL(pStepping);
    *pFamily = processor.family;
    *pModel = processor.model;
    *pStepping = processor.stepping;
    return Y_OK;
}

YResult YCpuInfoGetModelNameA(char* szValue)
{
    YErrorClear();
    return YStringCopyA(processor.modelName, szValue);
}

YResult YCpuInfoGetModelNameW(YWChar* szValue)
{
    YErrorClear();
    return YStringAnsiToW(processor.modelName, szValue);
}

YBool YCpuInfoIsMmxSupported(void) { return processor.features.mmx; }
YBool YCpuInfoIs3DNowSupported(void) { return processor.features.amd3DNow; }
YBool YCpuInfoIsSseSupported(void) { return processor.features.sse; }
YBool YCpuInfoIsSse2Supported(void) { return processor.features.sse2; }
YBool YCpuInfoIsSse3Supported(void) { return processor.features.sse3; }
YBool YCpuInfoIsSsse3Supported(void) { return processor.features.ssse3; }
YBool YCpuInfoIsAbmSupported(void) { return processor.features.abm; }
YBool YCpuInfoIsPopcntSupported(void) { return processor.features.popcnt; }
YBool YCpuInfoIsSse41Supported(void) { return processor.features.sse41; }
YBool YCpuInfoIsSse42Supported(void) { return processor.features.sse42; }
YBool YCpuInfoIsSse4aSupported(void) { return processor.features.sse4a; }
YBool YCpuInfoIsSse5Supported(void) { return processor.features.sse5; }

} // extern "C"
