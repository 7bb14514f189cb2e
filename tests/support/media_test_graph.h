// A filter graph for media-layer tests, with the interfaces tests use at hand.
#pragma once

#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"

#include <string>
#include <vector>

namespace ytest {

struct TestGraph {
    TestGraph();

    media::ComPtr<media::IGraphBuilder> builder;
    media::ComPtr<media::IMediaControl> control;
    media::ComPtr<media::IMediaEvent> events;
    media::ComPtr<media::IMediaFilter> clock; // the graph's clock settings

    // A new null renderer, added under name; empty when either step fails.
    media::ComPtr<media::IBaseFilter> addNullRenderer(const wchar_t* name = L"NULL renderer");
    // Names of the graph's filters in order.
    std::vector<std::wstring> filterNames();
};

// The filter's pin at index in enumeration order (empty past the last).
media::ComPtr<media::IPin> pinAt(media::IBaseFilter* filter, size_t index);
bool isConnected(media::IPin* pin);

} // namespace ytest
