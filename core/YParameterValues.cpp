// Values of parameters as the engine handles them: element sizes, owned string copies,
// comparison with bounds and standard values, copying all values of an object to
// another and freeing an object's strings.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YParameterStorage.h"
#include "core/YStrings.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace y::parameters {

size_t plainElementSize(YInt32 elementType)
{
    switch (elementType) {
    case ypvtByte:
    case ypvtSByte: return 1;
    case ypvtUInt16:
    case ypvtInt16: return 2;
    case ypvtUInt32:
    case ypvtInt32:
    case ypvtBoolean:
    case ypvtSingle: return 4;
    case ypvtUInt64:
    case ypvtInt64:
    case ypvtDouble: return 8;
    // Follows the platform's wide character, 2 bytes on Windows and commonly 4 elsewhere, so the
    // size of a character array differs between them.
    case ypvtChar: return sizeof(YWChar);
    // The 0 tells callers that the bytes cannot be handled as a plain block: YParameterIsStdValue
    // and copyValue turn it into an error, copyValue after it has dealt with strings.
    default: return 0;
    }
}

void wipe(void* block, size_t size)
{
    // Volatile stores: the compiler may not drop them although the block is freed next.
    auto* bytes = static_cast<volatile YByte*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void freeString(YWChar** slot)
{
    YWChar* old = *slot;
    *slot = nullptr;
    // An empty slot is accepted, and since the slot was cleared above, a second call on it also
    // ends here.
    if (old == nullptr) return;
    // The size comes from the terminator, so the text must still be terminated: "abc" wipes 4
    // units. Wiping has to come before YMemFree, while the block is still owned.
    wipe(old, (std::wcslen(old) + 1) * sizeof(YWChar));
    YMemFree(old);
}

YResult storeString(YWChar** slot, const YWChar* text)
{
    // NULL becomes an allocated empty text, so the slot is not NULL after a success.
    if (text == nullptr) text = L"";
    size_t length = std::wcslen(text);
    // Keeps the byte size below within YSizeType: if N units fit, a length of N - 1 passes and
    // needs exactly N with its terminator.
    if (length >= Y_SIZE_TYPE_MAX / sizeof(YWChar)) return raise(Y_ERROR_OUT_OF_MEMORY);
    auto size = static_cast<YSizeType>((length + 1) * sizeof(YWChar));
    void* copy = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(size, &copy));
    std::memcpy(copy, text, size);
    // Nothing can fail from here on. If text pointed into the old value it is gone after this
    // call, so it must not be read again.
    freeString(slot);
    *slot = static_cast<YWChar*>(copy);
    return Y_OK;
}

} // namespace y::parameters

