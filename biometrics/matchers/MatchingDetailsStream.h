// The plumbing that every saved matching-details record shares: a little-endian
// binary writer or reader over the caller's stream, and the memory forms over a
// memory stream. Each record kind gives only its own field writer and reader:
//
//     YResult writeDetails(HYBinaryWriter hWriter, const Details& details);
//     YResult readDetails(HYBinaryReader hReader, Details** ppDetails);
//
// Saved details come back from outside (the fusion matcher's details, files): a
// reader checks every field as it reads it and hands out nothing on failure.
#pragma once

#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YCheck.h"
#include "core/YMemoryStream.h"

namespace y::matchers {

// Frees the stream object it holds when it goes (a writer, a reader, a memory stream).
class OwnedStreamObject {
public:
    OwnedStreamObject() = default;
    OwnedStreamObject(const OwnedStreamObject&) = delete;
    OwnedStreamObject& operator=(const OwnedStreamObject&) = delete;
    ~OwnedStreamObject() { YObjectFree(handle_); }
    HYObject* out() { return &handle_; }
    HYObject get() const { return handle_; }

private:
    HYObject handle_ = nullptr;
};

template <typename Details, typename WriteDetails>
YResult writeDetailsToStream(const Details* pDetails, HYStream hStream, WriteDetails writeDetails)
{
    if (pDetails == nullptr || hStream == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    OwnedStreamObject writer;
    Y_RETURN_IF_FAILED(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, writer.out()));
    return writeDetails(writer.get(), *pDetails);
}

template <typename Details, typename ReadDetails>
YResult readDetailsFromStream(HYStream hStream, Details** ppDetails, ReadDetails readDetails)
{
    if (hStream == nullptr || ppDetails == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    OwnedStreamObject reader;
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(hStream, Y_FALSE, yboLittleEndian, reader.out()));
    return readDetails(reader.get(), ppDetails);
}

// Writes into a new memory stream and hands its buffer to the caller, who frees it
// with YMemFree.
template <typename Details, typename WriteDetails>
YResult saveDetailsToMemory(const Details* pDetails, void** ppBuffer, YSizeType* pSize, WriteDetails writeDetails)
{
    if (pDetails == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    Y_CHECK_NOT_NULL(ppBuffer);
    Y_CHECK_NOT_NULL(pSize);
    OwnedStreamObject stream;
    Y_RETURN_IF_FAILED(YMemoryStreamCreate(stream.out()));
    Y_RETURN_IF_FAILED(writeDetailsToStream(pDetails, stream.get(), writeDetails));
    return YMemoryStreamDetachBuffer(stream.get(), ppBuffer, pSize);
}

// Reads from a read-only memory stream over the caller's buffer.
template <typename Details, typename ReadDetails>
YResult createDetailsFromMemory(const void* pBuffer, YSizeType bufferSize, Details** ppDetails,
                                ReadDetails readDetails)
{
    OwnedStreamObject stream;
    Y_RETURN_IF_FAILED(YMemoryStreamCreateFromBuffer(pBuffer, bufferSize, stream.out()));
    return readDetailsFromStream(stream.get(), ppDetails, readDetails);
}

} // namespace y::matchers
