/*
 * Copies, frees and matches media types and works out bitmap sizes. The free functions handle
 * plain AM_MEDIA_TYPE structs, and CMediaType builds on them to release its format block with
 * itself. pbFormat and cbFormat change together: when a block cannot be allocated, the type is
 * left with null and 0.
 */
#include "platform/media/media_type.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace media {

int64_t bitmapStride(const BITMAPINFOHEADER& header)
{
    int64_t width = std::llabs(static_cast<int64_t>(header.biWidth));
    // Adding 31 rounds the row's bits up to whole words: 5 pixels of 24 bits make 120 bits, (120 +
    // 31) / 32 is 4 words, so 16 bytes.
    return (width * header.biBitCount + 31) / 32 * 4;
}

int64_t bitmapImageSize(const BITMAPINFOHEADER& header)
{
    int64_t stride = bitmapStride(header);
    int64_t height = std::llabs(static_cast<int64_t>(header.biHeight));
    // Dividing tests for overflow without causing it. The zero test keeps that division valid, and
    // a zero height yields 0.
    if (height != 0 && stride > INT64_MAX / height) return INT64_MAX;
    return stride * height;
}

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr) return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    *target = *source;
    // The assignment also copied the source's pointer, which is dropped at once so that a failure
    // below cannot leave two owners of one block. The target's earlier block is not freed here, so
    // callers release it first.
    target->pbFormat = nullptr;
    target->cbFormat = 0;
    if (source->cbFormat == 0 || source->pbFormat == nullptr) return S_OK;
    target->pbFormat = static_cast<uint8_t*>(CoTaskMemAlloc(source->cbFormat));
    if (target->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    target->cbFormat = source->cbFormat;
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (type == nullptr) return nullptr;
    if (FAILED(CopyMediaType(type, source))) {
        CoTaskMemFree(type);
        return nullptr;
    }
    return type;
}

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) : AM_MEDIA_TYPE{}
{
    CopyMediaType(this, &other);
}

CMediaType::CMediaType(const CMediaType& other) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other)) {}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other)
{
    if (&other != this) {
        ResetFormat();
        CopyMediaType(this, &other);
    }
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    // The cast picks the other overload; without it this operator would call itself without end.
    return *this = static_cast<const AM_MEDIA_TYPE&>(other);
}

CMediaType::~CMediaType()
{
    ResetFormat();
}

HRESULT CMediaType::SetFormat(const void* block, uint32_t size)
{
    // The old block goes first, so block must not point into it, and a failed allocation leaves
    // the type without a format.
    ResetFormat();
    if (size == 0) return S_OK;
    pbFormat = static_cast<uint8_t*>(CoTaskMemAlloc(size));
    if (pbFormat == nullptr) return E_OUTOFMEMORY;
    if (block != nullptr) {
        std::memcpy(pbFormat, block, size);
    } else {
        std::memset(pbFormat, 0, size);
    }
    cbFormat = size;
    return S_OK;
}

void CMediaType::ResetFormat()
{
    FreeMediaType(*this);
}

bool CMediaType::MatchesPartial(const AM_MEDIA_TYPE& partial) const
{
    if (!(partial.majortype == GUID_NULL) && !(partial.majortype == majortype)) return false;
    if (!(partial.subtype == GUID_NULL) && !(partial.subtype == subtype)) return false;
    if (partial.formattype == GUID_NULL) return true;
    // Once partial names a format type, its block must match too: a partial with cbFormat 0 does
    // not match a type whose block has 88 bytes.
    if (!(partial.formattype == formattype) || partial.cbFormat != cbFormat) return false;
    return cbFormat == 0 || std::memcmp(partial.pbFormat, pbFormat, cbFormat) == 0;
}

bool CMediaType::IsFullySpecified(const AM_MEDIA_TYPE& type)
{
    return !(type.majortype == GUID_NULL) && !(type.subtype == GUID_NULL) && !(type.formattype == GUID_NULL);
}

bool operator==(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    if (!(a.majortype == b.majortype) || !(a.subtype == b.subtype) || !(a.formattype == b.formattype)) return false;
    if (a.cbFormat != b.cbFormat) return false;
    return a.cbFormat == 0 || std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

} // namespace media
