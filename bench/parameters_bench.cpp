// Cost of reading and writing a parameter by id. Every call searches the type's tree
// from the root, so the last parameter of the largest tree is the worst case: here a
// tree of 161 descriptors (the root, 10 groups of 15 int32 members each).
#include "core/YObjectInternal.h"
#include "core/YParameters.h"
#include "core/YParametersInternal.h"

#include <benchmark/benchmark.h>

namespace {

struct Stage {
    YInt32 a, b, c, d, e, f, g, h, i, j, k, l, m, n, o;
};

struct Engine {
    YObject base;
    Stage s0, s1, s2, s3, s4, s5, s6, s7, s8, s9;
};

constexpr YInt32 kMin = 0, kMax = 1024;

// Built in a function: clang 14 does not evaluate the list as a constant in a variable
// template's initialiser.
template <YUInt16 Base>
consteval auto stageMembers()
{
    return y::parameterList<Stage>(
    Y_PARAMETER(Stage, a, ypvtInt32, Base + 1, L"A"), Y_PARAMETER(Stage, b, ypvtInt32, Base + 2, L"B"),
    Y_PARAMETER(Stage, c, ypvtInt32, Base + 3, L"C"), Y_PARAMETER(Stage, d, ypvtInt32, Base + 4, L"D"),
    Y_PARAMETER(Stage, e, ypvtInt32, Base + 5, L"E"), Y_PARAMETER(Stage, f, ypvtInt32, Base + 6, L"F"),
    Y_PARAMETER(Stage, g, ypvtInt32, Base + 7, L"G"), Y_PARAMETER(Stage, h, ypvtInt32, Base + 8, L"H"),
    Y_PARAMETER(Stage, i, ypvtInt32, Base + 9, L"I"), Y_PARAMETER(Stage, j, ypvtInt32, Base + 10, L"J"),
    Y_PARAMETER(Stage, k, ypvtInt32, Base + 11, L"K"), Y_PARAMETER(Stage, l, ypvtInt32, Base + 12, L"L"),
    Y_PARAMETER(Stage, m, ypvtInt32, Base + 13, L"M"), Y_PARAMETER(Stage, n, ypvtInt32, Base + 14, L"N"),
    Y_PARAMETER(Stage, o, ypvtInt32, Base + 15, L"O").range(&kMin, &kMax));
}
template <YUInt16 Base>
constexpr auto kStageMembers = stageMembers<Base>();

constexpr auto kEngineMembers = y::parameterList<Engine>(
    Y_PARAMETER_GROUP(Engine, s0, 10000, L"S0", kStageMembers<10000>),
    Y_PARAMETER_GROUP(Engine, s1, 10100, L"S1", kStageMembers<10100>),
    Y_PARAMETER_GROUP(Engine, s2, 10200, L"S2", kStageMembers<10200>),
    Y_PARAMETER_GROUP(Engine, s3, 10300, L"S3", kStageMembers<10300>),
    Y_PARAMETER_GROUP(Engine, s4, 10400, L"S4", kStageMembers<10400>),
    Y_PARAMETER_GROUP(Engine, s5, 10500, L"S5", kStageMembers<10500>),
    Y_PARAMETER_GROUP(Engine, s6, 10600, L"S6", kStageMembers<10600>),
    Y_PARAMETER_GROUP(Engine, s7, 10700, L"S7", kStageMembers<10700>),
    Y_PARAMETER_GROUP(Engine, s8, 10800, L"S8", kStageMembers<10800>),
    Y_PARAMETER_GROUP(Engine, s9, 10900, L"S9", kStageMembers<10900>));

constexpr YParameterDescriptor kRoot = y::parameterRoot(kEngineMembers);
constexpr YParameterId kLastId = 10915;

YResult accept(HYObject) { return Y_OK; }
YResult acceptSet(HYObject, YInt32, YParameterId) { return Y_OK; }
YResult acceptCopy(HYObject, HYObject) { return Y_OK; }

constexpr YParameterBlock kBlock = y::parameterBlock(&kRoot, accept, acceptSet, acceptCopy);

void freeEngine(HYObject hObject) { YObjectFreeInstance(hObject); }

} // namespace

extern "C" HYType BenchEngineTypeDescriptor(void);
Y_DEFINE_TYPE(BenchEngine, YObjectTypeDescriptor, Y_FALSE, Engine, freeEngine, 0, nullptr, &kBlock)

namespace {

struct BenchObject {
    HYObject handle = nullptr;
    BenchObject() { YObjectCreateInstance(BenchEngineTypeDescriptor(), &handle); }
    ~BenchObject() { YObjectFree(handle); }
};

void getLastParameter(benchmark::State& state)
{
    BenchObject object;
    YInt32 value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YObjectGetParameterW(object.handle, kLastId, &value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(getLastParameter);

void setLastParameter(benchmark::State& state)
{
    BenchObject object;
    YInt32 value = 0;
    for (auto _ : state) {
        value = (value + 1) & 1023;
        benchmark::DoNotOptimize(YObjectSetParameterW(object.handle, kLastId, &value));
    }
}
BENCHMARK(setLastParameter);

// The declared-type request a typed setter makes before each set, without an object.
void typeOfLastParameter(benchmark::State& state)
{
    YInt32 valueType = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YTypeGetParameterW(BenchEngineTypeDescriptor(), nullptr, 0,
                                                    Y_PARAMETER_ID(kLastId, 0, ypcValueType), &valueType));
        benchmark::DoNotOptimize(valueType);
    }
}
BENCHMARK(typeOfLastParameter);

} // namespace
