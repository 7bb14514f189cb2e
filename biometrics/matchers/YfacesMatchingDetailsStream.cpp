// The saved form of face matching details, written and read through the binary
// writer and reader, little-endian. Saved details come back from outside (the fusion
// matcher's details, files): every field is checked against its range as it is read.
#include "biometrics/matchers/FacesMatchingDetailsInternal.h"

#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"

namespace {

constexpr YByte savedVersion = 1;
constexpr YInt32 minIndex = -1;
constexpr YInt32 maxIndex = 255;

// NaN is outside too.
bool isScore(YDouble score) { return score >= 0.0 && score <= 1.0; }
bool isIndex(YInt32 index) { return index >= minIndex && index <= maxIndex; }

// Frees the stream object it holds when it goes (a writer, a reader, a memory stream).
class OwnedObject {
public:
    OwnedObject() = default;
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;
    ~OwnedObject() { YObjectFree(handle_); }
    HYObject* out() { return &handle_; }
    HYObject get() const { return handle_; }

private:
    HYObject handle_ = nullptr;
};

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

YResult writeToStream(const YfacesMatchingDetails* pDetails, HYStream hStream)
{
    if (pDetails == nullptr || hStream == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    OwnedObject writer;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, writer.out()));
    return writeDetails(writer.get(), *pDetails);
}

YResult readFromStream(HYStream hStream, YfacesMatchingDetails** ppDetails)
{
    if (hStream == nullptr || ppDetails == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    OwnedObject reader;
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(hStream, Y_FALSE, yboLittleEndian, reader.out()));
    return readDetails(reader.get(), ppDetails);
}

} // namespace

extern "C" {

YResult YfacesMatchingDetailsWriteToStream(const YfacesMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return writeToStream(pDetails, hStream);
}

YResult YfacesMatchingDetailsSaveToMemory(const YfacesMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize)
{
    YErrorClear();
    if (pDetails == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_CHECK_NOT_NULL(ppBuffer);
    Y_CHECK_NOT_NULL(pSize);
    OwnedObject stream;
    Y_RETURN_IF_FAILED(YMemoryStreamCreate(stream.out()));
    Y_RETURN_IF_FAILED(writeToStream(pDetails, stream.get()));
    return YMemoryStreamDetachBuffer(stream.get(), ppBuffer, pSize);
}

YResult YfacesMatchingDetailsReadFromStream(HYStream hStream, YfacesMatchingDetails** ppDetails)
{
    YErrorClear();
    return readFromStream(hStream, ppDetails);
}

YResult YfacesMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                              YfacesMatchingDetails** ppDetails)
{
    YErrorClear();
    OwnedObject stream;
    Y_RETURN_IF_FAILED(YMemoryStreamCreateFromBuffer(pBuffer, bufferSize, stream.out()));
    return readFromStream(stream.get(), ppDetails);
}

} // extern "C"
