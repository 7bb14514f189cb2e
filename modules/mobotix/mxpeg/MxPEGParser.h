// The MxPEG stream parser: pulls bytes from its stream source into a 4 MiB frame
// buffer, finds markers and segments in them (a marker, a segment or a scan may arrive
// split over any number of reads) and hands tables, audio blocks and one undecoded frame
// per frame to its frame receiver. A frame is handed on when the next frame's SOI
// arrives; its bytes are never copied while parsed, only the next frame's first bytes
// move to the buffer's start.
//
// A frame that cannot be decoded (an invalid scan termination, a malformed or oversized
// segment, a frame longer than the buffer) is dropped and parsing resumes at the next
// SOI. An unknown marker is a lasting error: all later input is discarded.
#pragma once

#include "modules/mobotix/mxpeg/ComponentIdentity.h"
#include "modules/mobotix/mxpeg/MxPEGSegments.h"

#include <memory>

namespace mx {

class MxPEGParser : public mxmObject, public IdentifiedComponent, public virtual IMxPEGParser {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<MxPEGParser>;

    static constexpr std::int32_t bufferBytes = 0x400000;

    MxPEGParser();
    MxPEGParser(const MxPEGParser&) = delete;
    MxPEGParser& operator=(const MxPEGParser&) = delete;
    // Deletes the stream source and the frame receiver.
    ~MxPEGParser() override;

    void setStreamSource(IStreamSource* source) override;
    void setUndecodedFrameReceiver(IUndecodedMxPEGFrameReceiver* receiver) override;
    std::int32_t processStreamBytes(std::int32_t maxBytes) override;
    bool streamHasData() override;
    bool errorState() override;
    void setErrorState() override;

private:
    enum class State {
        findMarker,
        skipSegment,
        comment,
        quantization,
        huffman,
        frameHeader,
        scanHeader,
        scan,
        audio,
        // Dropping a frame: everything up to the next SOI is discarded.
        awaitFrame,
        failed,
    };
    enum class SegmentPhase { length, lengthLow, payload };

    void activateIfNeeded();
    void parseChunk();
    void findMarker();
    void enterMarker(std::uint8_t code);
    void startFrame();
    void handOnFrame();
    bool readSegment();
    void finishSegment();
    void findScanEnd();
    void finishScan(std::int32_t end);
    void awaitFrame();
    void dropFrame(const char* reason, int level);
    void fail();
    void reportScan(std::int32_t end) const;

    IStreamSource* source_ = nullptr;
    IUndecodedMxPEGFrameReceiver* receiver_ = nullptr;
    bool active_ = false;
    bool errorState_ = false;

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::int32_t fill_ = 0;
    // The next byte to parse; the chunk runs up to fill_.
    std::int32_t position_ = 0;
    State state_ = State::findMarker;
    bool markerPending_ = false;
    bool scanFFPending_ = false;

    SegmentPhase segmentPhase_ = SegmentPhase::length;
    std::int32_t lengthHigh_ = 0;
    std::int32_t payloadStart_ = 0;
    std::int32_t payloadLength_ = 0;
    std::int32_t payloadMissing_ = 0;

    bool firstFrame_ = true;
    // Whether the frame being parsed is dropped rather than handed on.
    bool frameDropped_ = false;
    std::int32_t lastWidth_ = 0;
    std::int32_t lastHeight_ = 0;

    // Per-frame positions in the buffer (-1: none), turned into pointers when handed on.
    std::int32_t frameStart_ = -1;
    std::int32_t scanStart_ = -1;
    mxmUndecodedMxPEGFrameDescriptor frame_;
};

} // namespace mx
