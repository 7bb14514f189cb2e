// The interfaces of the MxPEG components. Components are found by these names at run
// time (see Framework.h) and talk to each other only through them; the operations stand
// in a fixed order and every base is virtual, so that one component can implement many
// interfaces that share bases.
//
// The decoding pipeline: a producer pushes bytes into the stream source; the parser
// pulls them (processStreamBytes -> read) and hands tables, audio blocks and one
// undecoded frame per frame to its frame receiver (the scan decoder); the decoder writes
// tiles into its tile receiver's picture (the frame dumper), which writes each finished
// picture to a segmented stream receiver (the memory writer) as receive calls and one
// endSegment. setErrorState travels the same way downstream. Each component owns, and
// deletes, what it was wired to.
#pragma once

#include "modules/mobotix/mxpeg/mxmMxPEGRecords.h"
#include "modules/mobotix/mxpeg/mxmSmartHandle.h"
#include "modules/mobotix/mxpeg/mxmStringList.h"

#include <cstddef>
#include <cstdint>

namespace mx {

class IInterface {
public:
    virtual ~IInterface() = default;
};

class IComponent : public virtual IInterface {
public:
    // The names the component can be requested by: its own class name (without
    // namespace), "IComponent" and the interfaces it implements.
    virtual mxm::smart<mxmStringList> getInterfaceNames() = 0;
    // For "_id" a list holding the component's own name; the capability identifiers
    // for any other key (an interface name, or "_obsoletes": the names of components
    // this one replaces).
    virtual mxm::smart<mxmStringList> getCapabilities(const mxmString& key) = 0;
};

class IComponentInvoker : public virtual IComponent {
public:
    // A new instance of the component; the caller owns it.
    virtual IComponent* invoke() = 0;
};

class IErrorState : public virtual IInterface {
public:
    virtual bool errorState() = 0;
    virtual void setErrorState() = 0;
};

class IRequiresActivation : public virtual IInterface {
public:
    virtual bool activate() = 0;
};

class IStreamSource : public virtual IErrorState, public virtual IRequiresActivation {
public:
    // Copies up to maxBytes into buffer; 0 at the end of the stream.
    virtual std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes) = 0;
    virtual bool hasData() = 0;
};

class ISupportsShuttingDown : public virtual IErrorState {
public:
    virtual void shutDown() = 0;
};

class IStreamReceiver : public virtual ISupportsShuttingDown {
public:
    virtual void receive(const std::uint8_t* bytes, std::size_t length) = 0;
};

class ISegmentedStreamReceiver : public virtual IStreamReceiver {
public:
    // Ends the segment received so far and describes it.
    virtual void endSegment(std::int32_t width, std::int32_t height, std::int32_t rowBytes) = 0;
};

class ISupportsMemorySpecification : public virtual IInterface {
public:
    // Reads from (or writes into) the given memory, which stays the caller's.
    virtual void setMemory(std::uint8_t* memory, std::size_t size) = 0;
    virtual void getMemory(std::uint8_t*& memory, std::size_t& size) = 0;
    // Queues a copy of the bytes; NULL or empty queues the end-of-stream marker.
    virtual void pushBlock(const std::uint8_t* bytes, std::size_t length) = 0;
    // Takes the oldest block (the caller owns it and frees it with delete[]); true when
    // nothing was taken.
    virtual bool popBlock(std::uint8_t*& bytes, std::size_t& length) = 0;
    virtual void setQueueMode(bool queueMode) = 0;
    // The first argument is not used.
    virtual void setNonBlocking(int reserved, bool nonBlocking) = 0;
};

class IStreamSourceMemory : public virtual IStreamSource, public virtual ISupportsMemorySpecification {};

class IMemoryWriter : public virtual ISupportsMemorySpecification, public virtual ISegmentedStreamReceiver {
public:
    // Takes the oldest finished segment with its description (the caller owns the bytes
    // and frees them with delete[]); true when nothing was taken.
    virtual bool popSegment(std::uint8_t*& bytes, std::size_t& length, std::int32_t& width,
                            std::int32_t& height, std::int32_t& rowBytes) = 0;
};

class IProcessesStream : public virtual IInterface {
public:
    virtual void setStreamSource(IStreamSource* source) = 0;
    // Pulls and processes up to maxBytes; the bytes taken from the source.
    virtual std::int32_t processStreamBytes(std::int32_t maxBytes) = 0;
    virtual bool streamHasData() = 0;
};

class IUndecodedMxPEGFrameReceiver;

class ISendsUndecodedMxPEGFrames : public virtual IInterface {
public:
    virtual void setUndecodedFrameReceiver(IUndecodedMxPEGFrameReceiver* receiver) = 0;
};

class IMxPEGParser : public virtual IProcessesStream,
                     public virtual ISendsUndecodedMxPEGFrames,
                     public virtual IErrorState {};

class IUndecodedMxPEGFrameReceiver : public virtual IErrorState {
public:
    // 64 values in zigzag order.
    virtual void setQuantizationTable(std::int32_t index, const std::uint8_t* table) = 0;
    // 16 code counts for the lengths 1..16, then the symbols.
    virtual void setHuffmanTable(mxmHuffmanTableId id, const std::uint8_t* table) = 0;
    virtual std::int32_t decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame) = 0;
    virtual void receiveAudioBlock(const mxmAudioBlockInfo& info, const std::uint8_t* payload) = 0;
};

class IMxPEGTileReceiver;

class ISendsMxPEGTiles : public virtual IInterface {
public:
    virtual void setTileReceiver(IMxPEGTileReceiver* receiver) = 0;
};

class IMxPEGScanDecoder : public virtual IUndecodedMxPEGFrameReceiver,
                          public virtual ISendsMxPEGTiles,
                          public virtual IErrorState {};

class IMxPEGTileReceiver : public virtual IErrorState {
public:
    virtual void setFrameInfo(const mxmFrameInfo& info) = 0;
    virtual void setResolution(std::int32_t width, std::int32_t height) = 0;
    virtual void frameComplete() = 0;
    // Where the 16x16 tile (tileX, tileY) is written: its top-left pixel (3 bytes a
    // pixel, R, G, B) and the step, in 4-byte units, added after each 48-byte tile row
    // to reach the start of the tile's next row down.
    virtual void getTileTarget(std::int32_t tileX, std::int32_t tileY, std::uint8_t*& pixels, std::int32_t& skip) = 0;
    virtual void tileDone() = 0;
    virtual std::int32_t framesReceived() = 0;
    // Where the audio payload goes, or null to drop it.
    virtual std::uint8_t* getAudioBuffer(const mxmAudioBlockInfo& info) = 0;
    virtual void audioBlockComplete() = 0;
};

class ISendsSegmentedStream : public virtual IInterface {
public:
    virtual void setSegmentedStreamReceiver(ISegmentedStreamReceiver* receiver) = 0;
};

class IMxPEGRawFrameDumper : public virtual IMxPEGTileReceiver, public virtual ISendsSegmentedStream {
public:
    virtual void dumpFrame() = 0;
    virtual void setDumpSuppressed(bool suppressed) = 0;
    virtual void setYUVOutput(bool yuv) = 0;
};

class IMxPEGScanToJPEGConverter : public virtual IUndecodedMxPEGFrameReceiver,
                                  public virtual ISendsSegmentedStream {};

} // namespace mx
