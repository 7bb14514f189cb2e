/*
 * Keeps one wrapper for each native image format in a table that lasts as long as the process, so
 * that equal handles lead to the same wrapper object. The staticLifetime object fills the table
 * during static initialisation through InitializeStatics and empties it at exit through
 * ReleaseStatics. FromHandle searches the table and creates nothing; the collection uses it to
 * turn the registry's handles into wrappers.
 */
#include "gui/wxYImageFormat.h"

#include "gui/wxYException.h"

#include <array>
#include <cstdio>

namespace Yarvelle::Images {

wxIMPLEMENT_ABSTRACT_CLASS(wxYImageFormat, wxYObject);

namespace {

// Must stay above staticLifetime: objects in one source file are initialised in order, and the
// wrappers made there need this type.
const HYType imageFormatType = YImageFormatTypeDescriptor();

// The format getters in the registry's order.
constexpr std::array<YResult (*)(HYImageFormat*), 7> formatGetters = {
    YImageFormatGetBmp,  YImageFormatGetTiff,  YImageFormatGetJpeg,    YImageFormatGetPng,
    YImageFormatGetWsq,  YImageFormatGetIHead, YImageFormatGetJpeg2000,
};

// The static wrappers, with their native handles beside them for the lookup.
struct StaticFormats {
    // Both arrays use the index of formatGetters, so one index ties getter, handle and wrapper
    // together.
    std::array<HYImageFormat, formatGetters.size()> handles{};
    std::array<wxYImageFormat*, formatGetters.size()> wrappers{};
    wxYImageFormat::ImageFormatCollection* collection = nullptr;
};

StaticFormats& statics()
{
    // First used inside StaticLifetime's constructor, so it is complete before that object and
    // destroyed after it. ReleaseStatics therefore still finds it alive at exit.
    static StaticFormats formats;
    return formats;
}

// Makes the statics before the application starts and releases them at process exit. A
// failure here cannot reach a caller: it is reported and the formats stay unwrapped.
struct StaticLifetime {
    StaticLifetime()
    {
        try {
            wxYImageFormat::InitializeStatics();
        } catch (wxYException* exception) {
            // The exception is thrown as a pointer, so the handler has to delete it after
            // reporting.
            std::fprintf(stderr, "Image formats are not available: %s\n", exception->GetMessage().utf8_str().data());
            delete exception;
        }
    }
    ~StaticLifetime() { wxYImageFormat::ReleaseStatics(); }
} staticLifetime;

} // namespace

HYType wxYImageFormat::NativeType() { return imageFormatType; }

wxYImageFormat::ImageFormatCollection::ImageFormatCollection()
    : wxYObjectStaticReadOnlyCollection<wxYImageFormat>(
          YImageFormatGetFormatCount, YImageFormatGetFormat, wxYImageFormat::FromHandle, false)
{
}

wxYImageFormat::wxYImageFormat(HYImageFormat handle) : wxYObject(handle, imageFormatType, false) {}

wxYImageFormat* wxYImageFormat::FromHandle(HYImageFormat handle)
{
    if (handle == nullptr) wxYException::RaiseArgumentNull(L"handle");
    const StaticFormats& formats = statics();
    for (size_t i = 0; i < formats.handles.size(); ++i)
        if (formats.handles[i] == handle && formats.wrappers[i] != nullptr) return formats.wrappers[i];
    wxYException::RaiseArgumentWithoutParameter(L"Unknown YImageFormat handle");
}

wxYImageFormat::ImageFormatCollection* wxYImageFormat::GetImageFormats() { return statics().collection; }

void wxYImageFormat::InitializeStatics()
{
    // Lets a repeated call start from an empty table without leaking. Wrapper pointers obtained
    // earlier become invalid.
    ReleaseStatics();
    StaticFormats& formats = statics();
    for (size_t i = 0; i < formatGetters.size(); ++i) {
        HYImageFormat handle = nullptr;
        // A failure here leaves the wrappers made so far in the table and the collection NULL.
        wxYException::CheckResult(formatGetters[i](&handle));
        formats.handles[i] = handle;
        if (handle != nullptr) formats.wrappers[i] = new wxYImageFormat(handle);
    }
    formats.collection = new ImageFormatCollection();
}

void wxYImageFormat::ReleaseStatics()
{
    StaticFormats& formats = statics();
    delete formats.collection;
    formats.collection = nullptr;
    // Tests i before decrementing it, so the unsigned index runs from 6 down to 0 and stops
    // without wrapping round. Cleared entries make a second call harmless.
    for (size_t i = formats.wrappers.size(); i-- > 0;) {
        delete formats.wrappers[i];
        formats.wrappers[i] = nullptr;
        formats.handles[i] = nullptr;
    }
}

} // namespace Yarvelle::Images
