/*
 * Stands in as the decoder's target and turns its callbacks into status messages, keeping no
 * picture or sound. Tiles are counted as they finish, and frameComplete reports that count and
 * starts the next one. The frame and audio block totals run on until the destructor reports them.
 */
#include "modules/mobotix/mxpeg/DiagnosticsMxPEGTileReceiver.h"

#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <climits>
#include <string>

namespace mx {

namespace {

constexpr const char* diagnosticsInterfaces[] = {"IMxPEGTileReceiver", "IErrorState"};

} // namespace

const ComponentIdentity DiagnosticsMxPEGTileReceiver::identity{"DiagnosticsMxPEGTileReceiver", diagnosticsInterfaces};

DiagnosticsMxPEGTileReceiver::DiagnosticsMxPEGTileReceiver() : IdentifiedComponent(identity) {}

DiagnosticsMxPEGTileReceiver::~DiagnosticsMxPEGTileReceiver()
{
    mxm::sendStatusMessage(this, mxm::statusInformation,
                           "signing off after having received " + std::to_string(framesReceived_) + " frames and " +
                               std::to_string(audioBlocks_) + " audio blocks");
}

void DiagnosticsMxPEGTileReceiver::setResolution(std::int32_t width, std::int32_t height)
{
    mxm::sendStatusMessage(this, mxm::statusInformation,
                           "video resolution changed to " + std::to_string(width) + "x" + std::to_string(height));
}

void DiagnosticsMxPEGTileReceiver::frameComplete()
{
    // The number is taken before the increment, so the first frame is reported as frame 0.
    std::string text = "------ video frame " + std::to_string(framesReceived_) +
                       " complete, tile_num=" + std::to_string(tilesInFrame_);
    if (errorState_) {
        text += ", *** ERROR state set";
    }
    mxm::sendStatusMessage(this, mxm::statusInformation, text);
    // Restarts at 0 after INT_MAX, since signed overflow is undefined; the final total then counts
    // from the last restart.
    framesReceived_ = framesReceived_ == INT_MAX ? 0 : framesReceived_ + 1;
    tilesInFrame_ = 0;
}

void DiagnosticsMxPEGTileReceiver::getTileTarget(std::int32_t, std::int32_t, std::uint8_t*& pixels, std::int32_t& skip)
{
    // The tile's 16 rows of 48 bytes lie one after another, hence no skip between them.
    pixels = scratchTile_.data();
    skip = 0;
}

std::uint8_t* DiagnosticsMxPEGTileReceiver::getAudioBuffer(const mxmAudioBlockInfo& info)
{
    mxm::sendStatusMessage(this, mxm::statusInformation, "audio block, size=" + std::to_string(info.length));
    audioBlocks_ = audioBlocks_ == INT_MAX ? 0 : audioBlocks_ + 1;
    return nullptr;
}

void DiagnosticsMxPEGTileReceiver::setErrorState()
{
    mxm::sendStatusMessage(this, mxm::statusWarning, "*** error state set!");
    // Nothing in this class clears the flag, so every later frame message carries the error note.
    errorState_ = true;
}

} // namespace mx
