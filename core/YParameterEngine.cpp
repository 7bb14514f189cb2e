// The parameter engine's search, get and set over a descriptor tree (wide texts).
#include "core/YCheck.h"
#include "core/YParameterStorage.h"
#include "core/YStrings.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace y::parameters;

// Finds a parameter in a descriptor tree and answers reads and writes of it. A parameter id
// carries a number, a code and an index: the number drives a depth-first search that also yields
// the data of the enclosing group, and the code selects what a read returns. A write takes the
// bare number only, and passes the bounds and the standard values before anything is stored. Both
// directions prefer the descriptor's own procedure to direct access to storage. Requests about the
// descriptor alone work without instance data.
YResult raiseParameter(const YWChar* message) { return y::raise(Y_ERROR_PARAMETER, message); }
YResult codeNotSupported() { return raiseParameter(L"Parameter code not supported for the specified parameter"); }
YResult indexOutOfRange() { return raiseParameter(L"Parameter index is out of range for the specified parameter"); }
YResult noObjectData() { return y::raiseNull(L"pRootParameterData"); }

// Searches depth first, a parent before its children, and the first match wins. The data returned
// is what the found parameter's offset is relative to. For a root at offset 0 over data D, with a
// group at offset 8 and in it a leaf at offset 4, finding the leaf gives D+8, with the 4 still to
// be added.
bool findIn(const YParameterDescriptor& parameter, void* data, YUInt16 number, const YParameterDescriptor** ppFound,
            void** ppEnclosingData)
{
    if (parameter.id == number) {
        *ppFound = &parameter;
        *ppEnclosingData = data;
        return true;
    }
    if (parameter.childCount <= 0 || parameter.children == nullptr) return false;
    // Null data has to stay null on the way down: with an offset added it would pass the later
    // null checks as if it were an instance.
    void* ownData = data != nullptr ? static_cast<YByte*>(data) + parameter.offset : nullptr;
    for (YInt32 i = 0; i < parameter.childCount; ++i)
        if (findIn(parameter.children[i], ownData, number, ppFound, ppEnclosingData)) return true;
    return false;
}

YResult needsValue(const void* pValue) { return pValue == nullptr ? y::raiseNull(L"pValue") : Y_OK; }

// Reads of a value: a single string follows the text-out rule, where a NULL buffer asks
// for the length.
YResult needsValueOrText(const YParameterDescriptor& parameter, const void* pValue)
{
    return isSingleString(parameter.valueType) ? Y_OK : needsValue(pValue);
}

YResult writeInt32(void* pValue, YInt32 value)
{
    *static_cast<YInt32*>(pValue) = value;
    return Y_OK;
}

// A stored null text reads as an empty one. The result is a length, or negative on failure.
YResult copyText(const YWChar* text, YWChar* buffer) { return YStringCopyW(text != nullptr ? text : L"", buffer); }

// Copies a value (or a bound) from its storage into the caller's pValue.
YResult copyOut(const YParameterDescriptor& parameter, const void* storage, void* pValue)
{
    // Storage of a string type holds pointers to texts, one for each element; other types hold the
    // values themselves. Bounds have the same layout, which is why getBound can use this function
    // too.
    YInt32 elementType = elementTypeOf(parameter.valueType);
    YInt32 count = elementCount(parameter.valueType, parameter.arrayLength);
    if (elementType == ypvtString) {
        auto* texts = static_cast<YWChar* const*>(storage);
        if (!isArray(parameter.valueType)) return copyText(texts[0], static_cast<YWChar*>(pValue));
        auto* buffers = static_cast<YWChar**>(pValue);
        // For a string array the caller passes an array of buffers. An element whose buffer is
        // null gets its text length written into the pointer slot itself, so a length of 5 leaves
        // the pointer value 5 there. A failure part way leaves the earlier elements already
        // filled.
        for (YInt32 i = 0; i < count; ++i) {
            YResult length = copyText(texts[i], buffers[i]);
            if (length < 0) return length;
            if (buffers[i] == nullptr) buffers[i] = reinterpret_cast<YWChar*>(static_cast<intptr_t>(length));
        }
        return Y_OK;
    }
    size_t size = plainElementSize(elementType);
    // A size of zero means that the element type has no plain form that could be copied byte by
    // byte.
    if (size == 0)
        return y::raise(Y_ERROR_NOT_IMPLEMENTED,
                        L"Parameter value retrieval is not implemented for the specified parameter type");
    // The caller's block must hold all elements: 3 elements of 4 bytes copy 12 bytes.
    std::memcpy(pValue, storage, size * static_cast<size_t>(count));
    return Y_OK;
}

