// The saved form of iris matching details: a version byte and the score, through the
// shared details plumbing. A saved record comes back from outside: its version and
// score are checked as they are read.
#include "biometrics/matchers/IrisMatchingDetailsInternal.h"
#include "biometrics/matchers/MatchingDetailsStream.h"

namespace {

// Turns a details record into five bytes and back. The exported functions pass
// writeIrisMatchingDetails or readIrisMatchingDetails as a callback to shared helpers for streams
// and memory buffers, so both routes use one layout. Writer and reader must keep the same field
// order: the version byte, then the score.
constexpr YByte savedVersion = 1;

} // namespace

namespace y::matchers {

YResult writeIrisMatchingDetails(HYBinaryWriter hWriter, const YIrisMatchingDetails& details)
{
    // Checked ahead of the first write, so a refused record puts no bytes in the output, not even
    // the version.
    if (details.score < 0) return y::raise(Y_ERROR_ARGUMENT);
    Y_RETURN_IF_FAILED(YBinaryWriterWriteByte(hWriter, savedVersion));
    return YBinaryWriterWriteInt32(hWriter, details.score);
}

// Allocates only after both fields have passed, so the early returns have no record to release.
// *ppDetails is written on success alone.
YResult readIrisMatchingDetails(HYBinaryReader hReader, YIrisMatchingDetails** ppDetails)
{
    YByte version = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadByte(hReader, &version));
    // The match is exact: 0 and 2 are refused alike, so a new layout needs its own branch here.
    if (version != savedVersion) return y::raise(Y_ERROR_FORMAT);
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadInt32(hReader, &score));
    if (score < 0) return y::raise(Y_ERROR_FORMAT);
    YIrisMatchingDetails* pDetails = nullptr;
    Y_RETURN_IF_FAILED(YIrisMatchingDetailsCreate(&pDetails));
    pDetails->score = score;
    *ppDetails = pDetails;
    return Y_OK;
}

} // namespace y::matchers

using y::matchers::readIrisMatchingDetails;
using y::matchers::writeIrisMatchingDetails;

extern "C" {

YResult YIrisMatchingDetailsWriteToStream(const YIrisMatchingDetails* pDetails, HYStream hStream)
{
    YErrorClear();
    return y::matchers::writeDetailsToStream(pDetails, hStream, writeIrisMatchingDetails);
}

YResult YIrisMatchingDetailsSaveToMemory(const YIrisMatchingDetails* pDetails, void** ppBuffer, YSizeType* pSize)
{
    YErrorClear();
    return y::matchers::saveDetailsToMemory(pDetails, ppBuffer, pSize, writeIrisMatchingDetails);
}

YResult YIrisMatchingDetailsReadFromStream(HYStream hStream, YIrisMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::readDetailsFromStream(hStream, ppDetails, readIrisMatchingDetails);
}

YResult YIrisMatchingDetailsCreateFromMemory(const void* pBuffer, YSizeType bufferSize,
                                             YIrisMatchingDetails** ppDetails)
{
    YErrorClear();
    return y::matchers::createDetailsFromMemory(pBuffer, bufferSize, ppDetails, readIrisMatchingDetails);
}

} // extern "C"
