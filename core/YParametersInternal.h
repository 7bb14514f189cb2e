// Declaring the parameters of a type: constant descriptor trees tied to the fields they
// describe at compile time.
//
// Each parameter names the structure that holds it and its field; the declared value
// type must match the field's C++ type (YInt32 for ypvtInt32 and ypvtBoolean, YWChar*
// for ypvtString, YInt32[4] for ypvtInt32 | ypvtArray ...), or the declaration does not
// compile. Bounds, standard values and procedures are checked against the same type.
//
//     struct FaceParameters { YInt32 minIod; YDouble threshold; YInt32 templateSize; };
//     struct Extractor { YObject base; FaceParameters face; YWChar* name; };
//
//     constexpr YInt32 kMinIodMin = 10, kMinIodMax = 16384;
//     constexpr y::StandardValue<YInt32> kTemplateSizes[] = {{0, L"Small"}, {64, L"Medium"}};
//     YResult setMinIod(FaceParameters* face, const YInt32* pValue);
//
//     constexpr auto kFaceMembers = y::parameterList<FaceParameters>(
//         Y_PARAMETER(FaceParameters, minIod, ypvtInt32, 10101, L"MinIod")
//             .range(&kMinIodMin, &kMinIodMax).setter<setMinIod>(),
//         Y_PARAMETER(FaceParameters, templateSize, ypvtInt32, 10102, L"TemplateSize")
//             .standardValues<kTemplateSizes>());
//     constexpr auto kRootMembers = y::parameterList<Extractor>(
//         Y_PARAMETER_GROUP(Extractor, face, 10100, L"Face", kFaceMembers),
//         Y_PARAMETER(Extractor, name, ypvtString, 10001, L"Name"));
//     constexpr YParameterDescriptor kRoot = y::parameterRoot(kRootMembers);
//     constexpr YParameterBlock kBlock = y::parameterBlock(&kRoot, resetExtractor, checkSet, copyExtractor);
//
// &kBlock is the last argument of Y_DEFINE_TYPE. (A type with parts writes its
// YParameterBlock out in full, with its part hooks.)
//
// Members of the root live in the instance (offsets from its start); members of a group
// in the group's structure. Static parameters name a variable of static storage instead
// of a field (a writable static string starts NULL: the engine frees what it replaces).
// A parameter without storage is served by its procedures alone: it needs a getter, and
// a setter unless it is read-only. Procedures receive the enclosing structure (NULL for
// a static parameter read without an object) and the value: (S*, T*) to get and
// (S*, const T*) to set; an array passes its elements (T*), a string its text buffer
// (YWChar*) to get and its text (const YWChar*) to set, a string array its buffers
// (YWChar**) and texts (const YWChar* const*).
#pragma once

#include "core/YCheck.h"
#include "core/YParameters.h"
#include "core/YStrings.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace y {