YResult getValue(const YParameterDescriptor& parameter, void* enclosingData, void* pValue)
{
    if (isGroup(parameter)) return codeNotSupported();
    Y_RETURN_IF_FAILED(needsValueOrText(parameter, pValue));
    // A static parameter needs no instance, so its getProc may be called with null data.
    if (!parameter.isStatic && enclosingData == nullptr) return noObjectData();
    // The procedure receives the enclosing data, not the address of the value.
    if (parameter.getProc != nullptr) return parameter.getProc(enclosingData, pValue);
    return copyOut(parameter, valueAddress(parameter, enclosingData), pValue);
}

YResult getBound(const YParameterDescriptor& parameter, const void* bound, void* pValue)
{
    // A missing bound is reported as an unsupported code. No instance data is asked for, since
    // bounds belong to the descriptor.
    if (isGroup(parameter) || bound == nullptr) return codeNotSupported();
    Y_RETURN_IF_FAILED(needsValueOrText(parameter, pValue));
    return copyOut(parameter, bound, pValue);
}

bool hasStdValues(const YParameterDescriptor& parameter)
{
    return !isGroup(parameter) && !isArray(parameter.valueType) && parameter.getStdValueProc != nullptr;
}

YResult getStdValueRequest(const YParameterDescriptor& parameter, YInt32 code, YInt32 index, void* pValue)
{
    if (!hasStdValues(parameter)) return codeNotSupported();
    if (code == ypcStdValueCount) Y_RETURN_IF_FAILED(needsValue(pValue));
    // Index -1 with no outputs asks the procedure for the number of its values; a negative answer
    // is an error and is passed on.
    YResult count = parameter.getStdValueProc(-1, nullptr, nullptr);
    if (count < 0) return count;
    if (code == ypcStdValueCount) {
        writeInt32(pValue, count);
        // The count goes out twice, in pValue and as the result: 3 standard values write 3 and
        // return 3, where the other number requests return Y_OK.
        return count;
    }
    // With 3 values, index 2 is the last one accepted and index 3 is refused.
    if (index >= count) return indexOutOfRange();
    // No null check here: a name is text, and the procedure gets the caller's buffer as it is.
    if (code == ypcStdValueName) return parameter.getStdValueProc(index, nullptr, static_cast<YWChar*>(pValue));
    Y_RETURN_IF_FAILED(needsValueOrText(parameter, pValue));
    return parameter.getStdValueProc(index, pValue, nullptr);
}

YResult getSubParameterRequest(const YParameterDescriptor& parameter, YInt32 code, YInt32 index, void* pValue)
{
    if (!isGroup(parameter)) return codeNotSupported();
    if (code == ypcSubParameterCount) {
        Y_RETURN_IF_FAILED(needsValue(pValue));
        return writeInt32(pValue, parameter.childCount);
    }
    // The index is checked before pValue, so a bad index is reported even when pValue is null.
    if (index >= parameter.childCount) return indexOutOfRange();
    // An id is written as 16 bits, whereas the count above is written as 32 bits; the caller's
    // variable has to match the code.
    Y_RETURN_IF_FAILED(needsValue(pValue));
    *static_cast<YUInt16*>(pValue) = parameter.children[index].id;
    return Y_OK;
}

// The requests that answer with a flag or a number about a non-group parameter.
YResult getFlag(const YParameterDescriptor& parameter, bool flag, void* pValue)
{
    // A group is refused before pValue is looked at, so callers get the same error with or without
    // a buffer.
    if (isGroup(parameter)) return codeNotSupported();
    Y_RETURN_IF_FAILED(needsValue(pValue));
    return writeInt32(pValue, flag ? 1 : 0);
}

