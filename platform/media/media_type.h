// Media types: what flows over a connection (major type, subtype, format type and a
// format block), the video format blocks that the capture library reads, and the
// identifiers of the types it names. Format blocks are laid out byte for byte as
// their readers index them; the sizes are held by static_assert.
#pragma once

#include "platform/media/com.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace media {

// Stream times in 100-nanosecond units.
using REFERENCE_TIME = int64_t;
constexpr REFERENCE_TIME UNITS = 10000000;

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Compression code of uncompressed RGB.
constexpr uint32_t BI_RGB = 0;

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // positive: bottom-up rows; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    uint32_t dwBitRate;
    uint32_t dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

struct VIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    uint32_t dwBitRate;
    uint32_t dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    uint32_t dwInterlaceFlags;
    uint32_t dwCopyProtectFlags;
    uint32_t dwPictAspectRatioX;
    uint32_t dwPictAspectRatioY;
    uint32_t dwControlFlags;
    uint32_t dwReserved2;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER2) == 112);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);

struct MPEG2VIDEOINFO {
    VIDEOINFOHEADER2 hdr;
    uint32_t dwStartTimeCode;
    uint32_t cbSequenceHeader;
    uint32_t dwProfile;
    uint32_t dwLevel;
    uint32_t dwFlags;
    uint32_t dwSequenceHeader[1]; // the sequence header starts here
};
static_assert(sizeof(MPEG2VIDEOINFO) == 136);

// Bytes of one row of a bitmap: whole 32-bit words.
int64_t bitmapStride(const BITMAPINFOHEADER& header);
// Bytes of a bitmap's pixels: stride × |height|; INT64_MAX when that does not fit.
int64_t bitmapImageSize(const BITMAPINFOHEADER& header);

// Major types.
constexpr GUID MEDIATYPE_Video{0xce8ea5b1, 0x602e, 0x403d, {0x9e, 0xdc, 0xa3, 0x87, 0x78, 0x43, 0x62, 0xc9}};
constexpr GUID MEDIATYPE_Audio{0x0f5b2c8e, 0x7c41, 0x4a25, {0x93, 0x0d, 0x61, 0x2e, 0xb7, 0x4a, 0x18, 0xd6}};
constexpr GUID MEDIATYPE_Stream{0x454d0672, 0x5474, 0x42a4, {0xb1, 0x00, 0x0d, 0x3e, 0xcd, 0x61, 0x27, 0x6b}};
// Subtypes.
constexpr GUID MEDIASUBTYPE_RGB24{0xdf6bae67, 0x6285, 0x4d2c, {0x82, 0xa9, 0x6f, 0x5f, 0xe3, 0x1b, 0x03, 0xca}};
constexpr GUID MEDIASUBTYPE_RGB32{0xdf4dd91e, 0xaf53, 0x41d9, {0xb9, 0xa3, 0xa9, 0xb7, 0x1b, 0x75, 0xb0, 0x53}};
constexpr GUID MEDIASUBTYPE_MPEG2_VIDEO{0xc4840392, 0x9420, 0x4ca9, {0xa3, 0x1c, 0xa5, 0xbf, 0xd9, 0x20, 0xbf, 0xc2}};
// An MPEG-2 transport stream as an HDV camcorder delivers it (major type Stream).
constexpr GUID MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE{0x7b3e0a45, 0x6c19, 0x4d82, {0x9f, 0x27, 0x31, 0xa8, 0x5e, 0x0c, 0xd4, 0x96}};
// The subtype of a bitmap compression code (a FOURCC such as 'YUY2'): the code in the
// first field of a fixed base, the convention the capture formats' readers expect.
constexpr GUID fourccSubtype(uint32_t fourcc) {
    return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
}
// A bitmap compression code from its four characters, first character lowest.
constexpr uint32_t makeFourcc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
// Format types: which structure the format block holds.
constexpr GUID FORMAT_VideoInfo{0xcfc9041d, 0x2908, 0x4f03, {0xa0, 0xf5, 0x4e, 0xf4, 0x62, 0xd3, 0x88, 0x36}};
constexpr GUID FORMAT_VideoInfo2{0x28fee9ff, 0x08ad, 0x4623, {0xbd, 0x0d, 0x03, 0xe3, 0x32, 0xc9, 0x08, 0xcf}};
constexpr GUID FORMAT_MPEGVideo{0x42864e89, 0x4c37, 0x4c98, {0x9a, 0x32, 0xb7, 0x33, 0xcd, 0xb5, 0x77, 0x7a}};
constexpr GUID FORMAT_MPEG2Video{0x10005fd4, 0xff5b, 0x47f6, {0x93, 0x92, 0x11, 0x3d, 0xcf, 0x79, 0x6d, 0x95}};

// The description of a connection's data. The format block, when there is one, comes
// from CoTaskMemAlloc, so that whoever receives a type can free it.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    bool bFixedSizeSamples;
    bool bTemporalCompression;
    uint32_t lSampleSize;
    GUID formattype;
    uint32_t cbFormat;
    uint8_t* pbFormat;
};

// Frees the format block of *type and clears it.
void FreeMediaType(AM_MEDIA_TYPE& type);
// Frees a type that CreateMediaType (or an enumerator) handed out, format block and all.
void DeleteMediaType(AM_MEDIA_TYPE* type);

// Owns a media type the media layer handed out (GetFormat, GetStreamCaps).
struct MediaTypeDeleter {
    void operator()(AM_MEDIA_TYPE* type) const { DeleteMediaType(type); }
};
using HandedOutMediaType = std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter>;

// Makes *target a deep copy of source; E_OUTOFMEMORY leaves *target without a format.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A deep copy from CoTaskMemAlloc, for DeleteMediaType; NULL when memory runs out.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);

// A media type that owns its format block, with value semantics.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    // A deep copy; a copy whose format block could not be allocated has none (check
    // cbFormat where that matters).
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    // Replaces the format block with a copy of size bytes at block (NULL block: zeros).
    HRESULT SetFormat(const void* block, uint32_t size);
    void ResetFormat();

    // True when every field of partial that is not GUID_NULL equals this type's.
    bool MatchesPartial(const AM_MEDIA_TYPE& partial) const;
    // True when major type, subtype and format type are all given.
    static bool IsFullySpecified(const AM_MEDIA_TYPE& type);
};

bool operator==(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

} // namespace media
