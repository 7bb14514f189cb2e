// A bank of Gabor filters, scales by orientations, evaluated only at the points of a
// grid over an image of one size.
//
// A bank is built (GaborFilterBankCreate), bound to its grid (GaborFilterBankSetGrid)
// and from then on only read: the face extractor builds its banks once and every
// evaluation takes them as const, so that they may be shared.
#pragma once

#include "biometrics/extractors/face/features/GaborFilter.h"

struct GaborFilterBank {
    YInt32 ScaleCount;
    YInt32 OrientationCount;
    GaborFilter** Filters; // ScaleCount x OrientationCount, scale-major: scale x OrientationCount + orientation

    // The grid: the points are (XList[i], YList[j]), numbered j x XCount + i.
    YInt32 XCount;
    YInt32* XList;
    YInt32 YCount;
    YInt32* YList;
    YInt32 ImageWidth;
    YInt32 ImageHeight;

    // For every filter and point (filter-major: filter x points + point), the mean of
    // the real and of the imaginary kernel over the cells of the filter's window that
    // lie inside the image when it is centred on the point.
    YDouble* MeanReal;
    YDouble* MeanImaginary;
};

inline YInt32 GaborFilterCount(const GaborFilterBank& bank) { return bank.ScaleCount * bank.OrientationCount; }
inline YInt32 GaborPointCount(const GaborFilterBank& bank) { return bank.XCount * bank.YCount; }

// A bank of scaleCount x orientationCount filters: scale s (firstScale to
// firstScale + scaleCount - 1) with frequency GaborScaleFrequency(s), orientation o with
// theta = o pi / orientationCount; no grid yet. NULL ppBank, a count below 1, or any
// filter failing -1 "Operation failed". On failure *ppBank is NULL.
YResult GaborFilterBankCreate(YInt32 firstScale, YInt32 scaleCount, YInt32 orientationCount, GaborFilterBank** ppBank);

// Binds the grid: copies of the coordinate lists, the image size, and the kernel means
// of every filter at every point. A grid bound before is replaced. NULL pBank -11, a NULL
// list of a positive count -11, a negative count or an image size below 1 -12, a
// coordinate outside the image -12 naming its list, no memory -4 (the bank keeps its
// former grid).
YResult GaborFilterBankSetGrid(GaborFilterBank* pBank, const YInt32* pXList, YInt32 xCount, const YInt32* pYList,
                               YInt32 yCount, YInt32 imageWidth, YInt32 imageHeight);

// The complex responses of every filter at every point of the packed image (row stride
// equal to the width): pReal and pImaginary receive filters x points doubles,
// filter-major. A response is the correlation of the filter's kernel, made zero-mean
// over the part of its window inside the image, with the pixels under that part.
// Results: 0; -1 when an argument is NULL; -2 when the image size is not the bank's; -3
// when the grid is empty; -4 without memory for the working sums.
YResult GaborFilterBankApply(const GaborFilterBank* pBank, YInt32 imageWidth, YInt32 imageHeight,
                             const YByte* pPixels, YDouble* pReal, YDouble* pImaginary);

// Frees the filters, the grid lists and the kernel means, then the bank; NULL is allowed.
void GaborFilterBankFree(const GaborFilterBank* pBank);
