/*
 * Keeps one shared table of creatable classes and makes objects from it by class id. The free
 * functions go through a single Registry, which starts with the built-in classes and guards its
 * list with a mutex. CoCreateInstance holds that lock only while it looks up the factory; creating
 * the object and asking it for the wanted interface come afterwards. New entries go to the end of
 * the list, which gives the queries by kind their registration order.
 */
#include "platform/media/registry.h"

#include "platform/media/capture_graph_builder.h"
#include "platform/media/com_ptr.h"
#include "platform/media/filter_graph.h"
#include "platform/media/interfaces.h"
#include "platform/media/null_renderer.h"
#include "platform/media/reference_clock.h"

#include <algorithm>
#include <mutex>

namespace media {

namespace {

class Registry {
public:
    Registry()
    {
        classes_.push_back({CLSID_FilterGraph, L"Filter Graph", createFilterGraph, ClassKind::plain});
        classes_.push_back({CLSID_NullRenderer, L"Null Renderer", createNullRenderer, ClassKind::plain});
        classes_.push_back({CLSID_SystemClock, L"System Clock", createSystemClock, ClassKind::plain});
        classes_.push_back({CLSID_CaptureGraphBuilder2, L"Capture Graph Builder", createCaptureGraphBuilder, ClassKind::plain});
    }

    HRESULT add(RegisteredClass entry)
    {
        // The duplicate check and the insertion share one lock, so two threads cannot both add the
        // same id.
        std::lock_guard lock(mutex_);
        if (find(entry.clsid) != classes_.end()) return E_INVALIDARG;
        classes_.push_back(std::move(entry));
        return S_OK;
    }

    HRESULT remove(const CLSID& clsid)
    {
        std::lock_guard lock(mutex_);
        auto entry = find(clsid);
        if (entry == classes_.end()) return S_FALSE;
        classes_.erase(entry);
        return S_OK;
    }

    ClassFactory factoryOf(const CLSID& clsid)
    {
        std::lock_guard lock(mutex_);
        auto entry = find(clsid);
        return entry == classes_.end() ? nullptr : entry->factory;
    }

    std::vector<RegisteredClass> ofKind(ClassKind kind)
    {
        std::lock_guard lock(mutex_);
        std::vector<RegisteredClass> result;
        std::copy_if(classes_.begin(), classes_.end(), std::back_inserter(result),
                     [&](const RegisteredClass& entry) { return entry.kind == kind; });
        return result;
    }

private:
    // The caller must hold mutex_ and finish with the iterator before releasing it, since an add
    // or remove may invalidate it.
    std::vector<RegisteredClass>::iterator find(const CLSID& clsid)
    {
        return std::find_if(classes_.begin(), classes_.end(),
                            [&](const RegisteredClass& entry) { return entry.clsid == clsid; });
    }

    std::mutex mutex_;
    std::vector<RegisteredClass> classes_;
};

Registry& registry()
{
    // Built once, on the first call, even if several threads arrive together, so classes can be
    // registered during static initialisation too.
    static Registry instance;
    return instance;
}

} // namespace

HRESULT registerMediaClass(const CLSID& clsid, const wchar_t* name, ClassFactory factory, ClassKind kind)
{
    if (factory == nullptr) return E_INVALIDARG;
    // A wstring cannot be built from a null pointer, so a missing name becomes an empty one.
    return registry().add({clsid, name != nullptr ? name : L"", factory, kind});
}

HRESULT unregisterMediaClass(const CLSID& clsid)
{
    return registry().remove(clsid);
}

std::vector<RegisteredClass> mediaClassesOfKind(ClassKind kind)
{
    return registry().ofKind(kind);
}

std::vector<RegisteredClass> intermediateMediaClasses()
{
    return mediaClassesOfKind(ClassKind::intermediate);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t, const IID& iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ClassFactory factory = registry().factoryOf(clsid);
    if (factory == nullptr) return REGDB_E_CLASSNOTREG;
    ComPtr<IUnknown> instance;
    // Runs outside the registry's lock, so a factory may itself create or register classes.
    HRESULT hr = factory(instance.put());
    if (FAILED(hr)) return hr;
    // The query adds the caller's reference; instance then drops the creator's, which leaves no
    // object behind if the interface is refused.
    return instance->QueryInterface(iid, object);
}

} // namespace media
