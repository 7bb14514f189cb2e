/*
 * Finds pins by direction, category and major type, and uses them to wire up a capture graph.
 * FindPin is the core: RenderStream uses it to pick a free output and, through connectToFilter, a
 * free input, then leaves the connecting to the graph. SetFiltergraph must come before
 * RenderStream, whereas FindPin and FindInterface work without a graph.
 */
#include "platform/media/capture_graph_builder.h"

#include "platform/media/com_ptr.h"
#include "platform/media/pin_helpers.h"

namespace media {

namespace {

bool hasCategory(IPin* pin, const GUID& category)
{
    ComPtr<IKsPropertySet> properties = ComPtr<IPin>(pin).as<IKsPropertySet>();
    GUID found{};
    uint32_t returned = 0;
    // A pin without the property set, or one that fails the query, counts as having no category
    // and so never matches a specific one.
    return properties &&
           SUCCEEDED(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &found, sizeof found, &returned)) &&
           found == category;
}

bool carriesMajorType(IPin* pin, const GUID& major)
{
    AM_MEDIA_TYPE connection{};
    // A connected pin is judged by its agreed type alone, even if it could offer others. Only an
    // unconnected pin has its offered types searched.
    if (SUCCEEDED(pin->ConnectionMediaType(&connection))) {
        const bool carries = connection.majortype == major;
        FreeMediaType(connection);
        return carries;
    }
    ComPtr<IEnumMediaTypes> types;
    if (FAILED(pin->EnumMediaTypes(types.put()))) return false;
    for (;;) {
        AM_MEDIA_TYPE* type = nullptr;
        uint32_t fetched = 0;
        if (types->Next(1, &type, &fetched) != S_OK || fetched != 1) return false;
        const bool carries = type->majortype == major;
        // Each type fetched belongs to this loop, so it is freed before either way out; only the
        // result of the comparison is kept.
        DeleteMediaType(type);
        if (carries) return true;
    }
}

// The pins of source (a filter, or a pin standing for itself).
std::vector<ComPtr<IPin>> pinsOfSource(IUnknown* source)
{
    if (ComPtr<IBaseFilter> filter = ComPtr<IUnknown>(source).as<IBaseFilter>()) return pinsOf(filter.get());
    if (ComPtr<IPin> pin = ComPtr<IUnknown>(source).as<IPin>()) return {pin};
    return {};
}

class CaptureGraphBuilder final : public MediaObject, public ICaptureGraphBuilder2 {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_ICaptureGraphBuilder2) return getInterface(static_cast<ICaptureGraphBuilder2*>(this), object);
        return MediaObject::QueryInterface(iid, object);
    }

    HRESULT SetFiltergraph(IGraphBuilder* graph) override
    {
        if (graph == nullptr) return E_POINTER;
        // The graph can be set only once; a second call is refused, even with the same graph.
        if (graph_) return E_UNEXPECTED;
        graph_ = graph;
        return S_OK;
    }

    HRESULT GetFiltergraph(IGraphBuilder** graph) override
    {
        if (graph == nullptr) return E_POINTER;
        *graph = graph_.get();
        if (!graph_) return E_UNEXPECTED;
        // The caller gets its own reference, as the builder keeps the one in graph_.
        graph_->AddRef();
        return S_OK;
    }

    HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, const IID& iid,
                          void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (filter == nullptr) return E_POINTER;
        // The filter itself is asked first, whatever the category and type; these only narrow the
        // search of its output pins.
        if (SUCCEEDED(filter->QueryInterface(iid, object))) return S_OK;
        for (const ComPtr<IPin>& pin : pinsOf(filter)) {
            if (directionOf(pin.get()) != PINDIR_OUTPUT || !matches(pin.get(), category, type)) continue;
            if (SUCCEEDED(pin->QueryInterface(iid, object))) return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                    bool unconnected, int32_t index, IPin** pin) override
    {
        if (pin == nullptr) return E_POINTER;
        *pin = nullptr;
        if (source == nullptr) return E_POINTER;
        int32_t seen = 0;
        for (const ComPtr<IPin>& candidate : pinsOfSource(source)) {
            if (directionOf(candidate.get()) != direction || !matches(candidate.get(), category, type)) continue;
            if (unconnected && connectedPinOf(candidate.get())) continue;
            // The index counts only pins that passed the tests above. If outputs 0, 2 and 3 of a
            // filter match, index 1 returns output 2. An index beyond the matches ends in E_FAIL.
            if (seen++ == index) {
                *pin = ComPtr<IPin>(candidate).detach();
                return S_OK;
            }
        }
        return E_FAIL;
    }

    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                         IBaseFilter* renderer) override
    {
        if (source == nullptr) return E_POINTER;
        if (!graph_) return E_UNEXPECTED;
        ComPtr<IPin> output;
        // Only an unconnected output will do, so a source whose matching outputs are all in use is
        // refused. A pin given as the source has to pass the same tests.
        if (FAILED(FindPin(source, PINDIR_OUTPUT, category, type, true, 0, output.put()))) return VFW_E_CANNOT_CONNECT;
        if (intermediate != nullptr) {
            HRESULT hr = connectToFilter(output.get(), intermediate);
            if (FAILED(hr)) return hr;
            // FindPin writes null through its out pointer at once, so the source pin's reference
            // is released before the variable is used again.
            output.reset();
            if (FAILED(FindPin(intermediate, PINDIR_OUTPUT, nullptr, nullptr, true, 0, output.put()))) {
                // An intermediate filter with no free output can be the end of the stream, which
                // is a success unless the caller also named a renderer that now cannot be reached.
                return renderer == nullptr ? S_OK : VFW_E_CANNOT_CONNECT;
            }
        }
        if (renderer != nullptr) return connectToFilter(output.get(), renderer);
        // With no renderer named, the graph is left to complete the path from the last free
        // output.
        return graph_->Render(output.get());
    }

private:
    static bool matches(IPin* pin, const GUID* category, const GUID* type)
    {
        // A null pointer and GUID_NULL both mean that anything matches. The category is tested
        // first, so a pin that fails it is not asked for its types.
        if (category != nullptr && !(*category == GUID_NULL) && !hasCategory(pin, *category)) return false;
        return type == nullptr || *type == GUID_NULL || carriesMajorType(pin, *type);
    }

    HRESULT connectToFilter(IPin* output, IBaseFilter* filter)
    {
        ComPtr<IPin> input;
        // Takes the first free input without looking at its types; whether the two pins agree is
        // settled by the graph's Connect.
        if (FAILED(FindPin(filter, PINDIR_INPUT, nullptr, nullptr, true, 0, input.put()))) return VFW_E_CANNOT_CONNECT;
        return graph_->Connect(output, input.get());
    }

    ComPtr<IGraphBuilder> graph_;
};

} // namespace

HRESULT createCaptureGraphBuilder(IUnknown** object)
{
    return createObject<CaptureGraphBuilder, ICaptureGraphBuilder2>(object);
}

} // namespace media
