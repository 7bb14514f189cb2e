// The saved form of finger template matching details, written and read through the
// binary writer and reader, little-endian, with the record comparisons' details nested
// in their own saved form. Saved details come back from outside (the fusion matcher's
// details, files): every field is checked against its range as it is read.
#include "biometrics/matchers/FingerMatchingDetailsInternal.h"
#include "biometrics/matchers/FingersMatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsStream.h"
#include "biometrics/matchers/RecordItemsStream.h"

#include <memory>

namespace {

constexpr YByte savedVersion = 2;
bool isBoolean(YInt32 value) { return value == 0 || value == 1; }

YResult argumentError() { return y::raise(Y_ERROR_ARGUMENT); }
YResult formatError() { return y::raise(Y_ERROR_FORMAT); }

YResult writeItem(HYBinaryWriter hWriter, const YfingersMatchingDetailsItem& item, YBool isPalm)
{
    if (item.details != nullptr && item.details->isPalm != isPalm) return argumentError();
    return y::matchers::writeRecordItem(hWriter, item, y::matchers::writeFingerMatchingDetails);
}

YResult writeDetails(HYBinaryWriter hWriter, const YfingersMatchingDetails& details)
{
    if (!isBoolean(details.isPalm) || details.score < 0) return argumentError();
    if (details.itemCount < 0 || details.itemCount > y::matchers::maxFingersMatchingItems) return argumentError();
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, savedVersion));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, static_cast<YByte>(details.isPalm)));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteInt32(hWriter, details.score));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, static_cast<YByte>(details.itemCount)));
    for (YInt32 i = 0; i < details.itemCount; ++i)
        Y_RETURN_IF_FAILED(writeItem(hWriter, details.items[i], details.isPalm));
    return Y_OK;
}

YResult readScore(HYBinaryReader hReader, YInt32* pScore)
{
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt32(hReader, pScore));
    return *pScore >= 0 ? Y_OK : formatError();
}

YResult readItem(HYBinaryReader hReader, YBool isPalm, YfingersMatchingDetailsItem& item)
{
    return y::matchers::readRecordItem(hReader, item, [isPalm](HYBinaryReader hNested, YFingerMatchingDetails** ppRead) {
        Y_RETURN_IF_FAILED(y::matchers::readFingerMatchingDetails(hNested, ppRead));
        return (*ppRead)->isPalm == isPalm ? Y_OK : formatError();
    });
}

struct DetailsDeleter {
    void operator()(YfingersMatchingDetails* pDetails) const { YfingersMatchingDetailsFree(pDetails); }
};

// The header's fields first, then a record with room for the items it announces.
YResult readDetails(HYBinaryReader hReader, YfingersMatchingDetails** ppDetails)
{
    YByte version = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &version));
    if (version != 1 && version != savedVersion) return formatError();
    YByte palm = 0;
    if (version == savedVersion) Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &palm));
    if (palm > 1) return formatError();
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(readScore(hReader, &score));
    YByte itemCount = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &itemCount));
    YfingersMatchingDetails* pCreated = nullptr;
    Y_RETURN_IF_FAILED(y::matchers::YfingersMatchingDetailsCreate(palm, itemCount, &pCreated));
    std::unique_ptr<YfingersMatchingDetails, DetailsDeleter> details(pCreated);
    details->score = score;
    for (YInt32 i = 0; i < details->itemCount; ++i)
        Y_RETURN_IF_FAILED(readItem(hReader, details->isPalm, details->items[i]));
    *ppDetails = details.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YfingersMatchingDetailsWriteToStream(const YfingersMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return y::matchers::writeDetailsToStream(pDetails, hStream, writeDetails);
}

YResult YfingersMatchingDetailsSaveToMemory(const YfingersMatchingDetails* pDetails, void** ppBuffer,
                                            YSizeType* pSize)
{
    YErrorClear();
    return y::matchers::saveDetailsToMemory(pDetails, ppBuffer, pSize, writeDetails);
}

YResult YfingersMatchingDetailsReadFromStream(HYStream hStream, YfingersMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    return y::matchers::readDetailsFromStream(hStream, ppDetails, readDetails);
}

YResult YfingersMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                                YfingersMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    return y::matchers::createDetailsFromMemory(pBuffer, bufferSize, ppDetails, readDetails);
}

} // extern "C"
