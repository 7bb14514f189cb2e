// The stream object and the operation table that each concrete stream type appends to
// its type descriptor. For the core's own stream types only.
//
// A public stream function validates its arguments (handle, type, open state,
// capability, pointers) and then calls the operation at its fixed place after the
// YType fields, so an operation repeats none of those checks. An operation that fails
// records its error and returns the negative code.
#pragma once

#include "core/YErrors.h"
#include "core/YStream.h"

struct YStream {
    YObject base;
    YBool canRead;  // fixed at creation
    YBool canWrite; // fixed at creation
    YBool canSeek;  // fixed at creation
    YBool isOpen;   // 1 from creation until the type's Close clears it
};

// The twelve operations, always in this order.
struct YStreamOperations {
    void (*close)(HYStream hStream); // releases what the open stream holds; may refuse
    void (*free)(HYStream hStream);  // releases the type's own resources
    YResult (*flush)(HYStream hStream);
    YResult (*getLength)(HYStream hStream, YInt64* pValue);
    YResult (*setLength)(HYStream hStream, YInt64 value);
    YResult (*getPosition)(HYStream hStream, YInt64* pValue);
    YResult (*setPosition)(HYStream hStream, YInt64 value);
    YResult (*seek)(HYStream hStream, YInt64 offset, YSeekOrigin origin);
    YResult (*readByte)(HYStream hStream, YInt32* pValue);
    YResult (*read)(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead);
    YResult (*writeByte)(HYStream hStream, YByte value);
    YResult (*write)(HYStream hStream, const void* pBuffer, YUInt32 count);
};

// A concrete stream type: a complete YType, then its operations.
struct YStreamType {
    YType type;
    YStreamOperations operations;
};

extern "C" {

// Creates an open instance of a concrete stream type with the given capabilities; the
// type's creator then fills in its own fields.
YResult YStreamCreateInstance(HYType pType, YBool canRead, YBool canWrite, YBool canSeek, HYStream* pHStream);

// The free routine of every concrete stream type: Close when open, then Free, then the
// instance's memory.
void YStreamDispose(HYObject hStream);

} // extern "C"

// Defines the constant descriptor of a concrete stream type (base YStream, freed by
// YStreamDispose) with its operations, and its getter TypeName##TypeDescriptor.
#define Y_DEFINE_STREAM_TYPE(TypeName, InstanceType, ...)                                                  \
    static constinit const YStreamType TypeName##Descriptor_ = {                                           \
        {L"" #TypeName, YStreamTypeDescriptor, Y_FALSE, sizeof(InstanceType), 0, YStreamDispose, 0, nullptr, \
         nullptr},                                                                                         \
        {__VA_ARGS__}};                                                                                    \
    extern "C" HYType TypeName##TypeDescriptor(void) { return &TypeName##Descriptor_.type; }

namespace y::stream {

inline YStream* of(HYStream hStream) { return reinterpret_cast<YStream*>(hStream); }

inline const YStreamOperations& operationsOf(HYStream hStream)
{
    return reinterpret_cast<const YStreamType*>(hStream->type)->operations;
}

// Records -7 "Can not perform the operation on a closed stream" and returns it.
YResult raiseClosed();

inline YResult checkOpen(HYStream hStream) { return of(hStream)->isOpen ? Y_OK : raiseClosed(); }

// YStreamRead, YStreamWriteByte and YStreamWrite for a handle already known to be a
// stream (a binary reader's or writer's, checked when it was created): every check
// but the handle's, then the operation.
YResult read(HYStream hStream, void* pBuffer, YUInt32 count, YUInt32* pCountRead);
YResult writeByte(HYStream hStream, YByte value);
YResult write(HYStream hStream, const void* pBuffer, YUInt32 count);

// The null stream's instance, for the null binary reader and writer.
extern const YStream nullStream;

} // namespace y::stream
