// A capturing Mobotix camera's stream client: a libcurl transfer thread pulls the
// camera's HTTP stream into the MxPEG pipeline's memory stream, and a decode thread
// parses and decodes it and hands the newest picture to a waiting frame request as an
// RGB image at 72 dpi.
//
// The pipeline: memory stream -> parser -> scan decoder -> frame dumper -> memory
// writer, its components requested from the process-wide mx::Framework. A picture is
// made only while a request waits, so a request gets a picture finished after it asked;
// one untaken picture is kept at most.
#pragma once

#include "core/YTypes.h"
#include "images/YImage.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mx {
class IComponent;
class IMemoryWriter;
class IMxPEGParser;
class IStreamSourceMemory;
class ISupportsShuttingDown;
} // namespace mx

class MobotixStreamClient {
public:
    // How long a frame request waits for a picture before it gives up with -14.
    static constexpr std::chrono::milliseconds frameWait{1000};

    // Builds the pipeline for the request URL (which may carry "user:password@"; the
    // transfer speaks http and https only). No framework or a missing component: -4;
    // no libcurl handle: -1 "Could not create curl".
    static YResult Create(const std::string& url, std::unique_ptr<MobotixStreamClient>* pClient);

    MobotixStreamClient(const MobotixStreamClient&) = delete;
    MobotixStreamClient& operator=(const MobotixStreamClient&) = delete;
    // Stops the threads, then frees the pipeline and any untaken picture.
    ~MobotixStreamClient();

    // Starts the transfer and decode threads.
    YResult Start();
    // Ends the transfer within about a second even on a silent camera, wakes the
    // pipeline and joins both threads. Safe to call again.
    void Stop();

    // The next picture finished after the call: 0 with the image (the caller's); -14
    // when none came within the wait; -7 at once when the stream has ended.
    YResult GetFrame(HYImage* pImage, std::chrono::milliseconds wait = frameWait);

private:
    MobotixStreamClient() = default;

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* client);
    static int ProgressCallback(void* client, long long, long long, long long, long long);
    void TransferThread();
    void DecodeThread();
    // Pops every finished segment; when a request waits, the newest complete one
    // becomes the ready picture.
    void DrainPictures();
    bool Running();
    void EndStream();

    std::unique_ptr<mx::IComponent> parserComponent_; // owns the rest of the pipeline
    mx::IMxPEGParser* parser_ = nullptr;
    mx::IStreamSourceMemory* streamSource_ = nullptr;
    mx::ISupportsShuttingDown* streamShutDown_ = nullptr;
    mx::IMemoryWriter* memoryWriter_ = nullptr;
    void* http_ = nullptr; // the libcurl easy handle
    std::string url_;

    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false;
    bool running_ = false; // cleared by Stop
    bool ended_ = false;   // the stream ended (closed, failed, stopped)
    bool request_ = false; // a frame request waits
    HYImage ready_ = nullptr;

    std::thread transferThread_;
    std::thread decodeThread_;
};
