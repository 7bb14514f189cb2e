#include "modules/mobotix/MobotixStreamClient.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YObject.h"
#include "core/YParameterStorage.h"
#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/MxInterfaces.h"
#include "modules/mobotix/mxpeg/mxmException.h"

#include <curl/curl.h>

#include <cstring>
#include <new>

namespace {

// The bytes the decode thread parses a pass.
constexpr std::int32_t bytesPerPass = 2048;
constexpr long receiveBufferBytes = 10240;
constexpr float pictureResolution = 72.0f;

CURL* easyOf(void* handle)
{
    return static_cast<CURL*>(handle);
}

// A new component for the interface, cast to it; null (the component freed) when the
// framework offers none or it lacks the interface.
template <class Interface>
Interface* createAs(const char* interfaceName, std::unique_ptr<mx::IComponent>& owner)
{
    owner.reset(mx::Framework::createComponent("", interfaceName));
    auto* component = dynamic_cast<Interface*>(owner.get());
    if (component == nullptr) owner.reset();
    return component;
}

// Frees one segment the memory writer handed out.
struct SegmentBytes {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;

    SegmentBytes() = default;
    SegmentBytes(const SegmentBytes&) = delete;
    SegmentBytes& operator=(const SegmentBytes&) = delete;
    ~SegmentBytes() { delete[] bytes; }

    // A whole picture: rows of at least width x 3 bytes, all of them present.
    bool complete() const
    {
        return bytes != nullptr && width > 0 && height > 0 && rowBytes >= width * 3 &&
               length >= static_cast<std::size_t>(height) * static_cast<std::size_t>(rowBytes);
    }
    void swap(SegmentBytes& other)
    {
        std::swap(bytes, other.bytes);
        std::swap(length, other.length);
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(rowBytes, other.rowBytes);
    }
};

// The segment's rows as an RGB image at 72 dpi; null when it cannot be made.
HYImage imageFromSegment(const SegmentBytes& segment)
{
    HYImage image = nullptr;
    if (YImageCreate(ypfRgb, static_cast<YUInt32>(segment.width), static_cast<YUInt32>(segment.height), 0,
                     pictureResolution, pictureResolution, &image) < 0)
        return nullptr;
    void* pixels = nullptr;
    YUInt32 stride = 0;
    if (YImageGetPixels(image, &pixels) < 0 || YImageGetStride(image, &stride) < 0) {
        YObjectFree(image);
        return nullptr;
    }
    const size_t rowLength = static_cast<size_t>(segment.width) * 3;
    for (std::int32_t y = 0; y < segment.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<size_t>(y) * stride,
                    segment.bytes + static_cast<size_t>(y) * static_cast<size_t>(segment.rowBytes), rowLength);
    return image;
}

} // namespace

YResult MobotixStreamClient::Create(const std::string& url, std::unique_ptr<MobotixStreamClient>* pClient)
{
    std::unique_ptr<MobotixStreamClient> client(new MobotixStreamClient);
    try {
        mx::Framework::getFrameworkInstance();
        std::unique_ptr<mx::IComponent> source, writer, dumperOwner, decoderOwner, parser;
        auto* streamSource = createAs<mx::IStreamSourceMemory>("IStreamSourceMemory", source);
        auto* memoryWriter = createAs<mx::IMemoryWriter>("IMemoryWriter", writer);
        auto* dumper = createAs<mx::IMxPEGRawFrameDumper>("IMxPEGRawFrameDumper", dumperOwner);
        auto* decoder = createAs<mx::IMxPEGScanDecoder>("IMxPEGScanDecoder", decoderOwner);
        auto* mxpegParser = createAs<mx::IMxPEGParser>("IMxPEGParser", parser);
        // Stopping must wake a reader and a producer waiting in the stream source.
        auto* streamShutDown = dynamic_cast<mx::ISupportsShuttingDown*>(streamSource);
        if (!streamSource || !streamShutDown || !memoryWriter || !dumper || !decoder || !mxpegParser)
            return y::raise(Y_ERROR_OUT_OF_MEMORY);

        // Each component takes over what it is wired to; the parser ends up owning all.
        dumper->setSegmentedStreamReceiver(memoryWriter);
        writer.release();
        decoder->setTileReceiver(dumper);
        dumperOwner.release();
        mxpegParser->setStreamSource(streamSource);
        source.release();
        mxpegParser->setUndecodedFrameReceiver(decoder);
        decoderOwner.release();

        dumper->setYUVOutput(false);
        streamSource->setQueueMode(true);
        memoryWriter->setQueueMode(true);
        memoryWriter->setNonBlocking(0, true);
        client->parserComponent_ = std::move(parser);
        client->parser_ = mxpegParser;
        client->streamSource_ = streamSource;
        client->streamShutDown_ = streamShutDown;
        client->memoryWriter_ = memoryWriter;
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    } catch (const mxmException&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }

    client->http_ = curl_easy_init();
    if (client->http_ == nullptr) return y::raise(Y_ERROR_FAILED, L"Could not create curl");
    client->url_ = url;
    *pClient = std::move(client);
    return Y_OK;
}

