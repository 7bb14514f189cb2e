// The saved form of iris template matching details, written and read through the
// binary writer and reader, little-endian, with the record comparisons' details nested
// in their own saved form. Saved details come back from outside (the fusion matcher's
// details, files): every field is checked against its range as it is read.
#include "biometrics/matchers/IrisMatchingDetailsInternal.h"
#include "biometrics/matchers/IrissMatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsStream.h"
#include "biometrics/matchers/RecordItemsStream.h"

#include <memory>

namespace {

constexpr YByte savedVersion = 1;

YResult writeDetails(HYBinaryWriter hWriter, const YirissMatchingDetails& details)
{
    if (details.score < 0) return y::raise(Y_ERROR_ARGUMENT);
    if (details.itemCount < 0 || details.itemCount > y::matchers::maxIrissMatchingItems)
        return y::raise(Y_ERROR_ARGUMENT);
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, savedVersion));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteInt32(hWriter, details.score));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, static_cast<YByte>(details.itemCount)));
    for (YInt32 i = 0; i < details.itemCount; ++i)
        Y_RETURN_IF_FAILED(y::matchers::writeRecordItem(hWriter, details.items[i], y::matchers::writeIrisMatchingDetails));
    return Y_OK;
}

struct DetailsDeleter {
    void operator()(YirissMatchingDetails* pDetails) const { YirissMatchingDetailsFree(pDetails); }
};

// The header's fields first, then a record with room for the items it announces.
YResult readDetails(HYBinaryReader hReader, YirissMatchingDetails** ppDetails)
{
    YByte version = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &version));
    if (version != savedVersion) return y::raise(Y_ERROR_FORMAT);
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt32(hReader, &score));
    if (score < 0) return y::raise(Y_ERROR_FORMAT);
    YByte itemCount = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &itemCount));
    YirissMatchingDetails* pCreated = nullptr;
    Y_RETURN_IF_FAILED(y::matchers::YirissMatchingDetailsCreate(itemCount, &pCreated));
    std::unique_ptr<YirissMatchingDetails, DetailsDeleter> details(pCreated);
    details->score = score;
    for (YInt32 i = 0; i < details->itemCount; ++i)
        Y_RETURN_IF_FAILED(
            y::matchers::readRecordItem(hReader, details->items[i], y::matchers::readIrisMatchingDetails));
    *ppDetails = details.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YirissMatchingDetailsWriteToStream(const YirissMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return y::matchers::writeDetailsToStream(pDetails, hStream, writeDetails);
}

YResult YirissMatchingDetailsSaveToMemory(const YirissMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize)
{
    YErrorClear();
    return y::matchers::saveDetailsToMemory(pDetails, ppBuffer, pSize, writeDetails);
}

YResult YirissMatchingDetailsReadFromStream(HYStream hStream, YirissMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    return y::matchers::readDetailsFromStream(hStream, ppDetails, readDetails);
}

YResult YirissMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                              YirissMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    return y::matchers::createDetailsFromMemory(pBuffer, bufferSize, ppDetails, readDetails);
}

} // extern "C"
