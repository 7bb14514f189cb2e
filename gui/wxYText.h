// Reading the libraries' wide texts into wxString.
#pragma once

#include "core/YTypes.h"

#include <wx/string.h>

#include <vector>

namespace Yarvelle::gui {

// Reads a text by the libraries' text-out rule: get(NULL) answers the length, then
// get(buffer) copies the text into a buffer of length + 1. A failing call gives the
// empty text.
template <typename Getter>
wxString readText(Getter get)
{
    const YResult length = get(nullptr);
    if (length <= 0) return wxString();
    std::vector<YWChar> buffer(static_cast<size_t>(length) + 1);
    const YResult copied = get(buffer.data());
    if (copied < 0) return wxString();
    return wxString(buffer.data());
}

} // namespace Yarvelle::gui
