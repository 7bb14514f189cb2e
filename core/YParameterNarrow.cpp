// The narrow forms of the parameter get and set: texts and characters converted between
// UTF-8 and the wide forms that the engine stores. Every temporary wide copy is wiped
// before it is freed, since string parameters may hold secrets.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YParameterStorage.h"
#include "core/YStrings.h"

#include <cstdint>

namespace {

using namespace y::parameters;

// The requests that read a value of the parameter's own type.
bool readsValue(YInt32 code)
{
    // YParameterGetA forwards codes outside this set to the wide get without conversion, apart
    // from the two name codes that it handles first.
    return code == ypcValue || code == ypcMinValue || code == ypcMaxValue || code == ypcStdValue;
}

// A zero-filled block of count elements (at least one, so that it is never NULL).
template <typename T>
YResult allocElements(YInt32 count, T** ppBlock)
{
    // A count of 0 or below still gives one element, and widening to 64 bits before the check
    // keeps a large count from wrapping. Callers rely on the zero fill: an unfilled text reads as
    // empty and an unfilled pointer slot as NULL.
    auto elements = static_cast<YUInt64>(count > 0 ? count : 1);
    if (elements > Y_SIZE_TYPE_MAX / sizeof(T)) return y::raise(Y_ERROR_OUT_OF_MEMORY);
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(static_cast<YSizeType>(elements * sizeof(T)), &block));
    *ppBlock = static_cast<T*>(block);
    return Y_OK;
}

// Frees an array of wide copies (entries may be NULL), wiping each.
void freeWideCopies(YWChar** copies, YInt32 count)
{
    if (copies == nullptr) return;
    for (YInt32 i = 0; i < count; ++i) freeString(&copies[i]);
    YMemFree(copies);
}

// Binds root, data and id once, so that the measuring call and the later fetching call of a helper
// address the same value. It owns nothing: both pointers must outlive it.
struct Target {
    const YParameterDescriptor* root;
    void* rootData;
    YParameterId id;

    YResult getW(void* pValue) const { return YParameterGetW(root, rootData, id, pValue); }
    YResult setW(const void* pValue) const { return YParameterSetW(root, rootData, id, pValue); }
};

// One text by the text-out rule: measured, got wide, converted into szValue.
YResult getTextA(const Target& target, char* szValue)
{
    // The NULL call asks for the length in wide units without the terminator, hence the length + 1
    // below: a text of 5 units gets a block of 6.
    YResult length = target.getW(nullptr);
    if (length < 0) return length;
    YWChar* text = nullptr;
    Y_RETURN_IF_FAILED(allocElements(length + 1, &text));
    YResult result = target.getW(text);
    // The wide text is fetched even when szValue is NULL, because the UTF-8 length cannot be
    // derived from the wide one: "é" is one wide unit but two bytes.
    if (result >= 0) result = YStringWToUtf8(text, szValue);
    // Reached after a failed get or conversion too. The block started zero-filled, so freeString
    // finds a terminator even if nothing was written.
    freeString(&text);
    return result;
}

// Each element into its UTF-8 buffer; a NULL buffer receives the UTF-8 length.
YResult convertTextsToUtf8(YWChar* const* texts, YInt32 count, char** buffers)
{
    for (YInt32 i = 0; i < count; ++i) {
        YResult length = YStringWToUtf8(texts[i], buffers[i]);
        if (length < 0) return length;
        // The caller reads the length back out of its own pointer slot, which then holds a number
        // and not an address. Slots with a buffer keep their pointer, and one call may mix both
        // kinds.
        if (buffers[i] == nullptr) buffers[i] = reinterpret_cast<char*>(static_cast<intptr_t>(length));
    }
    return Y_OK;
}

// Makes two gets into the same wide array: the first collects lengths, the second fills blocks
// allocated from them. Texts of 2 and 0 units lead to blocks of 3 and 1 elements.
YResult getTextArrayA(const Target& target, YInt32 count, char** buffers)
{
    YWChar** texts = nullptr;
    Y_RETURN_IF_FAILED(allocElements(count, &texts));
    YResult result = target.getW(texts); // NULL entries: each slot receives its text's length
    for (YInt32 i = 0; i < count; ++i) {
        auto length = static_cast<YInt32>(reinterpret_cast<intptr_t>(texts[i]));
        // The slot holds a length here, so it is cleared before an allocation can fail. The loop
        // also runs on after an error, since freeWideCopies would otherwise take a leftover length
        // for an address and free it.
        texts[i] = nullptr;
        if (result >= 0) result = allocElements(length + 1, &texts[i]);
    }
    if (result >= 0) result = target.getW(texts);
    if (result >= 0) result = convertTextsToUtf8(texts, count, buffers);
    freeWideCopies(texts, count);
    return result < 0 ? result : Y_OK;
}

