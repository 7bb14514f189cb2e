// Plane records: wrapping, allocation on the heap, reshaping and assignment.
#include "biometrics/extractors/face/imaging/Planes.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Allocates width x height samples of the plane's type into an empty plane.
template <typename Plane>
YResult allocatePlane(Plane* plane, YInt32 width, YInt32 height, bool zeroed)
{
    *plane = Plane{};
    // The plane is emptied first, so each failing return leaves it empty. Its former pixels are
    // not freed; a plane that owns a block must be freed before it comes here.
    if (width < 0) return y::raiseLessThanZero(L"width");
    if (height < 0) return y::raiseLessThanZero(L"height");
    using Sample = std::remove_pointer_t<decltype(plane->Pixels)>;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(HeapAllocateSamples(PlaneSampleCount(width, height), sizeof(Sample), zeroed, &block));
    *plane = Plane{width, height, static_cast<Sample*>(block)};
    return 0;
}

template <typename Plane>
void freePlane(Plane* plane)
{
    // The block goes back through std::free, so a plane wrapped over someone else's memory must
    // not be passed. A null pointer is accepted, and emptying the plane afterwards makes a second
    // call harmless.
    std::free(plane->Pixels);
    *plane = Plane{};
}

} // namespace

void BytePlaneWrap(BytePlane* pPlane, YByte* pPixels, YInt32 width, YInt32 height)
{
    *pPlane = BytePlane{width, height, pPixels};
}

YResult BytePlaneAlloc(BytePlane* pPlane, YInt32 width, YInt32 height)
{
    return allocatePlane(pPlane, width, height, false);
}

YResult DoublePlaneAlloc(DoublePlane* pPlane, YInt32 width, YInt32 height)
{
    return allocatePlane(pPlane, width, height, false);
}

void BytePlaneFree(BytePlane* pPlane) { freePlane(pPlane); }

void DoublePlaneFree(DoublePlane* pPlane) { freePlane(pPlane); }

YResult BytePlaneReshape(BytePlane* pPlane, YInt32 width, YInt32 height)
{
    // Negative sizes are excluded first because PlaneSampleCount would convert them to huge
    // unsigned values. Going from 4 x 6 to 8 x 3 keeps the 24 samples with their old values,
    // uncleared.
    if (width >= 0 && height >= 0 && pPlane->Pixels != nullptr &&
        PlaneSampleCount(width, height) == PlaneSampleCount(pPlane->Width, pPlane->Height)) {
        pPlane->Width = width;
        pPlane->Height = height;
        return 0;
    }
    // The old block is released before the new one is requested, so a failure loses the previous
    // contents.
    freePlane(pPlane);
    return allocatePlane(pPlane, width, height, true);
}

YResult BytePlaneAssign(BytePlane* pDestination, YInt32 width, YInt32 height, const YByte* pPixels)
{
    // A changed sample count frees the old buffer here, so pPixels must not point into it.
    Y_RETURN_IF_FAILED(BytePlaneReshape(pDestination, width, height));
    // An empty plane skips the copy, as memcpy requires valid pointers even for 0 bytes.
    if (PlaneSampleCount(width, height) != 0) std::memcpy(pDestination->Pixels, pPixels, PlaneSampleCount(width, height));
    return 0;
}
