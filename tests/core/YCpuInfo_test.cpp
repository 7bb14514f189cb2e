/*
 * Checks processor detection by feeding it made-up CPUID leaves and an XCR0 value, then reading
 * the outcome through the getters. A test builds a FakeCpu, fills in leaves and calls install(),
 * which must come before the getters because they report the latest detection. That outcome is
 * shared by the whole process, so the fixture detects the real processor again after each test.
 * The last two tests work on the real processor, and the final one compares the result with what
 * Linux reports.
 */
#include "core/YCpuInfo.h"

#include "core/YCpuInfoInternal.h"
#include "support/error_assertions.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

using platform::CpuidRegisters;

// Packs four characters in memory order, as CPUID registers hold text: "Genu" becomes 0x756E6547
// on a little-endian machine. The text must have at least four characters.
uint32_t fourChars(const char* text)
{
    uint32_t value = 0;
    std::memcpy(&value, text, 4);
    return value;
}

// A processor given by the registers of its CPUID leaves; a leaf it lacks reads as zeros.
struct FakeCpu {
    std::map<uint32_t, CpuidRegisters> leaves;
    uint64_t xcr0 = 0;      // the register states its operating system saves
    bool xcr0Read = false;  // whether the detection executed XGETBV

    // The vendor must have 12 characters. CPUID spreads them over EBX, EDX and ECX in that order,
    // while the registers are listed here as EAX, EBX, ECX, EDX, so characters 8 to 11 come before
    // 4 to 7.
    FakeCpu(const char* vendor, uint32_t highestStandard, uint32_t highestExtended)
    {
        leaves[0] = {highestStandard, fourChars(vendor), fourChars(vendor + 8), fourChars(vendor + 4)};
        leaves[0x80000000u] = {highestExtended, 0, 0, 0};
    }
    void setName(const char* name)
    {
        // Three leaves of 16 bytes hold the name, so it may not exceed 48 characters. A shorter
        // one is padded with zeros, which end the string.
        char bytes[48] = {};
        std::memcpy(bytes, name, std::strlen(name));
        for (uint32_t i = 0; i < 3; ++i) {
            const char* block = bytes + 16 * i;
            leaves[0x80000002u + i] = {fourChars(block), fourChars(block + 4), fourChars(block + 8),
                                       fourChars(block + 12)};
        }
    }
    // Runs the detection on this processor. Leaves may be changed between two calls, and each call
    // starts with xcr0Read cleared, so the flag tells about the latest run alone.
    void install()
    {
        xcr0Read = false;
        y::cpu::detect(
            [this](uint32_t leaf) {
                // A lookup with find leaves the map unchanged when the detection asks for a leaf
                // that was not set.
                auto found = leaves.find(leaf);
                return found == leaves.end() ? CpuidRegisters{} : found->second;
            },
            [this] {
                xcr0Read = true;
                return xcr0;
            });
    }
};

// Builds the EAX value of leaf 1. The parts are not masked, so each must fit its field; models and
// stepping take four bits. For example, (0, 1, 6, 7, 10) gives 0x1067A.
uint32_t signature(uint32_t extFamily, uint32_t extModel, uint32_t baseFamily, uint32_t baseModel, uint32_t stepping)
{
    return extFamily << 20 | extModel << 16 | baseFamily << 8 | baseModel << 4 | stepping;
}

constexpr uint32_t bit(unsigned index) { return 1u << index; }

// Every leaf-1 and extended feature bit of the feature table.
constexpr uint32_t allLeaf1Ecx = bit(0) | bit(9) | bit(19) | bit(20) | bit(23);
constexpr uint32_t allLeaf1Edx = bit(23) | bit(25) | bit(26);
// These two words account for 3DNow, ABM, SSE4a and SSE5, the flags that an AMD processor loses
// below when its extended feature leaf is out of reach.
constexpr uint32_t allExtendedEcx = bit(5) | bit(6) | bit(11);
constexpr uint32_t allExtendedEdx = bit(31);

// The tests fill this by position, so the order of the members matters. Members left out are 0,
// and expectFlags({}) therefore demands that no feature is reported.
struct Flags {
    YBool mmx, amd3DNow, sse, sse2, sse3, ssse3, abm, popcnt, sse41, sse42, sse4a, sse5;
};

