// Where a filter writes: into the destination it is given, or, without one, in place
// through a temporary of the source's size that is copied over the source once the
// filter has succeeded (a failure leaves the source unchanged).
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"
#include "core/YCheck.h"

#include <cstring>

// filterInto(YByte* out) writes width x height filtered samples to out.
template <typename FilterInto>
YResult FilterIntoOrInPlace(YByte* pDestination, YInt32 width, YInt32 height, YByte* pPixels, FilterInto filterInto)
{
    if (pDestination != nullptr) return filterInto(pDestination);
    BytePlane temporary;
    Y_RETURN_IF_FAILED(BytePlaneAlloc(&temporary, width, height));
    const YResult result = filterInto(temporary.Pixels);
    if (result >= 0) std::memcpy(pPixels, temporary.Pixels, PlaneSampleCount(width, height));
    BytePlaneFree(&temporary);
    return result;
}

// The destination plane's pixels, or NULL for none; a plane whose size is not the
// source's -10 "pDestination is invalid", as the filter would write past it.
inline YResult DestinationPixels(BytePlane* pDestination, YInt32 width, YInt32 height, YByte** ppPixels)
{
    *ppPixels = nullptr;
    if (pDestination == nullptr) return 0;
    if (pDestination->Width != width || pDestination->Height != height) return y::raiseInvalid(L"pDestination");
    *ppPixels = pDestination->Pixels;
    return 0;
}
