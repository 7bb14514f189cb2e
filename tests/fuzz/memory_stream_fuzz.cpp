// Drives a memory stream, with a binary reader and writer over it, from an operation
// script in the input, and checks every outcome against a plain model of the stream's
// bytes and position: a successful call must do exactly what the model does, a failed
// one must leave content, length and position as they were.
//
// Script: byte 0 picks the kind of stream and byte 1 the byte order; then each
// operation is one code byte followed by its arguments.
#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YCore.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YMemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace {

// Reads the script; past its end every value is 0.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return next_ >= size_; }
    uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }
    uint16_t u16()
    {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    uint64_t u64()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(byte()) << (8 * i);
        return value;
    }
    // An offset or length: mostly small, sometimes at the edges of the 64-bit range.
    int64_t wide()
    {
        switch (byte() % 8) {
        case 0: return INT64_MAX - byte();
        case 1: return INT64_MIN + byte();
        case 2: return (int64_t{1} << 32) + byte() - 128;
        case 3: return static_cast<int64_t>(u64());
        default: return static_cast<int16_t>(u16());
        }
    }
    // Up to count bytes of the script itself.
    std::vector<uint8_t> bytes(size_t count)
    {
        count = std::min(count, size_ - std::min(next_, size_));
        std::vector<uint8_t> taken(data_ + next_, data_ + next_ + count);
        next_ += count;
        return taken;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

struct Model {
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    bool open = true;
    bool canWrite = true;
    bool embedded = false;
    bool ownsBuffer = true;
    bool visible = true;
    YByteOrder order = yboLittleEndian;
};

struct Embedded {
    int64_t limit = 0; // the callback lets the length grow up to here
    int changes = 0;
};

YBool canGrow(YInt64 newLength, void* pParam) { return newLength <= static_cast<Embedded*>(pParam)->limit; }
void lengthChanged(void* pParam) { ++static_cast<Embedded*>(pParam)->changes; }

class Run {
public:
    Run(Script& script) : script_(script) {}
    ~Run()
    {
        YObjectFree(reader_);
        YObjectFree(writer_);
        YObjectFree(stream_);
    }

    void create()
    {
        uint8_t kind = script_.byte() % 6;
        model_.order = script_.byte() % 2;
        YResult result = -1;
        switch (kind) {
        case 0: result = YMemoryStreamCreate(&stream_); break;
        case 1: {
            uint32_t capacity = script_.u16() % 512, maxCapacity = capacity + script_.u16() % 512;
            int32_t growDelta = static_cast<int8_t>(script_.byte()) % 24;
            result = YMemoryStreamCreateEx(capacity, maxCapacity, growDelta, &stream_);
            break;
        }
        case 2:
        case 3: {
            callerBuffer_ = script_.bytes(script_.byte() % 64);
            model_.bytes = callerBuffer_;
            model_.ownsBuffer = model_.visible = false;
            model_.canWrite = kind == 2;
            auto size = static_cast<YUInt32>(callerBuffer_.size());
            result = kind == 2 ? YMemoryStreamCreateFromWritableBuffer(callerBuffer_.data(), size, &stream_)
                               : YMemoryStreamCreateFromBuffer(callerBuffer_.data(), size, &stream_);
            break;
        }
        case 4:
            embedded_.limit = script_.u16();
            model_.embedded = true;
            result = YMemoryStreamCreateWithCallbacks(&embedded_, canGrow, lengthChanged, &stream_);
            break;
        case 5: {
            // A block of the caller's, handed over: the stream owns and shows it.
            std::vector<uint8_t> initial = script_.bytes(script_.byte() % 24);
            void* block = nullptr;
            FUZZ_CHECK(YMemAlloc(static_cast<YSizeType>(initial.size()), &block) == 0);
            if (!initial.empty()) std::memcpy(block, initial.data(), initial.size());
            model_.bytes = initial;
            result = YMemoryStreamCreateOnBuffer(block, static_cast<YUInt32>(initial.size()), Y_TRUE, Y_TRUE, Y_TRUE,
                                                 &stream_);
            if (result < 0) YMemFree(block);
            break;
        }
        }
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(YBinaryReaderCreate(stream_, Y_FALSE, model_.order, &reader_) == 0);
        YResult writerResult = YBinaryWriterCreate(stream_, Y_FALSE, model_.order, &writer_);
        FUZZ_CHECK((writerResult == 0) == model_.canWrite);
    }

    void step()
    {
        switch (script_.byte() % 17) {
        case 0: write(); break;
        case 1: writeByte(); break;
        case 2: read(); break;
        case 3: readByte(); break;
        case 4: seek(); break;
        case 5: setPosition(); break;
        case 6: setLength(); break;
        case 7: setCapacity(); break;
        case 8: writeFromOwnBuffer(); break;
        case 9: writeToItself(); break;
        case 10: readValue(); break;
        case 11: writeValue(); break;
        case 12: peek(); break;
        case 13: checkContent(); break;
        case 14:
            if (script_.byte() == 0xC1) close();
            break;
        case 15:
            if (script_.byte() == 0xD7) detach();
            break;
        default: checkState(); break;
        }
        checkState();
    }

private:
    int64_t length() const { return static_cast<int64_t>(model_.bytes.size()); }

    // A refused call changes nothing (the model stays as it was, and checkState and
    // checkContent compare the stream with it); on a closed stream every call is -7.
    void refused(YResult result)
    {
        FUZZ_CHECK(result < 0);
        if (!model_.open) FUZZ_CHECK(result == -7);
    }

    void checkState()
    {
        YInt64 value = -1;
        if (!model_.open) {
            FUZZ_CHECK(YStreamGetLength(stream_, &value) == -7);
            return;
        }
        FUZZ_CHECK(YStreamGetLength(stream_, &value) == 0 && value == length());
        FUZZ_CHECK(YStreamGetPosition(stream_, &value) == 0 && value == model_.position);
        YUInt32 capacity = 0;
        FUZZ_CHECK(YMemoryStreamGetCapacity(stream_, &capacity) == 0 && capacity >= length());
    }

    void checkContent()
    {
        std::vector<uint8_t> copy(model_.bytes.size() + 1, 0xA5);
        FUZZ_CHECK(YMemoryStreamCopyToBuffer(stream_, copy.data()) == 0);
        FUZZ_CHECK(std::equal(model_.bytes.begin(), model_.bytes.end(), copy.begin()));
        FUZZ_CHECK(copy.back() == 0xA5);
    }

    // The model's write of bytes at the position, extending the content as needed.
    void applyWrite(const std::vector<uint8_t>& data)
    {
        auto at = static_cast<size_t>(model_.position);
        if (at + data.size() > model_.bytes.size()) model_.bytes.resize(at + data.size());
        std::copy(data.begin(), data.end(), model_.bytes.begin() + static_cast<ptrdiff_t>(at));
        model_.position += static_cast<int64_t>(data.size());
    }

    void written(YResult result, const std::vector<uint8_t>& data)
    {
        bool beyond = model_.position > length();
        bool insideLength = model_.position <= length() - static_cast<int64_t>(data.size());
        if (result == 0) {
            FUZZ_CHECK(model_.open && model_.canWrite && !beyond);
            applyWrite(data);
        } else {
            refused(result);
            checkContent(); // no byte of a refused write lands
            // Overwriting inside the content of an open writable stream never fails.
            FUZZ_CHECK(!(model_.open && model_.canWrite && !beyond && insideLength));
            if (model_.open && model_.canWrite && beyond) FUZZ_CHECK(result == -14);
        }
    }

    void write()
    {
        std::vector<uint8_t> data = script_.bytes(script_.byte());
        written(YStreamWrite(stream_, data.data(), static_cast<YUInt32>(data.size())), data);
    }

    void writeByte()
    {
        uint8_t value = script_.byte();
        written(YStreamWriteByte(stream_, value), {value});
    }

    void read()
    {
        uint32_t count = script_.u16() % 600;
        std::vector<uint8_t> buffer(count + 1, 0x5A);
        YUInt32 countRead = 0xFFFFFFFF;
        YResult result = YStreamRead(stream_, buffer.data(), count, &countRead);
        if (!model_.open) return refused(result);
        FUZZ_CHECK(result == 0);
        int64_t available = std::max<int64_t>(0, length() - model_.position);
        FUZZ_CHECK(countRead == std::min<int64_t>(count, available));
        FUZZ_CHECK(std::equal(buffer.begin(), buffer.begin() + countRead,
                              model_.bytes.begin() + static_cast<ptrdiff_t>(std::min(model_.position, length()))));
        FUZZ_CHECK(buffer[count] == 0x5A);
        model_.position += countRead;
    }

    void readByte()
    {
        YInt32 value = 1000;
        YResult result = YStreamReadByte(stream_, &value);
        if (!model_.open) return refused(result);
        FUZZ_CHECK(result == 0);
        if (model_.position >= length()) {
            FUZZ_CHECK(value == -1);
        } else {
            FUZZ_CHECK(value == model_.bytes[static_cast<size_t>(model_.position++)]);
        }
    }

    void seek()
    {
        int64_t offset = script_.wide();
        YSeekOrigin origin = script_.byte() % 4;
        YResult result = YStreamSeek(stream_, offset, origin);
        int64_t target = offset;
        bool valid = false;
        switch (origin) {
        case ysoBegin: valid = true; break;
        case ysoCurrent: valid = !__builtin_add_overflow(model_.position, offset, &target); break;
        case ysoEnd: valid = !__builtin_sub_overflow(length(), offset, &target); break; // counts back from the end
        default: break;
        }
        valid = valid && target >= 0 && model_.open;
        FUZZ_CHECK((result == 0) == valid);
        if (valid) model_.position = target;
        else refused(result);
    }

    void setPosition()
    {
        int64_t value = script_.wide();
        YResult result = YStreamSetPosition(stream_, value);
        bool valid = value >= 0 && model_.open;
        FUZZ_CHECK((result == 0) == valid);
        if (valid) model_.position = value;
        else refused(result);
    }

    void setLength()
    {
        int64_t value = script_.byte() % 4 == 0 ? script_.wide() : script_.u16();
        // Lengths below 2^32 are real requests: keep them small enough to allocate.
        if (value >= 0 && value < (int64_t{1} << 32)) value %= int64_t{1} << 16;
        YResult result = YStreamSetLength(stream_, value);
        if (result < 0) {
            refused(result);
            FUZZ_CHECK(!(model_.open && model_.canWrite && value >= 0 && value <= length()));
            return;
        }
        FUZZ_CHECK(model_.open && model_.canWrite && value >= 0 && value < (int64_t{1} << 32));
        model_.bytes.resize(static_cast<size_t>(value), 0); // new bytes read as zero
        checkContent();
    }

    void setCapacity()
    {
        uint32_t value = script_.u16();
        YResult result = YMemoryStreamSetCapacity(stream_, value);
        if (result < 0) return refused(result);
        FUZZ_CHECK(model_.open && value >= length());
        checkContent();
    }

    // Writes a slice of the stream's own bytes, taken through its buffer pointer.
    void writeFromOwnBuffer()
    {
        void* data = nullptr;
        YResult result = YMemoryStreamGetBuffer(stream_, &data);
        FUZZ_CHECK((result == 0) == model_.visible);
        if (result < 0 || model_.bytes.empty() || data == nullptr) return;
        size_t from = script_.u16() % model_.bytes.size();
        size_t count = std::min<size_t>(script_.u16() % 300, model_.bytes.size() - from);
        std::vector<uint8_t> slice(model_.bytes.begin() + static_cast<ptrdiff_t>(from),
                                   model_.bytes.begin() + static_cast<ptrdiff_t>(from + count));
        written(YStreamWrite(stream_, static_cast<uint8_t*>(data) + from, static_cast<YUInt32>(count)), slice);
    }

    void writeToItself()
    {
        if (length() > (int64_t{1} << 16)) return; // each call doubles the content: keep it allocatable
        std::vector<uint8_t> all = model_.bytes;
        YResult result = YMemoryStreamWriteTo(stream_, stream_);
        if (!model_.open) return refused(result);
        written(result, all);
    }

    // Bytes of a value of the given width in the model's byte order, from the script.
    std::vector<uint8_t> encoded(int width, uint64_t value) const
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            int shift = 8 * (model_.order == yboBigEndian ? width - 1 - i : i);
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
        }
        return bytes;
    }

    void readValue()
    {
        int width = 1 << (script_.byte() % 4);
        uint64_t value = 0;
        YResult result = -1;
        switch (width) {
        case 1: {
            YByte v = 0;
            result = YBinaryReaderReadByte(reader_, &v);
            value = v;
            break;
        }
        case 2: {
            YUInt16 v = 0;
            result = YBinaryReaderReadUInt16(reader_, &v);
            value = v;
            break;
        }
        case 4: {
            YSingle v = 0; // compared by bit pattern
            result = YBinaryReaderReadSingle(reader_, &v);
            uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            value = bits;
            break;
        }
        default: {
            YDouble v = 0;
            result = YBinaryReaderReadDouble(reader_, &v);
            std::memcpy(&value, &v, 8);
            break;
        }
        }
        if (!model_.open) return refused(result);
        if (model_.position > length() - width) {
            FUZZ_CHECK(result == -15);
            model_.position = std::max(model_.position, length());
            return;
        }
        FUZZ_CHECK(result == 0);
        auto at = model_.bytes.begin() + static_cast<ptrdiff_t>(model_.position);
        FUZZ_CHECK(std::equal(at, at + width, encoded(width, value).begin()));
        model_.position += width;
    }

    void writeValue()
    {
        int width = 1 << (script_.byte() % 4);
        uint64_t value = script_.u64();
        if (width < 8) value &= (uint64_t{1} << (8 * width)) - 1;
        if (writer_ == nullptr) return; // a read-only stream has no writer
        YResult result = -1;
        switch (width) {
        case 1: result = YBinaryWriterWriteByte(writer_, static_cast<YByte>(value)); break;
        case 2: result = YBinaryWriterWriteInt16(writer_, static_cast<YInt16>(value)); break;
        case 4: result = YBinaryWriterWriteUInt32(writer_, static_cast<YUInt32>(value)); break;
        default: {
            YDouble v;
            std::memcpy(&v, &value, 8);
            result = YBinaryWriterWriteDouble(writer_, v);
            break;
        }
        }
        written(result, encoded(width, value));
    }

    void peek()
    {
        YInt32 value = 1000;
        YResult result = YBinaryReaderPeekByte(reader_, &value);
        if (!model_.open) {
            // A closed stream cannot seek: peeking reports the end.
            FUZZ_CHECK(result == 0 && value == -1);
            return;
        }
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(value == (model_.position < length() ? model_.bytes[static_cast<size_t>(model_.position)] : -1));
    }

    void close()
    {
        FUZZ_CHECK(YStreamClose(stream_) == 0);
        if (!model_.embedded) model_.open = false;
    }

    void detach()
    {
        void* block = nullptr;
        YUInt32 size = 0;
        YResult result = YMemoryStreamDetachBuffer(stream_, &block, &size);
        if (!model_.open || !model_.ownsBuffer) {
            FUZZ_CHECK(result == -7);
            return;
        }
        FUZZ_CHECK(result == 0 && size == model_.bytes.size());
        FUZZ_CHECK(size == 0 || std::memcmp(block, model_.bytes.data(), size) == 0);
        YMemFree(block);
        model_ = Model{{}, 0, false, model_.canWrite, model_.embedded, true, true, model_.order};
    }

    Script& script_;
    Model model_;
    Embedded embedded_;
    std::vector<uint8_t> callerBuffer_;
    HYStream stream_ = nullptr;
    HYBinaryReader reader_ = nullptr;
    HYBinaryWriter writer_ = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        YCoreStartup();
        return true;
    }();
    (void)started;
    Script script(data, size);
    {
        Run run(script);
        run.create();
        for (int steps = 0; !script.done() && steps < 4096; ++steps) run.step();
    }
    YErrorClear();
    return 0;
}