void expectFlags(const Flags& f)
{
    EXPECT_EQ(YCpuInfoIsMmxSupported(), f.mmx);
    EXPECT_EQ(YCpuInfoIs3DNowSupported(), f.amd3DNow);
    EXPECT_EQ(YCpuInfoIsSseSupported(), f.sse);
    EXPECT_EQ(YCpuInfoIsSse2Supported(), f.sse2);
    EXPECT_EQ(YCpuInfoIsSse3Supported(), f.sse3);
    EXPECT_EQ(YCpuInfoIsSsse3Supported(), f.ssse3);
    EXPECT_EQ(YCpuInfoIsAbmSupported(), f.abm);
    EXPECT_EQ(YCpuInfoIsPopcntSupported(), f.popcnt);
    EXPECT_EQ(YCpuInfoIsSse41Supported(), f.sse41);
    EXPECT_EQ(YCpuInfoIsSse42Supported(), f.sse42);
    EXPECT_EQ(YCpuInfoIsSse4aSupported(), f.sse4a);
    EXPECT_EQ(YCpuInfoIsSse5Supported(), f.sse5);
}

// The -1 defaults differ from the zeros expected of an unidentified model, so a getter that
// succeeds without writing is noticed.
struct ModelInfo {
    YInt32 family = -1, model = -1, stepping = -1;
};

ModelInfo modelInfo()
{
    ModelInfo info;
    EXPECT_EQ(YCpuInfoGetModelInfo(&info.family, &info.model, &info.stepping), 0);
    return info;
}

YCpuVendor vendor()
{
    // The start value is a vendor that a single table row expects, so a getter that leaves it
    // untouched fails in the other checks.
    YCpuVendor value = ycvRise;
    EXPECT_EQ(YCpuInfoGetVendor(&value), 0);
    return value;
}

// Asks for the length first, then fetches the text. The length excludes the terminator, so the
// buffer gets one more character, which is removed again at the end.
std::string modelName()
{
    YResult length = YCpuInfoGetModelNameA(nullptr);
    EXPECT_GE(length, 0);
    std::string name(static_cast<size_t>(length) + 1, '#');
    EXPECT_EQ(YCpuInfoGetModelNameA(name.data()), length);
    name.pop_back();
    return name;
}

// The "flags" line of the first processor in /proc/cpuinfo, with a space at each end.
std::string cpuinfoFlags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The rfind call from position 0 tests for a prefix, so a line that merely contains the
        // word is passed over. If no line matches, the result is empty and hasFlag finds nothing
        // in it.
        if (line.rfind("flags", 0) == 0) return line.substr(line.find(':') + 1) + " ";
    }
    return {};
}

// The surrounding spaces make this a whole-word search: "sse" is not found in a list that has just
// "sse2".
bool hasFlag(const std::string& flags, const std::string& flag) { return flags.find(" " + flag + " ") != std::string::npos; }

// The injected processors replace the detected one; the real one is detected again after.
class YCpuInfo : public ::testing::Test {
protected:
    void TearDown() override { YCpuInfoDetect(); }
};

TEST_F(YCpuInfo, DecodesAnIntelProcessor)
{
    FakeCpu cpu("GenuineIntel", 0xD, 0x80000008u);
    cpu.leaves[1] = {signature(0, 1, 6, 7, 10), 0, allLeaf1Ecx, allLeaf1Edx};
    cpu.leaves[0x80000001u] = {0, 0, allExtendedEcx, allExtendedEdx}; // not read for Intel
    cpu.setName("Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz");
    cpu.install();

    EXPECT_EQ(vendor(), ycvIntel);
    ModelInfo info = modelInfo();
    EXPECT_EQ(info.family, 6);
    // The extended model supplies the upper four bits: 1 * 16 + 7 = 23.
    EXPECT_EQ(info.model, 23);
    EXPECT_EQ(info.stepping, 10);
    EXPECT_EQ(modelName(), "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz");
    // The zeros are 3DNow, ABM, SSE4a and SSE5, although the extended leaf above has their bits
    // set.
    expectFlags({1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0});

    // Intel's extended family and model are added whatever the base family.
    cpu.leaves[1] = {signature(0x3, 0x5, 0xF, 0x2, 0x1), 0, 0, 0};
    cpu.install();
    info = modelInfo();
    // The family is 15 + 3 = 18 and the model 5 * 16 + 2 = 82. The feature words are now zero, so
    // flags left over from the first installation would show.
    EXPECT_EQ(info.family, 18);
    EXPECT_EQ(info.model, 82);
    EXPECT_EQ(info.stepping, 1);
    expectFlags({});
}