namespace parameterDetail {

template <YInt32 ElementType>
struct Element {
    using type = void; // not a value type: no field matches it
};
template <> struct Element<ypvtByte> { using type = YByte; };
template <> struct Element<ypvtSByte> { using type = YSByte; };
template <> struct Element<ypvtUInt16> { using type = YUInt16; };
template <> struct Element<ypvtInt16> { using type = YInt16; };
template <> struct Element<ypvtUInt32> { using type = YUInt32; };
template <> struct Element<ypvtInt32> { using type = YInt32; };
template <> struct Element<ypvtUInt64> { using type = YUInt64; };
template <> struct Element<ypvtInt64> { using type = YInt64; };
template <> struct Element<ypvtBoolean> { using type = YBool; };
template <> struct Element<ypvtChar> { using type = YWChar; };
template <> struct Element<ypvtSingle> { using type = YSingle; };
template <> struct Element<ypvtDouble> { using type = YDouble; };
template <> struct Element<ypvtString> { using type = YWChar*; };

template <YInt32 ValueType>
using ElementOf = typename Element<ValueType & ~static_cast<YInt32>(ypvtArray)>::type;

// The C++ type that holds a value of ValueType; Length elements for an array.
template <YInt32 ValueType, std::size_t Length>
struct Storage {
    using type = ElementOf<ValueType>;
};
template <YInt32 ValueType, std::size_t Length>
    requires((ValueType & ypvtArray) != 0)
struct Storage<ValueType, Length> {
    using type = ElementOf<ValueType>[Length];
};

template <typename Value, YInt32 ValueType>
constexpr bool matchesField()
{
    using E = ElementOf<ValueType>;
    if constexpr (std::is_void_v<E>) {
        return false;
    } else if constexpr ((ValueType & ypvtArray) != 0) {
        return std::rank_v<Value> == 1 && std::extent_v<Value> > 0 &&
               std::is_same_v<std::remove_extent_t<Value>, E>;
    } else {
        return std::is_same_v<Value, E>;
    }
}

// The shape of a procedure: YResult (Data*, Argument).
template <auto Procedure>
struct ProcedureTraits;
template <typename Data, typename Argument, YResult (*Procedure)(Data*, Argument)>
struct ProcedureTraits<Procedure> {
    using DataType = Data;
    using ArgumentType = Argument;
};

template <auto Procedure>
YResult callGetter(void* pData, void* pValue)
{
    using Traits = ProcedureTraits<Procedure>;
    return Procedure(static_cast<typename Traits::DataType*>(pData), static_cast<typename Traits::ArgumentType>(pValue));
}

template <auto Procedure>
YResult callSetter(void* pData, const void* pValue)
{
    using Traits = ProcedureTraits<Procedure>;
    return Procedure(static_cast<typename Traits::DataType*>(pData), static_cast<typename Traits::ArgumentType>(pValue));
}

// Not constexpr: reaching it while a declaration is evaluated stops the compile there,
// with the reason in the message of the call.
inline void declarationError(const char* /*reason*/) {}

} // namespace parameterDetail

// One entry of a table of standard values.
template <typename T>
struct StandardValue {
    T value;
    const YWChar* name;
};

// The standard-values procedure over a constant table.
template <const auto& Table>
YResult standardValuesOf(YInt32 index, void* pValue, YWChar* szName)
{
    constexpr auto count = static_cast<YInt32>(std::size(Table));
    if (index == -1) return count;
    if (index < 0 || index >= count) return raiseOutOfRange(L"index");
    if (pValue != nullptr) std::memcpy(pValue, &Table[index].value, sizeof(Table[index].value));
    return YStringCopyW(Table[index].name, szName);
}

// Where a parameter's value lives.
enum class ParameterHome { structField, staticVariable, procedures };

// A parameter being declared on the structure Enclosing, holding a Value.
template <typename Enclosing, YInt32 ValueType, typename Value>
class ParameterDeclaration {
    using Element = parameterDetail::ElementOf<ValueType>;
    static constexpr bool isArray = (ValueType & ypvtArray) != 0;
    static constexpr bool isString = std::is_same_v<Element, YWChar*>;

    static_assert(std::is_standard_layout_v<Enclosing>, "parameters live in standard-layout structures");
    static_assert(parameterDetail::matchesField<Value, ValueType>(),
                  "the declared value type does not match the type of the parameter's field or storage");

    using GetArgument = std::conditional_t<isString && !isArray, YWChar*, std::conditional_t<isArray, Element*, Value*>>;
    using SetArgument =
        std::conditional_t<isString, std::conditional_t<isArray, const YWChar* const*, const YWChar*>,
                           std::conditional_t<isArray, const Element*, const Value*>>;

    template <auto Procedure, typename Argument>
    static constexpr void checkProcedure()
    {
        using Traits = parameterDetail::ProcedureTraits<Procedure>;
        static_assert(std::is_same_v<std::remove_const_t<typename Traits::DataType>, Enclosing>,
                      "a parameter procedure takes the structure that holds the parameter");
        static_assert(std::is_same_v<typename Traits::ArgumentType, Argument>,
                      "a parameter procedure takes the value in the parameter's type");
    }

public:
    using EnclosingType = Enclosing;

    YParameterDescriptor descriptor;
    // Kept beside the descriptor for the completeness check: the compiler cannot compare
    // the addresses of instantiated procedures or variables with NULL while it evaluates.
    bool hasStorage; // a field or a static variable holds the value
    bool hasGetter = false;
    bool hasSetter = false;

