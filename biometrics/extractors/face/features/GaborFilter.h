// One complex Gabor filter: a Gaussian envelope times a plane wave of frequency k
// (radians per pixel) along the direction theta, kept as its two g x g kernels and as the
// four separable factors they are products of.
#pragma once

#include "core/YTypes.h"

struct GaborFilter {
    // Kernels, Height rows of Width doubles; row y and column x hold the kernel at
    // (x - h, y - h), h the half width.
    YDouble* Real;
    YDouble* Imaginary;
    // Separable factors, Width doubles each, index x + h for x = -h..h:
    // A(x) = c E(x) cos(x k cos theta), B(x) = c E(x) sin(x k cos theta),
    // C(y) = E(y) cos(y k sin theta), D(y) = E(y) sin(y k sin theta),
    // with c = k^2 / (4 pi^2) and E(t) = exp(-c t^2 / 2). Real = A C - B D and
    // Imaginary = B C + A D.
    YDouble* A;
    YDouble* B;
    YDouble* C;
    YDouble* D;
    YInt32 Width; // g = 2h + 1, h = ceil(4 pi / k)
    YInt32 Height;
    YDouble Theta;
    YDouble K;
};

// The frequency of scale s of the face features: pi x 2^-(s / 4 + 1).
YDouble GaborScaleFrequency(YInt32 scale);

// A new filter for the frequency and direction, freed with GaborFilterFree. NULL
// ppFilter -1; a k that is not positive and finite, or so small that the half width
// would pass 1024, -12 "k is out of range"; no memory -4. On failure *ppFilter is NULL.
YResult GaborFilterCreate(YDouble k, YDouble theta, GaborFilter** ppFilter);

// Frees the filter and its kernels; NULL is allowed.
void GaborFilterFree(GaborFilter* pFilter);
