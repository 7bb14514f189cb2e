// The prediction of the lossless process, shared by its encoder and decoder: every
// sample is coded as its difference from a value predicted from its reconstructed
// neighbours a (left), b (above) and c (above left).
#pragma once

#include <cstdint>

namespace y::images::jpeg {

// Predictors 1 to 7 from the neighbours.
inline int32_t predictFromNeighbours(int predictor, int32_t a, int32_t b, int32_t c)
{
    switch (predictor) {
    case 1: return a;
    case 2: return b;
    case 3: return c;
    case 4: return a + b - c;
    case 5: return a + ((b - c) >> 1);
    case 6: return b + ((a - c) >> 1);
    default: return (a + b) >> 1;
    }
}

// The prediction for sample x of a row, with above the reconstructed row before it.
// A fresh row (the first of the image or of a restart interval) has no row above to
// use: its first sample is predicted by initial = 2^(precision - point transform - 1)
// and the others by their left neighbour; in other rows the first sample is predicted
// by the one above it.
inline int32_t predictSample(const uint16_t* row, const uint16_t* above, uint32_t x, bool freshRow, int predictor,
                             int32_t initial)
{
    if (x == 0) return freshRow ? initial : above[0];
    if (freshRow) return row[x - 1];
    return predictFromNeighbours(predictor, row[x - 1], above[x], above[x - 1]);
}

} // namespace y::images::jpeg