    constexpr ParameterDeclaration(YUInt16 id, const YWChar* name, ParameterHome home, YInt32 offset, void* staticValue)
        : descriptor{.id = id,
                     .valueType = ValueType,
                     .isStatic = home == ParameterHome::staticVariable ? Y_TRUE : Y_FALSE,
                     .isReadOnly = Y_FALSE,
                     .name = name,
                     .offset = offset,
                     .staticValue = staticValue,
                     .arrayLength = static_cast<YInt32>(isArray ? std::extent_v<Value> : 0),
                     .minValue = nullptr,
                     .maxValue = nullptr,
                     .getProc = nullptr,
                     .setProc = nullptr,
                     .getStdValueProc = nullptr,
                     .stdValuesSuggestedOnly = Y_FALSE,
                     .childCount = 0,
                     .children = nullptr},
          hasStorage(home != ParameterHome::procedures)
    {
    }

    constexpr ParameterDeclaration readOnly() const
    {
        return with([](ParameterDeclaration& declaration) { declaration.descriptor.isReadOnly = Y_TRUE; });
    }

    // Bounds point to constants of the parameter's type.
    constexpr ParameterDeclaration minimum(const Value* value) const
    {
        static_assert(!isString, "string parameters have no bounds");
        return with([value](ParameterDeclaration& declaration) { declaration.descriptor.minValue = value; });
    }

    constexpr ParameterDeclaration maximum(const Value* value) const
    {
        static_assert(!isString, "string parameters have no bounds");
        return with([value](ParameterDeclaration& declaration) { declaration.descriptor.maxValue = value; });
    }

    constexpr ParameterDeclaration range(const Value* min, const Value* max) const { return minimum(min).maximum(max); }

    // Table is a constant array of StandardValue<T>, T the parameter's type.
    template <const auto& Table>
    constexpr ParameterDeclaration standardValues() const
    {
        static_assert(!isArray && !isString, "standard values are for single numbers, booleans and characters");
        static_assert(std::is_same_v<std::remove_cv_t<decltype(Table[0].value)>, Value>,
                      "standard values have the parameter's type");
        return with([](ParameterDeclaration& declaration) { declaration.descriptor.getStdValueProc = &standardValuesOf<Table>; });
    }

    // Standard values offered to callers (names, counts) that a set does not enforce:
    // for a profile selector whose unlisted values mean "the defaults".
    template <const auto& Table>
    constexpr ParameterDeclaration suggestedValues() const
    {
        return standardValues<Table>().with(
            [](ParameterDeclaration& declaration) { declaration.descriptor.stdValuesSuggestedOnly = Y_TRUE; });
    }

    template <auto Procedure>
    constexpr ParameterDeclaration getter() const
    {
        checkProcedure<Procedure, GetArgument>();
        return with([](ParameterDeclaration& declaration) {
            declaration.descriptor.getProc = &parameterDetail::callGetter<Procedure>;
            declaration.hasGetter = true;
        });
    }

    template <auto Procedure>
    constexpr ParameterDeclaration setter() const
    {
        checkProcedure<Procedure, SetArgument>();
        return with([](ParameterDeclaration& declaration) {
            declaration.descriptor.setProc = &parameterDetail::callSetter<Procedure>;
            declaration.hasSetter = true;
        });
    }

private:
    template <typename Change>
    constexpr ParameterDeclaration with(Change change) const
    {
        ParameterDeclaration declaration = *this;
        change(declaration);
        return declaration;
    }
};

// A parameter whose value lives in a static variable shared by all objects of the type.
template <typename Enclosing, YInt32 ValueType, typename Value>
constexpr ParameterDeclaration<Enclosing, ValueType, Value> staticParameter(YUInt16 id, const YWChar* name, Value& storage)
{
    return ParameterDeclaration<Enclosing, ValueType, Value>(id, name, ParameterHome::staticVariable, 0, &storage);
}

// A parameter served by its getter and setter alone; Length is an array's element count.
template <typename Enclosing, YInt32 ValueType, std::size_t Length = 0>
constexpr auto procedureParameter(YUInt16 id, const YWChar* name)
{
    static_assert(((ValueType & ypvtArray) != 0) == (Length != 0), "an array parameter names its length");
    using Value = typename parameterDetail::Storage<ValueType, Length>::type;
    return ParameterDeclaration<Enclosing, ValueType, Value>(id, name, ParameterHome::procedures, 0, nullptr);
}