namespace {

using namespace y::parameters;

// Copies the bytes out instead of casting the pointer, so values needs no alignment for T. The
// index is not checked against the element count.
template <typename T>
T elementAt(const void* values, YInt32 index)
{
    T value;
    std::memcpy(&value, static_cast<const YByte*>(values) + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return value;
}

// Serves the 32-bit and 64-bit types, where a subtraction could overflow or lose its sign:
// unsigned 1 against 4000000000 gives -1.
template <typename T>
YInt32 signOf(T left, T right)
{
    return left < right ? -1 : left > right ? 1 : 0;
}

// Small integers: the difference, which cannot overflow.
template <typename T>
YInt32 difference(T left, T right)
{
    // Operands have at most 16 bits, so the result stays within 65535 either way. It is not
    // limited to -1, 0 and 1: bytes 200 and 55 give 145, so callers should rely on the sign alone.
    return static_cast<YInt32>(left) - static_cast<YInt32>(right);
}

// Floats: a NaN on either side counts as equal.
template <typename T>
YInt32 floatOrder(T left, T right)
{
    // In an array this leaves the decision to the elements after the NaN.
    if (std::isnan(left) || std::isnan(right)) return 0;
    return signOf(left, right);
}

// Characters compare as unsigned code units.
YInt32 charOrder(YWChar left, YWChar right)
{
    return signOf(static_cast<YUInt32>(left), static_cast<YUInt32>(right));
}

// The first differing element decides: bytes {1, 5} against {1, 3} give 0, then 2. With a count of
// 0 the values are equal.
template <typename T, typename Order>
YInt32 compareElements(const void* values1, const void* values2, YInt32 count, Order order)
{
    for (YInt32 i = 0; i < count; ++i) {
        YInt32 result = order(elementAt<T>(values1, i), elementAt<T>(values2, i));
        if (result != 0) return result;
    }
    return 0;
}

YResult compareStrings(const void* values1, const void* values2, YInt32 count, YInt32* pResult)
{
    *pResult = 0;
    for (YInt32 i = 0; i < count; ++i) {
        const auto* text1 = elementAt<const YWChar*>(values1, i);
        const auto* text2 = elementAt<const YWChar*>(values2, i);
        // A slot that holds NULL compares as the empty text, so NULL and "" are equal.
        Y_RETURN_IF_FAILED(YStringCompareW(text1 != nullptr ? text1 : L"", text2 != nullptr ? text2 : L"",
                                           Y_STRING_COMPARISON_ORDINAL, pResult));
        if (*pResult != 0) break;
    }
    return Y_OK;
}

YResult compareValues(const void* values1, const void* values2, YInt32 valueType, YInt32 arrayLength,
                      YInt32* pResult)
{
    YInt32 count = elementCount(valueType, arrayLength);
    switch (elementTypeOf(valueType)) {
    case ypvtByte: *pResult = compareElements<YByte>(values1, values2, count, difference<YByte>); break;
    case ypvtSByte: *pResult = compareElements<YSByte>(values1, values2, count, difference<YSByte>); break;
    case ypvtUInt16: *pResult = compareElements<YUInt16>(values1, values2, count, difference<YUInt16>); break;
    case ypvtInt16: *pResult = compareElements<YInt16>(values1, values2, count, difference<YInt16>); break;
    case ypvtChar: *pResult = compareElements<YWChar>(values1, values2, count, charOrder); break;
    case ypvtUInt32: *pResult = compareElements<YUInt32>(values1, values2, count, signOf<YUInt32>); break;
    case ypvtInt32:
    // Booleans are compared by their stored number, so 1 and 2 differ although both are nonzero.
    case ypvtBoolean: *pResult = compareElements<YInt32>(values1, values2, count, signOf<YInt32>); break;
    case ypvtUInt64: *pResult = compareElements<YUInt64>(values1, values2, count, signOf<YUInt64>); break;
    case ypvtInt64: *pResult = compareElements<YInt64>(values1, values2, count, signOf<YInt64>); break;
    case ypvtSingle: *pResult = compareElements<YSingle>(values1, values2, count, floatOrder<YSingle>); break;
    case ypvtDouble: *pResult = compareElements<YDouble>(values1, values2, count, floatOrder<YDouble>); break;
    case ypvtString: return compareStrings(values1, values2, count, pResult);
    default:
        return y::raise(Y_ERROR_NOT_IMPLEMENTED,
                        L"Parameter value comparision is not implemented for the specified parameter type");
    }
    return Y_OK;
}

// Room for one standard value of any scalar type without touching the heap.
constexpr size_t inlineValueSize = 64;

// Asks the procedure for the number of values with index -1, then fetches each into candidate
// until one matches. The candidate buffer must hold the whole value, all array elements included.
// A negative result from the procedure is returned at once and leaves *pResult unwritten; a count
// of 0 gives Y_FALSE.
YResult findStdValue(const void* pValue, YInt32 valueType, YInt32 arrayLength,
                     YParameterGetStdValueProc getStdValueProc, void* candidate, YBool* pResult)
{
    YResult count = getStdValueProc(-1, nullptr, nullptr);
    if (count < 0) return count;
    for (YInt32 index = 0; index < count; ++index) {
        YResult result = getStdValueProc(index, candidate, nullptr);
        if (result < 0) return result;
        YInt32 order = 0;
        Y_RETURN_IF_FAILED(compareValues(pValue, candidate, valueType, arrayLength, &order));
        if (order == 0) {
            *pResult = Y_TRUE;
            return Y_OK;
        }
    }
    *pResult = Y_FALSE;
    return Y_OK;
}

YResult copyValue(const YParameterDescriptor& parameter, YByte* dst, const YByte* src)
{
    YInt32 elementType = elementTypeOf(parameter.valueType);
    YInt32 count = elementCount(parameter.valueType, parameter.arrayLength);
    if (elementType == ypvtString) {
        auto* dstTexts = reinterpret_cast<YWChar**>(dst);
        // Each target slot must hold NULL or an owned text, because storeString frees what it
        // replaces. A failure part way leaves the earlier elements already replaced.
        for (YInt32 i = 0; i < count; ++i)
            Y_RETURN_IF_FAILED(storeString(&dstTexts[i], elementAt<const YWChar*>(src, i)));
        return Y_OK;
    }
    size_t size = plainElementSize(elementType);
    if (size == 0)
        return y::raise(Y_ERROR_NOT_IMPLEMENTED,
                        L"Parameter value copy is not implemented for the specified parameter type");
    std::memcpy(dst, src, size * static_cast<size_t>(count));
    return Y_OK;
}

// Parameters whose values the engine copies: hooks copy the rest.
bool isPlainPerObject(const YParameterDescriptor& parameter)
{
    // A static value is shared by both objects, so there is nothing to copy. Members that are
    // read-only or have a hook are skipped without an error.
    return !parameter.isStatic && !parameter.isReadOnly && parameter.getProc == nullptr &&
           parameter.setProc == nullptr;
}

// Offsets are relative to the enclosing group, so the recursion moves both base pointers: a group
// at 16 with a member at 8 reaches byte 24. The first failure ends the copy and members before it
// keep their new values.
YResult copyMembers(const YParameterDescriptor& group, YByte* dst, const YByte* src)
{
    for (YInt32 i = 0; i < group.childCount; ++i) {
        const YParameterDescriptor& member = group.children[i];
        if (isGroup(member)) {
            Y_RETURN_IF_FAILED(copyMembers(member, dst + member.offset, src + member.offset));
        } else if (isPlainPerObject(member)) {
            Y_RETURN_IF_FAILED(copyValue(member, dst + member.offset, src + member.offset));
        }
    }
    return Y_OK;
}

// Walks the tree as copyMembers does, but a string with just a get hook is still freed here,
// although the copy skips it. Freed slots become NULL, so a repeated call finds nothing to free.
void freeMemberStrings(const YParameterDescriptor& group, YByte* data)
{
    for (YInt32 i = 0; i < group.childCount; ++i) {
        const YParameterDescriptor& member = group.children[i];
        if (isGroup(member)) {
            freeMemberStrings(member, data + member.offset);
        } else if (elementTypeOf(member.valueType) == ypvtString && !member.isStatic && !member.isReadOnly &&
                   member.setProc == nullptr) {
            auto* texts = reinterpret_cast<YWChar**>(data + member.offset);
            YInt32 count = elementCount(member.valueType, member.arrayLength);
            for (YInt32 j = 0; j < count; ++j) freeString(&texts[j]);
        }
    }
}

} // namespace

extern "C" {

YResult YParameterCompare(const void* pValue1, const void* pValue2, YInt32 valueType, YInt32 arrayLength,
                          YInt32* pResult)
{
    Y_CHECK_NOT_NULL(pValue1);
    Y_CHECK_NOT_NULL(pValue2);
    Y_CHECK_NOT_NULL(pResult);
    YInt32 order = 0;
    // The order goes through a local, so *pResult keeps its old value if the comparison fails.
    Y_RETURN_IF_FAILED(compareValues(pValue1, pValue2, valueType, arrayLength, &order));
    *pResult = order;
    return Y_OK;
}

YResult YParameterIsStdValue(const void* pValue, YInt32 valueType, YInt32 arrayLength,
                             YParameterGetStdValueProc getStdValueProc, YBool* pResult)
{
    Y_CHECK_NOT_NULL(pValue);
    Y_CHECK_NOT_NULL(getStdValueProc);
    Y_CHECK_NOT_NULL(pResult);
    size_t elementSize = plainElementSize(elementTypeOf(valueType));
    // Strings are refused here as well: a candidate is a plain block of bytes, and this function
    // has no handling for owned texts.
    if (elementSize == 0)
        return y::raise(Y_ERROR_NOT_IMPLEMENTED, L"Check for parameter value availability in standard values is not "
                                                 L"implemented for the specified parameter type");
    size_t size = elementSize * static_cast<size_t>(elementCount(valueType, arrayLength));
    alignas(8) YByte inlineValue[inlineValueSize] = {};
    void* candidate = inlineValue;
    // Eight doubles take 64 bytes and stay in the inline buffer; nine take 72 and go to the heap.
    // The alignment of 8 on the inline buffer suits the widest element type.
    if (size > inlineValueSize) Y_RETURN_IF_FAILED(YMemAllocZeroed(static_cast<YSizeType>(size), &candidate));
    YResult result = findStdValue(pValue, valueType, arrayLength, getStdValueProc, candidate, pResult);
    // Only a heap block differs from the inline buffer, so the address tells whether to free. The
    // result is held until then, so a failed search releases the block too.
    if (candidate != inlineValue) YMemFree(candidate);
    return result;
}

YResult YParametersCopy(const YParameterDescriptor* pParameter, void* pDstData, const void* pSrcData)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pParameter);
    Y_CHECK_NOT_NULL(pDstData);
    Y_CHECK_NOT_NULL(pSrcData);
    // Needed because copyValue uses memcpy, which does not allow source and destination to
    // overlap.
    if (pDstData == pSrcData) return Y_OK; // an object's values onto themselves
    // The given descriptor is taken as the group itself: its own offset is not applied, so both
    // pointers must already address the start of its data.
    return copyMembers(*pParameter, static_cast<YByte*>(pDstData), static_cast<const YByte*>(pSrcData));
}

YResult YParametersFreeStrings(const YParameterDescriptor* pParameter, void* pData)
{
    Y_CHECK_NOT_NULL(pParameter);
    Y_CHECK_NOT_NULL(pData);
    // Releases the texts but not the block at pData, which stays with the caller and must still be
    // valid during this call.
    freeMemberStrings(*pParameter, static_cast<YByte*>(pData));
    return Y_OK;
}

} // extern "C"
