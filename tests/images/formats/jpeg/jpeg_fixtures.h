// JPEG test fixtures made with libjpeg itself, and streams that hand out or take bytes
// the way a test needs: in small pieces, without seeking, failing at a given byte.
#pragma once

#include "core/YCustomStream.h"
#include "core/YMemoryStream.h"
#include "images/YImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace ytest::jpeg {

// How a fixture is encoded. stored JCS_UNKNOWN keeps libjpeg's choice for the input.
struct Fixture {
    int width = 24;
    int height = 16;
    int components = 3;
    J_COLOR_SPACE input = JCS_RGB;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    bool progressive = false;
    bool jfif = true;
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
    int quality = 95;
};

// A smooth pattern that JPEG keeps close: sample c of pixel (x, y), rising and falling
// along the diagonal, offset by component.
inline JSAMPLE patternSample(int x, int y, int c)
{
    const int t = (2 * x + y) % 256;
    const int triangle = t < 128 ? t : 255 - t; // 0 to 127
    return static_cast<JSAMPLE>(20 + triangle + 30 * (c % 4));
}

inline std::vector<YByte> encodeWithLibjpeg(const Fixture& f)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(f.width);
    cinfo.image_height = static_cast<JDIMENSION>(f.height);
    cinfo.input_components = f.components;
    cinfo.in_color_space = f.input;
    jpeg_set_defaults(&cinfo);
    if (f.stored != JCS_UNKNOWN || f.input == JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, f.stored);
    jpeg_set_quality(&cinfo, f.quality, TRUE);
    if (f.progressive) jpeg_simple_progression(&cinfo);
    // A scan holds at most 4 components: more need one scan each.
    std::vector<jpeg_scan_info> scans(static_cast<size_t>(f.components));
    if (f.components > MAX_COMPS_IN_SCAN) {
        for (int c = 0; c < f.components; ++c) {
            scans[static_cast<size_t>(c)] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
        }
        cinfo.scan_info = scans.data();
        cinfo.num_scans = f.components;
    }
    cinfo.write_JFIF_header = f.jfif ? TRUE : FALSE;
    cinfo.density_unit = static_cast<UINT8>(f.densityUnit);
    cinfo.X_density = static_cast<UINT16>(f.xDensity);
    cinfo.Y_density = static_cast<UINT16>(f.yDensity);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(f.width * f.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < f.width; ++x) {
            for (int c = 0; c < f.components; ++c) {
                row[static_cast<size_t>(x * f.components + c)] = patternSample(x, y, c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<YByte> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

struct StreamFree {
    void operator()(YObject* stream) const { YObjectFree(stream); }
};
using Stream = std::unique_ptr<YObject, StreamFree>;

// A read-only memory stream over the bytes, which must outlive it.
inline Stream memoryStreamOver(const std::vector<YByte>& bytes)
{
    HYStream stream = nullptr;
    EXPECT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &stream), 0);
    return Stream(stream);
}

// A stream that cannot seek: reads hand out at most pieceSize bytes of source, and fail
// with -14 once failAt bytes have gone out; writes are kept in written (one entry per
// call) and fail with -14 once failAt bytes have come in.
struct PiecewiseStream {
    std::vector<YByte> source;
    size_t pieceSize = SIZE_MAX;
    size_t failAt = SIZE_MAX;
    size_t next = 0;
    std::vector<std::vector<YByte>> written;

    static PiecewiseStream& of(void* p) { return *static_cast<PiecewiseStream*>(p); }

    size_t writtenCount() const
    {
        size_t count = 0;
        for (const auto& block : written) count += block.size();
        return count;
    }

    Stream create()
    {
        HYStream stream = nullptr;
        EXPECT_EQ(YCustomStreamCreate(
                      Y_TRUE, Y_TRUE, Y_FALSE, this, [](void*) -> YBool { return Y_TRUE; }, [](void*) {},
                      [](void*) {}, [](void*) -> YResult { return 0; },
                      [](void*, YInt64*) -> YResult { return -6; }, [](void*, YInt64) -> YResult { return -6; },
                      [](void*, YInt64*) -> YResult { return -6; }, [](void*, YInt64) -> YResult { return -6; },
                      [](void*, YInt64, YSeekOrigin) -> YResult { return -6; },
                      [](void*, YInt32*) -> YResult { return -6; },
                      [](void* p, void* pBuffer, YUInt32 count, YUInt32* pCountRead) -> YResult {
                          PiecewiseStream& s = of(p);
                          if (s.next >= s.failAt) return -14;
                          size_t n = std::min({size_t{count}, s.pieceSize, s.source.size() - s.next});
                          if (n != 0) std::memcpy(pBuffer, s.source.data() + s.next, n);
                          s.next += n;
                          *pCountRead = static_cast<YUInt32>(n);
                          return 0;
                      },
                      [](void*, YByte) -> YResult { return -6; },
                      [](void* p, const void* pBuffer, YUInt32 count) -> YResult {
                          PiecewiseStream& s = of(p);
                          if (s.writtenCount() + count > s.failAt) return -14;
                          const auto* bytes = static_cast<const YByte*>(pBuffer);
                          s.written.emplace_back(bytes, bytes + count);
                          return 0;
                      },
                      &stream),
                  0);
        return Stream(stream);
    }
};

} // namespace ytest::jpeg
