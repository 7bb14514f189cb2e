/*
 * Builds a filter graph through CoCreateInstance and gives tests short ways to add, list and
 * inspect filters and pins. The interfaces in TestGraph all come from one graph object, so builder
 * has to be non-empty before the other methods are called.
 */
#include "support/media_test_graph.h"

#include "platform/media/pin_helpers.h"

namespace ytest {

using namespace media;

TestGraph::TestGraph()
{
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(builder.put()));
    // Without a graph the other three pointers stay empty too.
    if (!builder) return;
    control = builder.as<IMediaControl>();
    events = builder.as<IMediaEvent>();
    clock = builder.as<IMediaFilter>();
}

ComPtr<IBaseFilter> TestGraph::addNullRenderer(const wchar_t* name)
{
    ComPtr<IBaseFilter> renderer;
    if (FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(renderer.put()))) ||
        FAILED(builder->AddFilter(renderer.get(), name))) {
        return {};
    }
    return renderer;
}

std::vector<std::wstring> TestGraph::filterNames()
{
    std::vector<std::wstring> names;
    ComPtr<IEnumFilters> filters;
    if (FAILED(builder->EnumFilters(filters.put()))) return names;
    for (;;) {
        ComPtr<IBaseFilter> filter;
        uint32_t fetched = 0;
        if (filters->Next(1, filter.put(), &fetched) != S_OK) break;
        FILTER_INFO info{};
        filter->QueryFilterInfo(&info);
        // QueryFilterInfo returns a counted graph reference; this temporary adopts it and releases
        // it at once, or each listed filter would leak one.
        ComPtr<IFilterGraph>::adopt(info.pGraph);
        names.emplace_back(info.achName);
    }
    return names;
}

ComPtr<IPin> pinAt(IBaseFilter* filter, size_t index)
{
    auto pins = pinsOf(filter);
    return index < pins.size() ? pins[index] : ComPtr<IPin>();
}

bool isConnected(IPin* pin)
{
    return static_cast<bool>(connectedPinOf(pin));
}

} // namespace ytest
