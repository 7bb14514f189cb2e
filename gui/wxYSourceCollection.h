// The engine's sources as a collection: a flat collection over the engine's source list,
// whose cameras it only borrows from the camera manager's collection. The engine holds at
// most one source; it has no insert and no remove-range, so Insert is not supported and
// RemoveRange goes through RemoveAt and Clear.
#pragma once

#include "gui/wxYCollections.h"
#include "surveillance/YSurveillance.h"

namespace Yarvelle::Collections {

template <typename TCamera>
class wxYSourceCollection : public wxYObjectFlatCollection<TCamera> {
public:
    // pOwner wraps the engine; pFromHandleProc gives the camera manager's wrapper of a
    // camera handle, or NULL when there is none.
    wxYSourceCollection(wxYObject* pOwner, typename wxYObjectFlatCollection<TCamera>::FromHandleProc pFromHandleProc)
        : wxYObjectFlatCollection<TCamera>(pOwner, YSurveillanceGetSourceCount, YSurveillanceGetSource, pFromHandleProc,
                                           YSurveillanceAddSource, nullptr, YSurveillanceRemoveSource, nullptr,
                                           YSurveillanceRemoveAllSources)
    {
    }
};

} // namespace Yarvelle::Collections