// A group of parameters whose data is a structure inside the enclosing one.
template <typename Enclosing>
struct GroupDeclaration {
    using EnclosingType = Enclosing;
    YParameterDescriptor descriptor;
};

// The members of a group, all declared on the structure Enclosing.
template <typename Enclosing, std::size_t Count>
struct ParameterList {
    using EnclosingType = Enclosing;
    YParameterDescriptor items[Count];
};

template <typename Enclosing, YInt32 ValueType, typename Value>
consteval void checkComplete(const ParameterDeclaration<Enclosing, ValueType, Value>& declaration)
{
    if (declaration.hasStorage) return;
    if (!declaration.hasGetter) parameterDetail::declarationError("a parameter without storage needs a getter");
    if (!declaration.hasSetter && !declaration.descriptor.isReadOnly)
        parameterDetail::declarationError("a writable parameter without storage needs a setter");
}

template <typename Enclosing>
consteval void checkComplete(const GroupDeclaration<Enclosing>&)
{
}

template <typename Enclosing, typename... Specs>
consteval ParameterList<Enclosing, sizeof...(Specs)> parameterList(const Specs&... specs)
{
    static_assert(sizeof...(Specs) > 0, "a group has members");
    static_assert((std::is_same_v<typename Specs::EnclosingType, Enclosing> && ...),
                  "every member is declared on the structure of its group");
    (checkComplete(specs), ...);
    return ParameterList<Enclosing, sizeof...(Specs)>{{specs.descriptor...}};
}

template <typename Enclosing, typename Field, typename Members>
constexpr GroupDeclaration<Enclosing> parameterGroup(YUInt16 id, const YWChar* name, YInt32 offset, const Members& members)
{
    static_assert(std::is_same_v<typename Members::EnclosingType, Field>,
                  "a group's members are declared on the structure of the group's field");
    return GroupDeclaration<Enclosing>{YParameterDescriptor{.id = id,
                                                     .valueType = ypvtStruct,
                                                     .isStatic = Y_FALSE,
                                                     .isReadOnly = Y_FALSE,
                                                     .name = name,
                                                     .offset = offset,
                                                     .staticValue = nullptr,
                                                     .arrayLength = 0,
                                                     .minValue = nullptr,
                                                     .maxValue = nullptr,
                                                     .getProc = nullptr,
                                                     .setProc = nullptr,
                                                     .getStdValueProc = nullptr,
                                                     .stdValuesSuggestedOnly = Y_FALSE,
                                                     .childCount = static_cast<YInt32>(std::size(members.items)),
                                                     .children = members.items}};
}

// The root of a type's tree: group 0, no name, over the instance.
template <typename Members>
consteval YParameterDescriptor parameterRoot(const Members& members)
{
    return parameterGroup<void, typename Members::EnclosingType>(0, nullptr, 0, members).descriptor;
}

// The parameter block of a type without parts.
constexpr YParameterBlock parameterBlock(const YParameterDescriptor* root, YParametersResetProc reset,
                                         YParameterBeforeSetProc beforeSet, YParametersBeforeCopyProc beforeCopy)
{
    return YParameterBlock{.root = root,
                           .reset = reset,
                           .beforeSet = beforeSet,
                           .getPartA = nullptr,
                           .getPartW = nullptr,
                           .setPartA = nullptr,
                           .setPartW = nullptr,
                           .beforeCopy = beforeCopy};
}

} // namespace y

#define Y_PARAMETER_FIELD_TYPE(Enclosing, field) decltype(std::declval<Enclosing&>().field)

// A parameter held in Enclosing's field.
#define Y_PARAMETER(Enclosing, field, valueType, id, name)                                          \
    ::y::ParameterDeclaration<Enclosing, (valueType), Y_PARAMETER_FIELD_TYPE(Enclosing, field)>(           \
        (id), (name), ::y::ParameterHome::structField, static_cast<YInt32>(offsetof(Enclosing, field)), nullptr)

// A group whose data is Enclosing's field, with the members of a y::parameterList.
#define Y_PARAMETER_GROUP(Enclosing, field, id, name, members)                                      \
    ::y::parameterGroup<Enclosing, Y_PARAMETER_FIELD_TYPE(Enclosing, field)>(                       \
        (id), (name), static_cast<YInt32>(offsetof(Enclosing, field)), (members))
