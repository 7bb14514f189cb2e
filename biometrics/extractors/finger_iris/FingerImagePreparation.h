// Preparing a finger or palm image for the ridge passes: the crop to the print, its fit
// to the largest allowed size (placed on the densest ridge texture), the alignment that
// lets exact 2:1 and 4:1 resampling apply, the crop's geometry at the processing
// resolution, and the resampling of the crop into a processing image.
//
// Every product and sum that can pass 32 bits (variances, areas, energy sums, scaled
// coordinates) is computed in 64 bits.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "core/YTypes.h"

#include <cstdint>
#include <vector>

namespace y::finger {

// A rectangle of image pixels: left x0, top y0, width cw, height ch.
struct CropRectangle {
    YInt32 x0;
    YInt32 y0;
    YInt32 cw;
    YInt32 ch;
};

// Shrinks the whole W x H image, border by border (left, right, top, bottom), to the
// first column or row whose pixel variance exceeds maxVariance, until a round moves no
// border. A uniform image gives an empty rectangle (cw or ch 0).
CropRectangle FindCropRectangle(YInt32 width, YInt32 height, YInt32 stride, const YByte* pixels, YInt32 maxVariance);

// The window of I x J cells of an A-column, B-row energy grid (row-major) with the
// largest sum; the first largest wins. Returns that sum (0 when no window was compared)
// and its left cell and top row.
std::int64_t FindDensestWindow(const std::vector<std::int64_t>& grid, YInt32 columns, YInt32 rows, YInt32 windowColumns,
                               YInt32 windowRows, YInt32* pLeft, YInt32* pTop);

// Where a crop that is larger than allowed keeps its pixels: the offset (dx, dy) into the
// crop and the kept size.
struct CropFit {
    YInt32 dx;
    YInt32 dy;
    YInt32 width;
    YInt32 height;
};

// Fits a cw x ch crop (pixels at its top-left corner, rows stride bytes apart) to an
// allowed size of about maxWidth x maxHeight in area: a narrow or low crop keeps its
// side and takes the rest of the area on the other. The kept window is centred, or,
// when it drops more than 20 pixels in either direction, placed on the densest ridge
// texture among five window shapes from wide to tall.
CropFit FitCropToMaxSize(YInt32 cw, YInt32 ch, YInt32 stride, const YByte* pixels, YInt32 maxWidth, YInt32 maxHeight);

// Widens (or, at the image's edge, narrows) the crop to a multiple of 4 pixels when the
// image has exactly twice the processing resolution, or to an even size when it has
// exactly that resolution, in each direction on its own.
void AlignCropForStretch(CropRectangle* pCrop, YInt32 imageWidth, YInt32 imageHeight, YInt32 horzResolution,
                         YInt32 vertResolution, YInt32 procHorzResolution, YInt32 procVertResolution);

// The crop's offset and size at the processing resolution, each rounded half up.
struct ProcessingGeometry {
    YInt32 offX;
    YInt32 offY;
    YInt32 pw;
    YInt32 ph;
};

ProcessingGeometry ToProcessingGeometry(const CropRectangle& crop, YInt32 horzResolution, YInt32 vertResolution,
                                        YInt32 procHorzResolution, YInt32 procVertResolution);

// Cuts the crop from the right and from the bottom so that its processing image is at
// most limit + 1 - offX pixels wide and limit + 1 - offY high: no feature can then lie
// past the largest record coordinate limit, and the work images stay bounded.
void CutCropToCoordinateLimit(CropRectangle* pCrop, YInt32 horzResolution, YInt32 vertResolution,
                              YInt32 procHorzResolution, YInt32 procVertResolution, YInt32 limit);

// A feature position in record units (1/500 inch from the image's top-left corner).
struct RecordPoint {
    YInt32 x;
    YInt32 y;
};

// Extends the crop to hold every point (converted to image pixels, left and top
// truncated, right and bottom rounded up), then clamps it to the W x H image, since
// points of a record from elsewhere may lie outside it.
void ExtendCropToPoints(CropRectangle* pCrop, const std::vector<RecordPoint>& points, YInt32 horzResolution,
                        YInt32 vertResolution, YInt32 imageWidth, YInt32 imageHeight);

// A record coordinate at processing resolution p with offset off, and back, both rounded
// half up: round(X x p / 500) - off and round((off + x) x 500 / p).
YInt32 RecordToProcessingCoordinate(YInt32 recordValue, YInt32 procResolution, YInt32 offset);
YInt32 ProcessingToRecordCoordinate(YInt32 processingValue, YInt32 procResolution, YInt32 offset);

// Fills the pw x ph destination from the crop of the image (rows stride bytes apart):
// a row copy at equal size, 2 x 2 or 4 x 4 means at exactly twice or four times the
// size, a 9-3-3-1 interpolation at exactly half, bilinear interpolation with 8-bit
// weights otherwise. The crop must lie inside the image and have pixels when pw and ph
// are positive.
void ResampleToProcessing(const CropRectangle& crop, YInt32 stride, const YByte* pixels, YInt32 pw, YInt32 ph,
                          ridges::RowArray destination);

// Hands the processed image back in the caller's W x H image (rows stride bytes apart):
// 255 outside the crop, and inside it the nearest processing pixel.
void WriteReturnedImage(YInt32 pw, YInt32 ph, const YByte* const* processing, const CropRectangle& crop,
                        YInt32 imageWidth, YInt32 imageHeight, YInt32 stride, YByte* pixels);

} // namespace y::finger