MobotixStreamClient::~MobotixStreamClient()
{
    Stop();
    if (ready_ != nullptr) YObjectFree(ready_);
    if (http_ != nullptr) curl_easy_cleanup(easyOf(http_));
    // The URL may carry a password: it is not left in freed memory.
    y::parameters::wipe(url_.data(), url_.size());
}

YResult MobotixStreamClient::Start()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The stream source ends for good when stopped: a client streams once.
        if (started_) return y::raise(Y_ERROR_INVALID_OPERATION);
        started_ = true;
        running_ = true;
    }
    try {
        transferThread_ = std::thread(&MobotixStreamClient::TransferThread, this);
        decodeThread_ = std::thread(&MobotixStreamClient::DecodeThread, this);
    } catch (...) {
        Stop();
        return y::raise(Y_ERROR_FAILED);
    }
    return Y_OK;
}

void MobotixStreamClient::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
    }
    // Wakes a producer blocked on a full queue and a parser waiting for bytes.
    if (streamShutDown_ != nullptr) streamShutDown_->shutDown();
    if (transferThread_.joinable()) transferThread_.join();
    if (decodeThread_.joinable()) decodeThread_.join();
    EndStream();
}

bool MobotixStreamClient::Running()
{
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

void MobotixStreamClient::EndStream()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = true;
    }
    changed_.notify_all();
}

size_t MobotixStreamClient::WriteCallback(char* bytes, size_t size, size_t count, void* data)
{
    auto* client = static_cast<MobotixStreamClient*>(data);
    if (!client->Running()) return 0;
    const size_t length = size * count;
    if (length == 0) return 0;
    try {
        client->streamSource_->pushBlock(reinterpret_cast<const std::uint8_t*>(bytes), length);
    } catch (...) {
        return 0; // ends the transfer
    }
    return length;
}

int MobotixStreamClient::ProgressCallback(void* data, long long, long long, long long, long long)
{
    // libcurl calls this at least once a second, also while the camera sends nothing.
    return static_cast<MobotixStreamClient*>(data)->Running() ? 0 : 1;
}

void MobotixStreamClient::TransferThread()
{
    CURL* http = easyOf(http_);
    curl_easy_setopt(http, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(http, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(http, CURLOPT_WRITEFUNCTION, &MobotixStreamClient::WriteCallback);
    curl_easy_setopt(http, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(http, CURLOPT_XFERINFOFUNCTION, &MobotixStreamClient::ProgressCallback);
    curl_easy_setopt(http, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(http, CURLOPT_HEADER, 0L);
    curl_easy_setopt(http, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(http, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    // A list line need only contain "http": other schemes (file, ftp, ...) read nothing.
    curl_easy_setopt(http, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(http, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(http, CURLOPT_URL, url_.c_str());
    curl_easy_perform(http);
    try {
        streamSource_->pushBlock(nullptr, 0); // the end of the stream
    } catch (...) {
        streamShutDown_->shutDown();
    }
}

void MobotixStreamClient::DecodeThread()
{
    try {
        while (Running()) {
            const std::int32_t taken = parser_->processStreamBytes(bytesPerPass);
            DrainPictures();
            // In queue mode the stream source waits for bytes: nothing taken is the end.
            if (taken <= 0) break;
        }
    } catch (...) {
        // A terminal failure of the pipeline ends this camera's stream.
    }
    EndStream();
}

void MobotixStreamClient::DrainPictures()
{
    SegmentBytes newest;
    for (;;) {
        SegmentBytes segment;
        memoryWriter_->popSegment(segment.bytes, segment.length, segment.width, segment.height, segment.rowBytes);
        if (segment.bytes == nullptr) break;
        if (segment.complete()) newest.swap(segment);
    }
    if (newest.bytes == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!request_ || !running_) return;
    }
    HYImage image = imageFromSegment(newest);
    if (image == nullptr) return;
    HYImage untaken = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        untaken = ready_;
        ready_ = image;
        request_ = false;
    }
    if (untaken != nullptr) YObjectFree(untaken);
    changed_.notify_all();
}

YResult MobotixStreamClient::GetFrame(HYImage* pImage, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(lock_);
    if (ready_ == nullptr && !ended_) {
        request_ = true;
        changed_.wait_for(guard, wait, [this] { return ready_ != nullptr || ended_; });
    }
    if (ready_ != nullptr) {
        *pImage = ready_;
        ready_ = nullptr;
        return Y_OK;
    }
    // A picture finished after this request gave up belongs to the next request.
    request_ = false;
    return ended_ ? Y_ERROR_INVALID_OPERATION : Y_ERROR_IO;
}
