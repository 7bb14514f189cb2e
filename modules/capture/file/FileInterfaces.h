// The interfaces of the media-file classes: a file grabber reads one media file through
// a filter graph and offers seeking and stepping; the file capturer holds one file
// grabber per file added and is the grabber factory of a capturer.
//
// Failures inside these classes are raised as int codes (mediaFile... below); the file
// capturer's AddFileA/AddFileW return them.
#pragma once

#include "modules/capture/BCommon.h"
#include "modules/capture/ICapturer2.h"

#include <cstdint>

namespace capture {

// The int codes raised.
enum MediaFileError : int {
    mediaFileNotReady = 1,   // no file open, a media-layer failure, an index outside the list
    mediaFileRefused = 2,    // no seeking, a file missing or not a media file, stepping while running
    mediaFileCallFailed = 3, // a media-layer call failed, no usable video stream information
};

// Seeking modes of SetPosition.
enum MediaFileSeekMode : int {
    mediaFileSeekBackward = -1, // relative, the position counted backwards
    mediaFileSeekAbsolute = 0,
    mediaFileSeekForward = 1, // relative
};

class IFileGrabber : public IBCommon {
public:
    // The name in the locale's narrow text; as SetFileW.
    virtual void SetFileA(const char* name) = 0;
    // The length in characters; with a buffer of size bytes, the name in narrow text.
    virtual int GetFileNameA(char* buffer, int size) = 0;
    // Builds the file's graph; raises 1, 2 or 3.
    virtual void SetFileW(const wchar_t* name) = 0;
    // -1 before Open or for count <= 0; else the length in characters, and with a buffer
    // the name (at most count characters with the terminator).
    virtual int GetFileNameW(wchar_t* buffer, int count) = 0;
    // Position in 100-nanosecond units, by MediaFileSeekMode. In suspended mode exactly
    // one frame is delivered before it returns.
    virtual int SetPosition(int64_t position, int mode) = 0;
    virtual int64_t GetCurrentPosition() = 0;
    virtual int64_t GetDuration() = 0;
    virtual int SetRate(double rate) = 0;
    virtual double GetRate() = 0;
    // Suspended mode only: moves by whole frames of the file's frame rate.
    virtual int StepForward(int64_t frames) = 0;
    virtual int StepBackward(int64_t frames) = 0;
    // True: real-time playback; false: suspended, frames only from seeks.
    virtual void SetRunningMode(bool running) = 0;
    virtual bool GetRunningMode() = 0;

protected:
    ~IFileGrabber() = default;
};

class IFileCapturerConfig : public IBCommon {
public:
    // Installs this object's grabber factory into the capturer (when not NULL); 0.
    virtual int AttachCapturer(ICapturer2* capturer) = 0;
    // Opens a file as the next file index (*pIndex); 0, or the int code raised.
    // timeout is accepted and not used.
    virtual int AddFileA(const char* name, int* pIndex, int timeout) = 0;
    virtual int AddFileW(const wchar_t* name, int* pIndex, int timeout) = 0;
    virtual int Reserved() = 0;
    virtual int GetFileCount() = 0;
    // The file grabber's operations by file index; an index outside the list raises 1.
    virtual int GetFileNameA(int index, char* buffer) = 0;   // buffer of 256 bytes
    virtual int GetFileNameW(int index, wchar_t* buffer) = 0; // buffer of 256 characters
    virtual int SetPosition(int index, int64_t position, int mode) = 0;
    virtual int64_t GetCurrentPosition(int index) = 0;
    virtual int64_t GetDuration(int index) = 0;
    virtual int SetRate(int index, double rate) = 0;
    virtual double GetRate(int index) = 0;
    virtual void SetRunningMode(int index, bool running) = 0;
    virtual bool GetRunningMode(int index, bool* pRunning) = 0;
    virtual int StepForward(int index, int64_t frames) = 0;
    virtual int StepBackward(int index, int64_t frames) = 0;

protected:
    ~IFileCapturerConfig() = default;
};

} // namespace capture
