#include "modules/mobotix/mxpeg/MxPEGParser.h"

#include "modules/mobotix/mxpeg/mxmException.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace mx {

namespace {

constexpr const char* parserInterfaces[] = {
    "IMxPEGParser", "IProcessesStream", "ISendsUndecodedMxPEGFrames", "IErrorState",
};

constexpr std::uint8_t markerSOI = 0xD8;
constexpr std::uint8_t markerEOI = 0xD9;
constexpr std::uint8_t markerSOF0 = 0xC0;
constexpr std::uint8_t markerDHT = 0xC4;
constexpr std::uint8_t markerDQT = 0xDB;
constexpr std::uint8_t markerSOS = 0xDA;
constexpr std::uint8_t markerCOM = 0xFE;
constexpr std::uint8_t markerAPP13 = 0xED;
constexpr std::uint8_t markerAPP0 = 0xE0;
constexpr std::uint8_t markerDRI = 0xDD;

std::string hexBytes(const std::uint8_t* bytes, std::int32_t count)
{
    std::string text;
    char digits[3];
    for (std::int32_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

} // namespace

const ComponentIdentity MxPEGParser::identity{"MxPEGParser", parserInterfaces};

MxPEGParser::MxPEGParser() : IdentifiedComponent(identity), buffer_(new std::uint8_t[bufferBytes]) {}

MxPEGParser::~MxPEGParser()
{
    delete source_;
    delete receiver_;
}

void MxPEGParser::setStreamSource(IStreamSource* source)
{
    if (active_ || source_ != nullptr) {
        mxm::terminalFailure(this, "stream source is already set!");
    }
    source_ = source;
}

void MxPEGParser::setUndecodedFrameReceiver(IUndecodedMxPEGFrameReceiver* receiver)
{
    if (active_ || receiver_ != nullptr) {
        mxm::terminalFailure(this, "frame receiver is already set!");
    }
    receiver_ = receiver;
}

void MxPEGParser::activateIfNeeded()
{
    if (active_) {
        return;
    }
    if (source_ == nullptr) {
        mxm::terminalFailure(this, "no stream source configured!");
    }
    if (receiver_ == nullptr) {
        mxm::terminalFailure(this, "no frame receiver configured!");
    }
    active_ = true;
}

bool MxPEGParser::streamHasData()
{
    activateIfNeeded();
    return source_->hasData();
}

bool MxPEGParser::errorState()
{
    activateIfNeeded();
    return errorState_;
}

void MxPEGParser::setErrorState()
{
    activateIfNeeded();
    errorState_ = true;
    receiver_->setErrorState();
}

std::int32_t MxPEGParser::processStreamBytes(std::int32_t maxBytes)
{
    activateIfNeeded();
    if (maxBytes > 0 && fill_ >= bufferBytes) {
        // The frame outgrew the buffer: without dropping it nothing could ever be read
        // again.
        mxm::sendStatusMessage(this, mxm::statusWarning, "prefetch buffer overflow!");
        fill_ = 0;
        position_ = 0;
        frameDropped_ = true;
        state_ = State::awaitFrame;
        markerPending_ = false;
    }
    std::int32_t total = 0;
    std::int32_t wanted = std::min(maxBytes, bufferBytes - fill_);
    while (wanted > 0) {
        const std::int32_t count = source_->read(buffer_.get() + fill_, wanted);
        if (count <= 0) {
            break;
        }
        fill_ += count;
        parseChunk();
        total += count;
        wanted -= count;
        wanted = std::min(wanted, bufferBytes - fill_);
    }
    if (source_->errorState()) {
        setErrorState();
    }
    return total;
}

void MxPEGParser::parseChunk()
{
    while (position_ < fill_) {
        switch (state_) {
        case State::findMarker:
            findMarker();
            break;
        case State::scan:
            findScanEnd();
            break;
        case State::awaitFrame:
            awaitFrame();
            break;
        case State::failed:
            // Everything after an unknown marker is discarded.
            fill_ = 0;
            position_ = 0;
            return;
        default:
            if (readSegment()) {
                finishSegment();
            }
            break;
        }
    }
}

void MxPEGParser::findMarker()
{
    while (position_ < fill_) {
        const std::uint8_t byte = buffer_[position_++];
        if (markerPending_) {
            markerPending_ = false;
            enterMarker(byte);
            return;
        }
        markerPending_ = byte == 0xFF;
    }
}

void MxPEGParser::enterMarker(std::uint8_t code)
{
    segmentPhase_ = SegmentPhase::length;
    switch (code) {
    case markerSOI:
        startFrame();
        return;
    case markerSOF0:
        state_ = State::frameHeader;
        return;
    case markerDHT:
        state_ = State::huffman;
        return;
    case markerDQT:
        state_ = State::quantization;
        return;
    case markerSOS:
        state_ = State::scanHeader;
        return;
    case markerCOM:
        state_ = State::comment;
        return;
    case markerAPP13:
        state_ = State::audio;
        return;
    case markerAPP0:
    case markerDRI:
        state_ = State::skipSegment;
        return;
    default:
        fail();
        return;
    }
}

// The previous frame is complete: it is handed on (unless it was dropped), and the new
// frame's bytes move to the buffer's start.
void MxPEGParser::startFrame()
{
    if (!firstFrame_ && !frameDropped_) {
        handOnFrame();
    }
    firstFrame_ = false;
    frameDropped_ = false;
    // The SOI may have been split over two reads, so its two bytes are written anew.
    const std::int32_t rest = fill_ - position_;
    std::memmove(buffer_.get() + 2, buffer_.get() + position_, static_cast<std::size_t>(rest));
    buffer_[0] = 0xFF;
    buffer_[1] = markerSOI;
    position_ = 2;
    fill_ = 2 + rest;

    const mxmUndecodedMxPEGFrameDescriptor kept = frame_;
    frame_ = mxmUndecodedMxPEGFrameDescriptor();
    frame_.width = kept.width;
    frame_.height = kept.height;
    frame_.tilesAcross = kept.tilesAcross;
    frame_.tilesDown = kept.tilesDown;
    frame_.componentCount = kept.componentCount;
    std::copy(std::begin(kept.components), std::end(kept.components), std::begin(frame_.components));
    frame_.samplingMode = kept.samplingMode;
    frameStart_ = 0;
    scanStart_ = -1;
    state_ = State::findMarker;
}

void MxPEGParser::handOnFrame()
{
    if (frame_.width != lastWidth_ || frame_.height != lastHeight_) {
        lastWidth_ = frame_.width;
        lastHeight_ = frame_.height;
    }
    if (mxm::wantsDetailedStatus()) {
        mxm::sendStatusMessage(this, mxm::statusDetail,
                               "decoding scan, res=" + std::to_string(frame_.width) + "x" +
                                   std::to_string(frame_.height) + ", scan_bytes=" + std::to_string(frame_.scanBytes));
    }
    frame_.frameStart = frameStart_ >= 0 ? buffer_.get() + frameStart_ : nullptr;
    frame_.scanStart = scanStart_ >= 0 ? buffer_.get() + scanStart_ : nullptr;
    receiver_->decodeFrame(frame_);
}

// Collects the segment's length and payload as they arrive; true once the whole
// payload is in the buffer.
bool MxPEGParser::readSegment()
{
    if (segmentPhase_ == SegmentPhase::length) {
        lengthHigh_ = buffer_[position_++];
        segmentPhase_ = SegmentPhase::lengthLow;
        if (position_ == fill_) {
            return false;
        }
    }
    if (segmentPhase_ == SegmentPhase::lengthLow) {
        const std::int32_t length = lengthHigh_ << 8 | buffer_[position_++];
        if (length < 2) {
            dropFrame("segment length below 2, frame dropped!", mxm::statusWarning);
            return false;
        }
        payloadStart_ = position_;
        payloadLength_ = length - 2;
        payloadMissing_ = payloadLength_;
        segmentPhase_ = SegmentPhase::payload;
    }
    const std::int32_t taken = std::min(payloadMissing_, fill_ - position_);
    position_ += taken;
    payloadMissing_ -= taken;
    return payloadMissing_ == 0;
}

void MxPEGParser::finishSegment()
{
    const segments::Payload payload{buffer_.get() + payloadStart_, payloadLength_};
    segments::Outcome outcome = segments::Outcome::accepted;
    const State finished = state_;
    state_ = State::findMarker;
    switch (finished) {
    case State::quantization:
        segments::readQuantizationTables(this, payload, *receiver_);
        break;
    case State::huffman:
        segments::readHuffmanTables(this, payload, *receiver_);
        break;
    case State::frameHeader:
        outcome = segments::readFrameHeader(this, payload, frame_);
        break;
    case State::scanHeader:
        outcome = segments::readScanHeader(this, payload, frame_);
        if (outcome == segments::Outcome::accepted) {
            scanStart_ = position_;
            scanFFPending_ = false;
            state_ = State::scan;
        }
        break;
    case State::comment:
        outcome = segments::readComment(payload, frame_);
        break;
    case State::audio:
        outcome = segments::readAudioBlock(this, payload, *receiver_);
        break;
    default:
        break;
    }
    if (outcome == segments::Outcome::malformed) {
        dropFrame("segment too short for its fields, frame dropped!", mxm::statusWarning);
    } else if (outcome == segments::Outcome::oversized) {
        dropFrame("frame resolution too large, frame dropped!", mxm::statusWarning);
    }
}

void MxPEGParser::findScanEnd()
{
    while (position_ < fill_) {
        const std::uint8_t byte = buffer_[position_++];
        if (!scanFFPending_) {
            scanFFPending_ = byte == 0xFF;
            continue;
        }
        scanFFPending_ = false;
        if (byte == 0x00) {
            continue;
        }
        if (byte == markerEOI) {
            finishScan(position_);
            return;
        }
        dropFrame("!!! MxPEG decoder failure (invalid scan termination) !!!", mxm::statusError);
        return;
    }
}

void MxPEGParser::finishScan(std::int32_t end)
{
    if (mxm::wantsDetailedStatus()) {
        reportScan(end);
    }
    frame_.scanBytes = end - scanStart_;
    frame_.frameBytes = end - frameStart_;
    state_ = State::findMarker;
}

// Only the bytes already in the buffer are shown.
void MxPEGParser::reportScan(std::int32_t end) const
{
    const std::int32_t head = std::min(4, end - scanStart_);
    const std::int32_t tail = std::min(4, fill_ - end);
    mxm::sendStatusMessage(this, mxm::statusDetail,
                           "scan start=0x" + hexBytes(buffer_.get() + scanStart_, head) + ", end=0x" +
                               hexBytes(buffer_.get() + end, tail));
}

// Skips to the next SOI; bytes before it are no longer needed.
void MxPEGParser::awaitFrame()
{
    while (position_ < fill_) {
        const std::uint8_t byte = buffer_[position_++];
        if (markerPending_ && byte == markerSOI) {
            markerPending_ = false;
            startFrame();
            return;
        }
        markerPending_ = byte == 0xFF;
    }
    fill_ = 0;
    position_ = 0;
}

void MxPEGParser::dropFrame(const char* reason, int level)
{
    mxm::sendStatusMessage(this, level, reason);
    frameDropped_ = true;
    markerPending_ = false;
    state_ = State::awaitFrame;
}

void MxPEGParser::fail()
{
    state_ = State::failed;
    if (!errorState_) {
        mxm::sendStatusMessage(this, mxm::statusWarning, "no good state!");
        setErrorState();
    }
}

} // namespace mx