TEST_F(YCpuInfo, DecodesAmdSignaturesTheAmdWay)
{
    // The first row gives family 15 + 1 = 16. The second gives model 6 * 16 + 11 = 107. In the
    // third, family 6 and model 15 stay as they are despite nonzero extended fields.
    const struct {
        uint32_t extFamily, extModel, baseFamily, baseModel;
        YInt32 family, model;
    } cases[] = {
        {1, 0, 15, 2, 16, 2},
        {0, 6, 15, 11, 15, 107},
        {3, 5, 6, 15, 6, 15}, // extended fields count only for base family 15
    };
    for (const auto& c : cases) {
        FakeCpu cpu("AuthenticAMD", 1, 0x80000000u);
        cpu.leaves[1] = {signature(c.extFamily, c.extModel, c.baseFamily, c.baseModel, 3), 0, 0, 0};
        cpu.install();
        EXPECT_EQ(vendor(), ycvAmd);
        ModelInfo info = modelInfo();
        EXPECT_EQ(info.family, c.family) << c.baseFamily;
        EXPECT_EQ(info.model, c.model) << c.baseFamily;
        EXPECT_EQ(info.stepping, 3);
    }
}

TEST_F(YCpuInfo, ReadsAmdExtendedFeaturesButNotSse42)
{
    FakeCpu cpu("AuthenticAMD", 1, 0x80000004u);
    cpu.leaves[1] = {signature(0, 0, 15, 4, 0), 0, allLeaf1Ecx, allLeaf1Edx};
    cpu.leaves[0x80000001u] = {0, 0, allExtendedEcx, allExtendedEdx};
    cpu.setName("AMD Athlon(tm) 64 Processor 3200+");
    cpu.install();
    // The SSE4.2 bit is set in leaf 1 but must be reported as 0 for this vendor.
    expectFlags({1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1});
    EXPECT_EQ(modelName(), "AMD Athlon(tm) 64 Processor 3200+");

    // Without the extended feature leaf the detection stops before the flags and the name.
    cpu.leaves[0x80000000u].eax = 0x80000000u;
    cpu.install();
    // The feature and name leaves are still in the map, so the lost flags and the empty name
    // follow from the lower limit in leaf 0x80000000 alone. POPCNT stays because it is read from
    // leaf 1.
    expectFlags({1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0});
    EXPECT_EQ(modelName(), "");
}

TEST_F(YCpuInfo, NameNeedsAllThreeNameLeaves)
{
    // The limit admits two of the three name leaves. All three are filled, so reading past the
    // limit would produce a name.
    FakeCpu cpu("GenuineIntel", 1, 0x80000003u);
    cpu.setName("Never read");
    cpu.install();
    EXPECT_EQ(modelName(), "");
}

TEST_F(YCpuInfo, VendorTable)
{
    // The vendor is matched on all 12 characters: "GenuineIntex" differs from a known name in the
    // last one and is unknown. Two different names lead to Transmeta.
    const struct {
        const char* name;
        YCpuVendor vendor;
    } cases[] = {
        {"GenuineIntel", ycvIntel},     {"AuthenticAMD", ycvAmd},       {"VIA VIA VIA ", ycvVia},
        {"SiS SiS SiS ", ycvSis},       {"GenuineTMx86", ycvTransmeta}, {"TransmetaCPU", ycvTransmeta},
        {"CyrixInstead", ycvCyrix},     {"UMC UMC UMC ", ycvUmc},       {"NexGenDriven", ycvNexGen},
        {"CentaurHauls", ycvCentaur},   {"RiseRiseRise", ycvRise},      {"Geode by NSC", ycvNsc},
        {"VIA VIA VIA_", ycvUnknown},   {"GenuineIntex", ycvUnknown},   {"HygonGenuine", ycvUnknown},
    };
    for (const auto& c : cases) {
        FakeCpu cpu(c.name, 1, 0x80000004u);
        cpu.install();
        EXPECT_EQ(vendor(), c.vendor) << c.name;
        char name[13] = {};
        // The name is passed on as the processor gives it, even when the vendor is unknown.
        EXPECT_EQ(YCpuInfoGetVendorNameA(name), 12);
        EXPECT_STREQ(name, c.name);
    }
}

