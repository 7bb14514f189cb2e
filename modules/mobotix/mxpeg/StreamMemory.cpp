#include "modules/mobotix/mxpeg/StreamMemory.h"

#include <algorithm>
#include <cstring>

namespace mx {

namespace {

constexpr const char* streamMemoryInterfaces[] = {
    "IStreamSourceMemory", "ISupportsMemorySpecification", "IStreamSource", "IRequiresActivation",
    "IStreamReceiver",     "ISupportsShuttingDown",        "IErrorState",
};

BlockQueue::Block copyOf(const std::uint8_t* bytes, std::size_t length)
{
    BlockQueue::Block block;
    if (bytes != nullptr && length > 0) {
        block.bytes.reset(new std::uint8_t[length]);
        std::memcpy(block.bytes.get(), bytes, length);
        block.length = length;
    }
    return block;
}

} // namespace

const ComponentIdentity StreamMemory::identity{"StreamMemory", streamMemoryInterfaces};

StreamMemory::StreamMemory() : IdentifiedComponent(identity) {}

StreamMemory::~StreamMemory()
{
    shutDown();
}

void StreamMemory::setMemory(std::uint8_t* memory, std::size_t size)
{
    std::lock_guard guard(bufferLock_);
    setBufferLocked(nullptr, memory, memory == nullptr ? 0 : size);
}

void StreamMemory::getMemory(std::uint8_t*& memory, std::size_t& size)
{
    std::lock_guard guard(bufferLock_);
    memory = start_;
    size = receiveMode_ ? writePosition_ : size_;
}

void StreamMemory::pushBlock(const std::uint8_t* bytes, std::size_t length)
{
    queue_.push(copyOf(bytes, length), queueMode_ && !nonBlocking_);
}

bool StreamMemory::popBlock(std::uint8_t*& bytes, std::size_t& length)
{
    SegmentShape unused;
    return popShapedBlock(bytes, length, unused);
}

bool StreamMemory::popShapedBlock(std::uint8_t*& bytes, std::size_t& length, SegmentShape& shape)
{
    std::optional<BlockQueue::Block> block = queue_.pop(!nonBlocking_);
    bytes = nullptr;
    length = 0;
    shape = SegmentShape();
    if (!block) {
        return true;
    }
    length = block->length;
    shape = block->shape;
    bytes = block->bytes.release();
    return false;
}

void StreamMemory::setNonBlocking(int, bool nonBlocking)
{
    nonBlocking_ = nonBlocking;
}

std::int32_t StreamMemory::read(std::uint8_t* buffer, std::int32_t maxBytes)
{
    if (receiveMode_ || buffer == nullptr || maxBytes <= 0) {
        return 0;
    }
    std::lock_guard guard(bufferLock_);
    const auto wanted = static_cast<std::size_t>(maxBytes);
    if (queueMode_ && !ended_ && unreadLocked() <= wanted) {
        takeBlockLocked();
    }
    if (start_ == nullptr || unreadLocked() == 0) {
        if (ended_) {
            setBufferLocked(nullptr, nullptr, 0);
        }
        return 0;
    }
    const std::size_t count = std::min(wanted, unreadLocked());
    std::memcpy(buffer, start_ + readPosition_, count);
    readPosition_ += count;
    return static_cast<std::int32_t>(count);
}

// Takes the next block into the buffer. The end marker, or a shut-down queue, ends the
// stream; the bytes still unread are served first.
void StreamMemory::takeBlockLocked()
{
    std::optional<BlockQueue::Block> block = queue_.pop(!nonBlocking_);
    if (!block) {
        ended_ = queue_.isClosed();
    } else if (block->isEndMarker()) {
        ended_ = true;
    } else {
        appendUnreadLocked(std::move(*block));
    }
}

void StreamMemory::appendUnreadLocked(BlockQueue::Block block)
{
    const std::size_t unread = start_ == nullptr ? 0 : unreadLocked();
    if (unread == 0) {
        std::uint8_t* start = block.bytes.get();
        setBufferLocked(std::move(block.bytes), start, block.length);
        return;
    }
    std::unique_ptr<std::uint8_t[]> merged(new std::uint8_t[unread + block.length]);
    std::memcpy(merged.get(), start_ + readPosition_, unread);
    std::memcpy(merged.get() + unread, block.bytes.get(), block.length);
    std::uint8_t* start = merged.get();
    setBufferLocked(std::move(merged), start, unread + block.length);
}

void StreamMemory::setBufferLocked(std::unique_ptr<std::uint8_t[]> owned, std::uint8_t* start, std::size_t size)
{
    ownedBuffer_ = std::move(owned);
    start_ = start;
    size_ = size;
    readPosition_ = 0;
    writePosition_ = 0;
}

bool StreamMemory::hasData()
{
    std::lock_guard guard(bufferLock_);
    return start_ != nullptr;
}

void StreamMemory::receive(const std::uint8_t* bytes, std::size_t length)
{
    if (!receiveMode_ || bytes == nullptr || length == 0) {
        return;
    }
    std::lock_guard guard(bufferLock_);
    growForLocked(length);
    std::memcpy(start_ + writePosition_, bytes, length);
    writePosition_ += length;
}

// Makes room for length more bytes: the first buffer holds twice the length, a full one
// grows to twice its size plus twice the length. Memory given by setMemory is copied
// into a buffer of the stream's own when it runs out.
void StreamMemory::growForLocked(std::size_t length)
{
    if (start_ != nullptr && size_ - writePosition_ >= length) {
        return;
    }
    const std::size_t capacity = start_ == nullptr ? 2 * length : 2 * size_ + 2 * length;
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[capacity]);
    const std::size_t written = start_ == nullptr ? 0 : writePosition_;
    if (written > 0) {
        std::memcpy(grown.get(), start_, written);
    }
    std::uint8_t* start = grown.get();
    setBufferLocked(std::move(grown), start, capacity);
    writePosition_ = written;
}

bool StreamMemory::queueReceived(const SegmentShape& shape)
{
    BlockQueue::Block block;
    {
        std::lock_guard guard(bufferLock_);
        if (start_ == nullptr || writePosition_ == 0) {
            return false;
        }
        block.length = writePosition_;
        block.shape = shape;
        if (ownedBuffer_ != nullptr) {
            block.bytes = std::move(ownedBuffer_);
        } else {
            block.bytes = copyOf(start_, writePosition_).bytes;
        }
        setBufferLocked(nullptr, nullptr, 0);
    }
    // Filled and drained by the same thread: never waits for room.
    queue_.push(std::move(block), false);
    return true;
}

void StreamMemory::shutDown()
{
    queue_.close();
    std::lock_guard guard(bufferLock_);
    setBufferLocked(nullptr, nullptr, 0);
}

bool StreamMemory::errorState()
{
    std::lock_guard guard(bufferLock_);
    return receiveMode_ && writePosition_ == 0;
}

} // namespace mx
