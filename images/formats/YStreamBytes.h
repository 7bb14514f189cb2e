// The bytes of a stream from its current position to its end, for codecs that decode
// from one block in memory: a memory stream's own buffer is used in place, any other
// stream is read once into a block of the helper's own.
//
// Codecs of formats whose decoders want the whole file at hand (JPEG 2000, WSQ) load
// the bytes, decode from data() and size(), and then say how many bytes the image took
// (consume), which leaves the stream positioned just after them, whatever its kind.
#pragma once

#include "core/YStream.h"

namespace y::images {

class StreamBytes {
public:
    StreamBytes() = default;
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;
    ~StreamBytes();

    // Takes the bytes from the stream's position to its end. Errors of the stream pass
    // through: a stream that cannot tell its length or position (one that cannot seek)
    // fails there, a memory stream whose buffer is not visible fails on the buffer. A
    // stream delivering fewer bytes than its length promises gives -14 "IO error
    // occured"; more than a block can hold gives -4. A position at or past the end
    // gives no bytes, which is not an error here.
    YResult load(HYStream hStream);

    const YByte* data() const { return data_; }
    YSizeType size() const { return size_; }

    // Places the stream just after the first count bytes (count at most size()).
    YResult consume(YSizeType count);

private:
    HYStream stream_ = nullptr;
    YInt64 start_ = 0;     // the stream's position when the bytes were taken
    const YByte* data_ = nullptr;
    YSizeType size_ = 0;
    void* ownBlock_ = nullptr; // the copy of a stream that is not a memory stream
};

} // namespace y::images
