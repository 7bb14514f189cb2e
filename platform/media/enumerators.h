// Enumerators over a snapshot taken when they are made: a filter's pins, a graph's
// filters, a pin's media types. Changes after that do not disturb a walk in progress.
#pragma once

#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"

#include <vector>

namespace media {

HRESULT createPinEnumerator(std::vector<ComPtr<IPin>> pins, IEnumPins** enumerator);
HRESULT createFilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters, IEnumFilters** enumerator);
HRESULT createMediaTypeEnumerator(std::vector<CMediaType> types, IEnumMediaTypes** enumerator);

} // namespace media