// Vendors other than Intel and AMD are identified by name only.
TEST_F(YCpuInfo, OtherVendorsReportNothingElse)
{
    FakeCpu cpu("CentaurHauls", 1, 0x80000004u);
    cpu.leaves[1] = {signature(0, 0, 6, 9, 8), 0, allLeaf1Ecx, allLeaf1Edx};
    cpu.leaves[0x80000001u] = {0, 0, allExtendedEcx, allExtendedEdx};
    cpu.setName("VIA Nehemiah");
    cpu.install();
    EXPECT_EQ(vendor(), ycvCentaur);
    ModelInfo info = modelInfo();
    // The getter succeeds and reports zeros, although leaf 1 holds a valid signature.
    EXPECT_EQ(info.family, 0);
    EXPECT_EQ(info.model, 0);
    EXPECT_EQ(info.stepping, 0);
    EXPECT_EQ(modelName(), "");
    expectFlags({});
}

// The wide registers count only where the processor reports the instructions and the
// operating system saves the registers (XCR0); XGETBV is executed only where leaf 1
// reports OSXSAVE, and leaf 7 only asked where the processor has it.
TEST_F(YCpuInfo, WideRegisterExtensionsNeedTheOperatingSystemsSupport)
{
    constexpr uint32_t osxsave = bit(27);
    constexpr uint32_t avx2 = bit(5), avx512f = bit(16); // leaf 7 EBX
    constexpr uint32_t vpopcntdq = bit(14);              // leaf 7 ECX
    // The second mask adds bits 5 to 7 to the first. The row with 0x27 has just bit 5 of those
    // three, so AVX2 stays usable while AVX-512 does not. The row with 0x3 lacks bit 2 and loses
    // both.
    constexpr uint64_t avxStates = 0x7, allStates = 0xE7;
    // Most rows change one condition of the first, so a failure points to the check behind it. The
    // last member expects XGETBV to be skipped also when leaf 7 is out of range or the vendor is
    // another one.
    const struct {
        const char* what;
        const char* vendor;
        uint32_t highestStandard, leaf1Ecx, leaf7Ebx, leaf7Ecx;
        uint64_t xcr0;
        bool avx2Usable, avx512Usable, xcr0Read;
    } cases[] = {
        {"Intel, all", "GenuineIntel", 7, osxsave, avx2 | avx512f, vpopcntdq, allStates, true, true, true},
        {"AMD, all", "AuthenticAMD", 0x10, osxsave, avx2 | avx512f, vpopcntdq, allStates, true, true, true},
        {"no 512-bit states", "GenuineIntel", 7, osxsave, avx2 | avx512f, vpopcntdq, avxStates, true, false, true},
        {"no AVX state", "GenuineIntel", 7, osxsave, avx2 | avx512f, vpopcntdq, 0x3, false, false, true},
        {"mask state only", "GenuineIntel", 7, osxsave, avx2 | avx512f, vpopcntdq, 0x27, true, false, true},
        {"no OSXSAVE", "GenuineIntel", 7, 0, avx2 | avx512f, vpopcntdq, allStates, false, false, false},
        {"no leaf 7", "AuthenticAMD", 6, osxsave, avx2 | avx512f, vpopcntdq, allStates, false, false, false},
        {"AVX-512 without VPOPCNTDQ", "GenuineIntel", 7, osxsave, avx2 | avx512f, 0, allStates, true, false, true},
        {"VPOPCNTDQ without AVX-512", "GenuineIntel", 7, osxsave, avx2, vpopcntdq, allStates, true, false, true},
        {"other vendor", "CentaurHauls", 7, osxsave, avx2 | avx512f, vpopcntdq, allStates, false, false, false},
    };
    for (const auto& c : cases) {
        FakeCpu cpu(c.vendor, c.highestStandard, 0x80000001u);
        cpu.leaves[1] = {signature(0, 8, 6, 15, 1), 0, c.leaf1Ecx, 0};
        // A processor without leaf 7 answers for its highest leaf; that must not count.
        cpu.leaves[7] = {0, c.leaf7Ebx, c.leaf7Ecx, 0};
        cpu.xcr0 = c.xcr0;
        cpu.install();
        EXPECT_EQ(y::cpu::isAvx2Usable(), c.avx2Usable) << c.what;
        // This needs both the AVX-512 foundation bit in EBX and the VPOPCNTDQ bit in ECX; two rows
        // remove one each.
        EXPECT_EQ(y::cpu::isAvx512PopcntUsable(), c.avx512Usable) << c.what;
        EXPECT_EQ(cpu.xcr0Read, c.xcr0Read) << c.what;
    }
}

