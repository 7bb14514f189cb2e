// The saved form of face matching details, written and read through the binary
// writer and reader, little-endian. Saved details come back from outside (the fusion
// matcher's details, files): every field is checked against its range as it is read.
#include "biometrics/matchers/FacesMatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsStream.h"

namespace {

constexpr YByte savedVersion = 1;
constexpr YInt32 minIndex = -1;
constexpr YInt32 maxIndex = 255;

// NaN is outside too.
bool isScore(YDouble score) { return score >= 0.0 && score <= 1.0; }
bool isIndex(YInt32 index) { return index >= minIndex && index <= maxIndex; }

YResult writeScore(HYBinaryWriter hWriter, YDouble score)
{
    if (!isScore(score)) return y::raise(Y_ERROR_ARGUMENT);
    return YBinaryWriterWriteDouble(hWriter, score);
}

YResult writeIndex(HYBinaryWriter hWriter, YInt32 index)
{
    if (!isIndex(index)) return y::raise(Y_ERROR_ARGUMENT);
    return YBinaryWriterWriteInt16(hWriter, static_cast<YInt16>(index));
}

YResult writeDetails(HYBinaryWriter hWriter, const YfacesMatchingDetails& details)
{
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, savedVersion));
    Y_RETURN_IF_FAILED(writeScore(hWriter, details.score));
    Y_RETURN_IF_FAILED(writeIndex(hWriter, details.probeRecordIndex));
    if (details.itemCount < 0 || details.itemCount > y::matchers::maxFacesMatchingItems)
        return y::raise(Y_ERROR_ARGUMENT);
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, static_cast<YByte>(details.itemCount)));
    for (YInt32 i = 0; i < details.itemCount; ++i) {
        Y_RETURN_IF_FAILED(writeScore(hWriter, details.items[i].score));
        Y_RETURN_IF_FAILED(writeIndex(hWriter, details.items[i].galleryRecordIndex));
    }
    return Y_OK;
}

YResult readScore(HYBinaryReader hReader, YDouble* pScore)
{
    Y_RETURN_IF_FAILED(YBinaryReaderReadDouble(hReader, pScore));
    if (!isScore(*pScore)) return y::raise(Y_ERROR_FORMAT);
    return Y_OK;
}

YResult readIndex(HYBinaryReader hReader, YInt32* pIndex)
{
    YInt16 index = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt16(hReader, &index));
    if (!isIndex(index)) return y::raise(Y_ERROR_FORMAT);
    *pIndex = index;
    return Y_OK;
}

YResult readItems(HYBinaryReader hReader, YfacesMatchingDetails* pDetails)
{
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) {
        Y_RETURN_IF_FAILED(readScore(hReader, &pDetails->items[i].score));
        Y_RETURN_IF_FAILED(readIndex(hReader, &pDetails->items[i].galleryRecordIndex));
    }
    return Y_OK;
}

// The header's fields first, then a record with room for the items it announces.
YResult readDetails(HYBinaryReader hReader, YfacesMatchingDetails** ppDetails)
{
    YByte version = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &version));
    if (version != savedVersion) return y::raise(Y_ERROR_FORMAT);
    YDouble score = 0.0;
    Y_RETURN_IF_FAILED(readScore(hReader, &score));
    YInt32 probeRecordIndex = 0;
    Y_RETURN_IF_FAILED(readIndex(hReader, &probeRecordIndex));
    YByte itemCount = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &itemCount));
    YfacesMatchingDetails* pDetails = nullptr;
    Y_RETURN_IF_FAILED(y::matchers::YfacesMatchingDetailsCreate(itemCount, &pDetails));
    pDetails->score = score;
    pDetails->probeRecordIndex = probeRecordIndex;
    YResult result = readItems(hReader, pDetails);
    if (result < 0) {
        YfacesMatchingDetailsFree(pDetails);
        return result;
    }
    *ppDetails = pDetails;
    return Y_OK;
}

} // namespace

extern "C" {

YResult YfacesMatchingDetailsWriteToStream(const YfacesMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return y::matchers::writeDetailsToStream(pDetails, hStream, writeDetails);
}

YResult YfacesMatchingDetailsSaveToMemory(const YfacesMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize)
{
    YErrorClear();
    return y::matchers::saveDetailsToMemory(pDetails, ppBuffer, pSize, writeDetails);
}

YResult YfacesMatchingDetailsReadFromStream(HYStream hStream, YfacesMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::readDetailsFromStream(hStream, ppDetails, readDetails);
}

YResult YfacesMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                              YfacesMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::createDetailsFromMemory(pBuffer, bufferSize, ppDetails, readDetails);
}

} // extern "C"
