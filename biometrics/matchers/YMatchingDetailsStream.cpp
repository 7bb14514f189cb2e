// The saved form of the fusion matcher's details: a version byte and the score through
// a binary writer or reader, then each present sub-record by its own writer or reader
// on the same stream, back to back. Saved details come back from outside: every field
// is checked as it is read, the nested records by their own readers.
#include "biometrics/matchers/MatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsStream.h"

#include <memory>

namespace {

constexpr YByte savedVersion = 3;
// The first version with the irises, and the first with the palms.
constexpr YByte irisesVersion = 2;
constexpr YByte palmsVersion = 3;

YResult argumentError() { return y::raise(Y_ERROR_ARGUMENT); }
YResult formatError() { return y::raise(Y_ERROR_FORMAT); }

// The presence byte and, when present, the sub-record by its own writer.
template <typename Details, typename WriteToStream>
YResult writePart(HYBinaryWriter hWriter, HYStream hStream, const Details* pPart, WriteToStream writeToStream)
{
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, pPart != nullptr ? 1 : 0));
    if (pPart == nullptr) return Y_OK;
    return writeToStream(pPart, hStream);
}

bool ofPalmKind(const YfingersMatchingDetails* pPart, YBool isPalm) { return pPart == nullptr || pPart->isPalm == isPalm; }

YResult writeDetails(HYBinaryWriter hWriter, const YMatchingDetails& details)
{
    HYStream hStream = nullptr;
    Y_RETURN_IF_FAILED(YBinaryWriterGetStream(hWriter, &hStream));
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, savedVersion));
    if (details.score < 0) return argumentError();
    Y_RETURN_IF_FAILED(YBinaryWriterWriteInt32(hWriter, details.score));
    if (!ofPalmKind(details.fingers, Y_FALSE)) return argumentError();
    Y_RETURN_IF_FAILED(writePart(hWriter, hStream, details.fingers, YfingersMatchingDetailsWriteToStream));
    Y_RETURN_IF_FAILED(writePart(hWriter, hStream, details.faces, YfacesMatchingDetailsWriteToStream));
    Y_RETURN_IF_FAILED(writePart(hWriter, hStream, details.irises, YirissMatchingDetailsWriteToStream));
    if (!ofPalmKind(details.palms, Y_TRUE)) return argumentError();
    return writePart(hWriter, hStream, details.palms, YfingersMatchingDetailsWriteToStream);
}

// The presence byte and, when 1, the sub-record by its own reader into *ppPart.
template <typename Details, typename ReadFromStream>
YResult readPart(HYBinaryReader hReader, HYStream hStream, Details** ppPart, ReadFromStream readFromStream)
{
    YByte present = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &present));
    if (present > 1) return formatError();
    if (present == 0) return Y_OK;
    return readFromStream(hStream, ppPart);
}

YResult readPalmPart(HYBinaryReader hReader, HYStream hStream, YBool isPalm, YfingersMatchingDetails** ppPart)
{
    Y_RETURN_IF_FAILED(readPart(hReader, hStream, ppPart, YfingersMatchingDetailsReadFromStream));
    return ofPalmKind(*ppPart, isPalm) ? Y_OK : formatError();
}

struct DetailsDeleter {
    void operator()(YMatchingDetails* pDetails) const { YMatchingDetailsFree(pDetails); }
};

YResult readDetails(HYBinaryReader hReader, YMatchingDetails** ppDetails)
{
    HYStream hStream = nullptr;
    Y_RETURN_IF_FAILED(YBinaryReaderGetStream(hReader, &hStream));
    YByte version = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &version));
    if (version == 0 || version > savedVersion) return formatError();
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt32(hReader, &score));
    if (score < 0) return formatError();
    YMatchingDetails* pCreated = nullptr;
    Y_RETURN_IF_FAILED(y::matchers::YMatchingDetailsCreate(&pCreated));
    std::unique_ptr<YMatchingDetails, DetailsDeleter> details(pCreated);
    details->score = score;
    Y_RETURN_IF_FAILED(readPalmPart(hReader, hStream, Y_FALSE, &details->fingers));
    Y_RETURN_IF_FAILED(readPart(hReader, hStream, &details->faces, YfacesMatchingDetailsReadFromStream));
    if (version >= irisesVersion)
        Y_RETURN_IF_FAILED(readPart(hReader, hStream, &details->irises, YirissMatchingDetailsReadFromStream));
    if (version >= palmsVersion) Y_RETURN_IF_FAILED(readPalmPart(hReader, hStream, Y_TRUE, &details->palms));
    *ppDetails = details.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YMatchingDetailsWriteToStream(const YMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return y::matchers::writeDetailsToStream(pDetails, hStream, writeDetails);
}

YResult YMatchingDetailsSaveToMemory(const YMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize)
{
    YErrorClear();
    return y::matchers::saveDetailsToMemory(pDetails, ppBuffer, pSize, writeDetails);
}

YResult YMatchingDetailsReadFromStream(HYStream hStream, YMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::readDetailsFromStream(hStream, ppDetails, readDetails);
}

YResult YMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::createDetailsFromMemory(pBuffer, bufferSize, ppDetails, readDetails);
}

} // extern "C"