YResult getRequest(const YParameterDescriptor& parameter, void* enclosingData, YInt32 code, YInt32 index,
                   void* pValue)
{
    switch (code) {
    case ypcValue: return getValue(parameter, enclosingData, pValue);
    // Unlike the flags below, the value type is also answered for a group.
    case ypcValueType:
        Y_RETURN_IF_FAILED(needsValue(pValue));
        return writeInt32(pValue, parameter.valueType);
    case ypcIsStatic: return getFlag(parameter, parameter.isStatic != 0, pValue);
    case ypcIsReadOnly: return getFlag(parameter, parameter.isReadOnly != 0, pValue);
    case ypcName:
        // A parameter numbered 0 has no name to ask for, even if its descriptor holds one.
        if (parameter.id == 0) return codeNotSupported();
        return copyText(parameter.name, static_cast<YWChar*>(pValue));
    case ypcArrayLength:
        if (!isArray(parameter.valueType)) return codeNotSupported();
        Y_RETURN_IF_FAILED(needsValue(pValue));
        return writeInt32(pValue, parameter.arrayLength);
    case ypcHasMinValue: return getFlag(parameter, parameter.minValue != nullptr, pValue);
    case ypcMinValue: return getBound(parameter, parameter.minValue, pValue);
    case ypcHasMaxValue: return getFlag(parameter, parameter.maxValue != nullptr, pValue);
    case ypcMaxValue: return getBound(parameter, parameter.maxValue, pValue);
    case ypcHasStdValues:
        // An array is refused here instead of being answered with 0, in line with hasStdValues,
        // which rules arrays out.
        if (isArray(parameter.valueType)) return codeNotSupported();
        return getFlag(parameter, parameter.getStdValueProc != nullptr, pValue);
    case ypcStdValueCount:
    case ypcStdValue:
    case ypcStdValueName: return getStdValueRequest(parameter, code, index, pValue);
    case ypcSubParameterCount:
    case ypcSubParameterId: return getSubParameterRequest(parameter, code, index, pValue);
    default: return raiseParameter(L"Unknown parameter code specified");
    }
}

// YParameterGetW refuses a non-zero index for the codes that are not listed here.
bool takesIndex(YInt32 code) { return code == ypcStdValue || code == ypcStdValueName || code == ypcSubParameterId; }

// Minimum, maximum and standard values; value is in storage form.
YResult checkAllowed(const YParameterDescriptor& parameter, const void* value)
{
    // Both bounds are inclusive: with a minimum of 0 and a maximum of 10, the values 0 and 10 pass
    // while -1 and 11 are refused. A failed comparison ends the check with its own error, so the
    // value is not stored.
    YInt32 order = 0;
    if (parameter.minValue != nullptr) {
        Y_RETURN_IF_FAILED(
            YParameterCompare(value, parameter.minValue, parameter.valueType, parameter.arrayLength, &order));
        if (order < 0)
            return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Value pValue points to is less than minimal parameter value");
    }
    if (parameter.maxValue != nullptr) {
        Y_RETURN_IF_FAILED(
            YParameterCompare(value, parameter.maxValue, parameter.valueType, parameter.arrayLength, &order));
        if (order > 0)
            return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                            L"Value pValue points to is greater than maximal parameter value");
    }
    // A list marked as suggested only is an offer to the caller, and values outside it are
    // accepted.
    if (parameter.getStdValueProc != nullptr && !parameter.stdValuesSuggestedOnly) {
        YBool isStdValue = Y_FALSE;
        Y_RETURN_IF_FAILED(YParameterIsStdValue(value, parameter.valueType, parameter.arrayLength,
                                                parameter.getStdValueProc, &isStdValue));
        if (!isStdValue)
            return y::raise(Y_ERROR_ARGUMENT, L"Value pValue points to is not in parameter standard values list");
    }
    return Y_OK;
}

// Expects a value that checkAllowed has passed. A single string arrives as the text itself, a
// string array as an array of texts, and anything else as plain bytes.
YResult storeValue(const YParameterDescriptor& parameter, void* storage, const void* pValue)
{
    YInt32 elementType = elementTypeOf(parameter.valueType);
    YInt32 count = elementCount(parameter.valueType, parameter.arrayLength);
    auto* slots = static_cast<YWChar**>(storage);
    if (elementType == ypvtString && !isArray(parameter.valueType))
        return storeString(slots, static_cast<const YWChar*>(pValue));
    if (elementType == ypvtString) {
        auto* texts = static_cast<const YWChar* const*>(pValue);
        // Elements are replaced one at a time, so a failure part way leaves the earlier ones with
        // their new texts.
        for (YInt32 i = 0; i < count; ++i) Y_RETURN_IF_FAILED(storeString(&slots[i], texts[i]));
        return Y_OK;
    }
    size_t size = plainElementSize(elementType);
    if (size == 0)
        return y::raise(Y_ERROR_NOT_IMPLEMENTED,
                        L"Parameter value set is not implemented for the specified parameter type");
    std::memmove(storage, pValue, size * static_cast<size_t>(count)); // the value may be the stored one
    return Y_OK;
}