TEST_F(YCpuInfo, NamesFollowTheTextOutRule)
{
    // The temporary is gone after this statement, so the getters below must work from stored
    // results and not call back into it.
    FakeCpu("GenuineIntel", 0, 0).install();
    EXPECT_EQ(YCpuInfoGetVendorNameA(nullptr), 12);
    char narrow[13];
    // The filler makes a missing terminator visible in the string comparison.
    std::memset(narrow, '#', sizeof narrow);
    EXPECT_EQ(YCpuInfoGetVendorNameA(narrow), 12);
    EXPECT_STREQ(narrow, "GenuineIntel");
    EXPECT_EQ(YCpuInfoGetVendorNameW(nullptr), 12);
    YWChar wide[13];
    EXPECT_EQ(YCpuInfoGetVendorNameW(wide), 12);
    EXPECT_EQ(std::wstring(wide), L"GenuineIntel");
    // With the highest extended leaf at 0 there is no model name, and its length is 0 rather than
    // an error.
    EXPECT_EQ(YCpuInfoGetModelNameW(nullptr), 0);
}

TEST_F(YCpuInfo, GettersCheckAndClearTheRecord)
{
    YInt32 family = 7, model = 7, stepping = 7;
    EXPECT_Y_ERROR(YCpuInfoGetModelInfo(nullptr, &model, &stepping), -11, L"pFamily is NULL", L"pFamily");
    EXPECT_Y_ERROR(YCpuInfoGetModelInfo(&family, nullptr, &stepping), -11, L"pModel is NULL", L"pModel");
    EXPECT_Y_ERROR(YCpuInfoGetModelInfo(&family, &model, nullptr), -11, L"pStepping is NULL", L"pStepping");
    // Family and model still hold 7, so no value is written while a later pointer is NULL.
    EXPECT_EQ(family, 7);
    EXPECT_EQ(model, 7);
    EXPECT_Y_ERROR(YCpuInfoGetVendor(nullptr), -11, L"pValue is NULL", L"pValue");

    // A succeeding getter with arguments leaves no record of the earlier failure.
    ASSERT_EQ(YCpuInfoGetVendorNameA(nullptr), 12 * (vendor() != ycvUnknown));
    EXPECT_EQ(YErrorGetLast(), nullptr);
}

// The processor the tests run on, as the start-up detected it.
TEST_F(YCpuInfo, DetectsTheRunningProcessor)
{
    YCpuInfoDetect();
    YCpuVendor detected = vendor();
    // On a processor of another vendor the test passes without checking anything.
    if (detected == ycvIntel || detected == ycvAmd) {
        EXPECT_EQ(YCpuInfoGetVendorNameA(nullptr), 12);
        EXPECT_GT(modelInfo().family, 0);
#if defined(__x86_64__)
        EXPECT_EQ(YCpuInfoIsSse2Supported(), 1); // part of every 64-bit x86 processor
#endif
        // Linux lists a wide-register extension only where it also saves the registers.
        const std::string flags = cpuinfoFlags();
        EXPECT_EQ(y::cpu::isAvx2Usable(), hasFlag(flags, "avx2")) << flags;
        // The library's single answer covers two Linux flags, so both must be listed.
        EXPECT_EQ(y::cpu::isAvx512PopcntUsable(), hasFlag(flags, "avx512f") && hasFlag(flags, "avx512_vpopcntdq"))
            << flags;
    }
}

} // namespace
