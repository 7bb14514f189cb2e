// Streams for the IP camera modules' tests: coded pictures that show their index as a
// row of black and white blocks, read back from a delivered frame.
#pragma once

#include "modules/rtsp/payload/payload_stream.h"
#include "support/payload_fixtures.h"

namespace ipcameratest {

constexpr int indexBits = 8;
constexpr int blockSize = 16;

// The test picture with frame's index in its top left corner: bit b is the block at
// column b * 16, white for 1, black for 0, on grey chroma.
inline void fillIndexedPicture(int frame, int width, int height, uint8_t* y, int yStride, uint8_t* u, uint8_t* v,
                               int chromaStride, int chromaWidth, int chromaHeight)
{
    payloadtest::fillTestPicture(frame, width, height, y, yStride, u, v, chromaStride, chromaWidth, chromaHeight);
    for (int row = 0; row < blockSize; ++row) {
        for (int column = 0; column < indexBits * blockSize; ++column)
            y[row * yStride + column] = ((frame >> (column / blockSize)) & 1) != 0 ? 235 : 16;
    }
    int chromaRows = blockSize * chromaHeight / height;
    int chromaColumns = indexBits * blockSize * chromaWidth / width;
    for (int row = 0; row < chromaRows; ++row) {
        for (int column = 0; column < chromaColumns; ++column) {
            u[row * chromaStride + column] = 128;
            v[row * chromaStride + column] = 128;
        }
    }
}

// The index a delivered RGB picture shows (the centre of each block).
inline int indexOf(const payloadtest::Picture& picture)
{
    int index = 0;
    const uint8_t* row = picture.rows.data() + static_cast<size_t>(blockSize / 2) * picture.stride;
    for (int bit = 0; bit < indexBits; ++bit) {
        if (row[(bit * blockSize + blockSize / 2) * 3 + 1] > 128) index |= 1 << bit;
    }
    return index;
}

} // namespace ipcameratest