YResult getCharsA(const Target& target, const YParameterDescriptor& parameter, char* pValue)
{
    if (!isArray(parameter.valueType)) {
        YWChar value = 0;
        YResult result = target.getW(&value);
        if (result < 0) return result;
        YResult converted = YCharWToUtf8(value, pValue);
        // Keeps the status of the get, which may be a positive success code, unless the conversion
        // failed.
        return converted < 0 ? converted : result;
    }
    YInt32 count = elementCount(parameter.valueType, parameter.arrayLength);
    YWChar* chars = nullptr;
    Y_RETURN_IF_FAILED(allocElements(count, &chars));
    YResult result = target.getW(chars);
    if (result >= 0) {
        YResult converted = YCharsWToUtf8(chars, pValue, count);
        if (converted < 0) result = converted;
    }
    YMemFree(chars);
    return result;
}

YResult setTextA(const Target& target, const char* value)
{
    YWChar* text = nullptr;
    Y_RETURN_IF_FAILED(YStringUtf8ToWDup(value, &text));
    YResult result = target.setW(text);
    freeString(&text);
    return result;
}

YResult setTextArrayA(const Target& target, YInt32 count, const char* const* values)
{
    YWChar** texts = nullptr;
    Y_RETURN_IF_FAILED(allocElements(count, &texts));
    YResult result = Y_OK;
    // Stops at the first failed conversion, and setW is then not called. Slots not reached are
    // still NULL from the zero fill, which freeWideCopies accepts.
    for (YInt32 i = 0; i < count && result >= 0; ++i) result = YStringUtf8ToWDup(values[i], &texts[i]);
    if (result >= 0) result = target.setW(texts);
    freeWideCopies(texts, count);
    return result;
}

YResult setCharsA(const Target& target, const YParameterDescriptor& parameter, const char* value)
{
    if (!isArray(parameter.valueType)) {
        YWChar single = 0;
        // In UTF-8 a single byte can carry just the ASCII range, so a character of two or more
        // bytes cannot be passed through this branch.
        Y_RETURN_IF_FAILED(YCharUtf8ToW(value, 1, &single)); // one byte: one character
        return target.setW(&single);
    }
    // count UTF-8 bytes give at most count wide units; units not produced stay 0.
    YInt32 count = elementCount(parameter.valueType, parameter.arrayLength);
    YWChar* chars = nullptr;
    // With count 4 and the bytes of "aéb" (1 + 2 + 1), three units are produced and the fourth
    // stays 0, so setW still receives a full array.
    Y_RETURN_IF_FAILED(allocElements(count, &chars));
    YResult result = YCharsUtf8ToW(value, chars, count);
    if (result >= 0) result = target.setW(chars);
    YMemFree(chars);
    return result;
}

} // namespace

extern "C" {

YResult YParameterGetA(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, void* pValue)
{
    const Target target{pRootParameter, pRootParameterData, parameterId};
    YInt32 code = codeOf(parameterId);
    // Names are texts whatever the parameter's own type is, so they are handled before the lookup
    // and need no descriptor.
    if (code == ypcName || code == ypcStdValueName) return getTextA(target, static_cast<char*>(pValue));
    const YParameterDescriptor* parameter = nullptr;
    if (!readsValue(code) || !YParameterFind(pRootParameter, pRootParameterData, numberOf(parameterId), &parameter,
                                             nullptr))
        return target.getW(pValue);

    YInt32 elementType = elementTypeOf(parameter->valueType);
    // Tested before the NULL check because NULL is a valid request for a single text: it asks for
    // the UTF-8 length.
    if (elementType == ypvtString && !isArray(parameter->valueType))
        return getTextA(target, static_cast<char*>(pValue));
    if (pValue == nullptr) return target.getW(pValue); // refused there
    if (elementType == ypvtString)
        return getTextArrayA(target, elementCount(parameter->valueType, parameter->arrayLength),
                             static_cast<char**>(pValue));
    if (elementType == ypvtChar) return getCharsA(target, *parameter, static_cast<char*>(pValue));
    return target.getW(pValue);
}

YResult YParameterSetA(const YParameterDescriptor* pRootParameter, void* pRootParameterData,
                       YParameterId parameterId, const void* pValue)
{
    const Target target{pRootParameter, pRootParameterData, parameterId};
    const YParameterDescriptor* parameter = nullptr;
    // The shift leaves the index and code fields: id 0x00000007 passes, while 0x01000007 has code
    // 1 and goes to the wide set unconverted. A NULL value takes the same way, so the helpers
    // below can use pValue without a check.
    if (pValue == nullptr || (parameterId >> 16) != 0 ||
        !YParameterFind(pRootParameter, pRootParameterData, numberOf(parameterId), &parameter, nullptr))
        return target.setW(pValue);

    YInt32 elementType = elementTypeOf(parameter->valueType);
    YInt32 count = elementCount(parameter->valueType, parameter->arrayLength);
    bool array = isArray(parameter->valueType);
    if (elementType == ypvtString && !array) return setTextA(target, static_cast<const char*>(pValue));
    if (elementType == ypvtString) return setTextArrayA(target, count, static_cast<const char* const*>(pValue));
    if (elementType == ypvtChar) return setCharsA(target, *parameter, static_cast<const char*>(pValue));
    return target.setW(pValue);
}

} // extern "C"