YResult findOrRaise(const YParameterDescriptor* root, void* rootData, YParameterId parameterId,
                    const YParameterDescriptor** ppFound, void** ppEnclosingData)
{
    if (YParameterFind(root, rootData, numberOf(parameterId), ppFound, ppEnclosingData)) return Y_OK;
    return raiseParameter(L"Parameter with the specified id not found");
}

} // namespace

extern "C" {

// Both outputs are optional and become null when nothing is found. The enclosing data can be null
// after a successful search too, when pData was null, so only the result tells whether the
// parameter exists.
YBool YParameterFind(const YParameterDescriptor* pParameter, void* pData, YUInt16 number,
                     const YParameterDescriptor** ppFound, void** ppEnclosingData)
{
    const YParameterDescriptor* found = nullptr;
    void* enclosingData = nullptr;
    bool isFound = pParameter != nullptr && findIn(*pParameter, pData, number, &found, &enclosingData);
    if (ppFound != nullptr) *ppFound = found;
    if (ppEnclosingData != nullptr) *ppEnclosingData = enclosingData;
    return isFound ? Y_TRUE : Y_FALSE;
}

YResult YParameterGetW(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, void* pValue)
{
    Y_CHECK_NOT_NULL(pRootParameter);
    const YParameterDescriptor* parameter = nullptr;
    void* enclosingData = nullptr;
    Y_RETURN_IF_FAILED(findOrRaise(pRootParameter, pRootParameterData, parameterId, &parameter, &enclosingData));
    YInt32 code = codeOf(parameterId), index = indexOf(parameterId);
    // The check follows the search, so an unknown number is reported before a misplaced index.
    if (index != 0 && !takesIndex(code))
        return raiseParameter(L"Parameter index not supported for the specified parameter");
    return getRequest(*parameter, enclosingData, code, index, pValue);
}

YResult YParameterSetW(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(pRootParameter);
    // Only the low 16 bits may be set: 0x0005 addresses parameter 5, while 0x10005 is refused
    // before any search.
    if ((parameterId >> 16) != 0) return raiseParameter(L"Parameter code or index is not zero");
    const YParameterDescriptor* parameter = nullptr;
    void* enclosingData = nullptr;
    Y_RETURN_IF_FAILED(findOrRaise(pRootParameter, pRootParameterData, parameterId, &parameter, &enclosingData));
    if (isGroup(*parameter)) return raiseParameter(L"Setting value for struct parameter is not supported");
    if (parameter->isReadOnly) return y::raise(Y_ERROR_PARAMETER_READ_ONLY);
    // Null is let through for a single string only, and reaches the checks and the store as a null
    // text.
    if (pValue == nullptr && !isSingleString(parameter->valueType)) return y::raiseNull(L"pValue");
    // Tested before the checks and the setter, so a non-static parameter is never written without
    // an instance.
    if (!parameter->isStatic && enclosingData == nullptr) return noObjectData();

    // Bounds and standard values are compared in storage form: a single string's text
    // through a pointer to it.
    const auto* text = static_cast<const YWChar*>(pValue);
    // The address of the local is enough, because the value is only compared during the call
    // below.
    const void* value = isSingleString(parameter->valueType) ? static_cast<const void*>(&text) : pValue;
    // Nothing has been changed up to here, so a refused value leaves the stored one as it was.
    Y_RETURN_IF_FAILED(checkAllowed(*parameter, value));

    // The setter gets the caller's pValue, not the storage form, and takes over completely:
    // storeValue does not run after it. For a static parameter enclosingData may be null.
    if (parameter->setProc != nullptr) return parameter->setProc(enclosingData, pValue);
    return storeValue(*parameter, valueAddress(*parameter, enclosingData), pValue);
}

} // extern "C"
