/*
 * Plays media files through one graph per file, kept as records whose index is the device id.
 * Setting a file builds its graph, opening makes that record current and hooks this grabber to its
 * sample tap, and the position, rate and mode calls then act on the current record. In running
 * mode, start and stop drive the graph on its clock; in suspended mode they do nothing, and each
 * seek runs the graph briefly to deliver a frame. Samples arrive on the streaming thread, which
 * reads the current index, the callback and the mode set by the caller's thread. The seeking calls
 * report failure by throwing int codes, the grabbing calls by return value.
 */
#include "modules/capture/file/FileGrabber2.h"

#include "modules/capture/PerformanceCounter.h"
#include "modules/capture/SampleFrames.h"
#include "modules/capture/file/MediaFileGraph.h"
#include "modules/capture/file/NarrowNames.h"

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstring>
#include <new>

using namespace media;

namespace capture {

namespace {

[[noreturn]] void raise(int code)
{
    throw code;
}

// How long a suspended-mode seek waits for its frame.
constexpr int32_t suspendedSeekWaitMs = 2000;
// The stop a suspended-mode seek sets after its position, so that one frame comes.
constexpr REFERENCE_TIME suspendedSeekSpan = 3333;

// Forward and backward share the relative flag; the direction lies only in the sign, which
// SetPosition applies. An unknown mode throws before the graph is touched.
uint32_t seekingFlagsOf(int mode)
{
    switch (mode) {
    case mediaFileSeekAbsolute: return AM_SEEKING_AbsolutePositioning;
    case mediaFileSeekForward:
    case mediaFileSeekBackward: return AM_SEEKING_RelativePositioning;
    default: raise(mediaFileCallFailed);
    }
}

} // namespace

FileGrabber2::FileGrabber2()
{
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its own CoUninitialize; a failed call must not be balanced.
    comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
}

FileGrabber2::~FileGrabber2()
{
    closeCurrent();
    // The records hold media-layer interfaces, which have to be released while COM is still up.
    // Left to member destruction, they would go only after CoUninitialize.
    records_.clear();
    if (comInitialized_) CoUninitialize();
}

// The graph stops, and the tap forgets this grabber, before anything goes: no frame
// reaches a grabber or a capturer that is being destroyed.
void FileGrabber2::closeCurrent()
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) return;
    MediaFileRecord& record = *records_[static_cast<size_t>(current_)];
    if (record.transform) record.transform->SetCallback(nullptr, nullptr, 0);
    if (record.control) record.control->Stop();
    record.opened = false;
    // With no current record a second call returns at once, and the per-file calls report that no
    // file is open.
    current_ = -1;
}

void FileGrabber2::Destroy(int flags)
{
    destroyObject(this, flags);
}

IBCommon* FileGrabber2::QueryInterface(const char* name)
{
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, "IVideoGrabber2") == 0) return static_cast<IVideoGrabber2*>(this);
    if (std::strcmp(name, "IVideoGrabber2Properties") == 0) return static_cast<IVideoGrabber2Properties*>(this);
    if (std::strcmp(name, "IVideoGrabber2Capabilities") == 0) return static_cast<IVideoGrabber2Capabilities*>(this);
    if (std::strcmp(name, "IVideoGrabber2Utilities") == 0) return static_cast<IVideoGrabber2Utilities*>(this);
    if (std::strcmp(name, "IFileGrabber") == 0) return static_cast<IFileGrabber*>(this);
    if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    return nullptr;
}

int FileGrabber2::Release()
{
    delete this;
    return 0;
}

// ---- IVideoGrabber2 ----

int FileGrabber2::OpenFormat(int deviceId, int, int formatIndex, float rate, int width, int height,
                             IVideoCallback* callback)
{
    // A file offers a single format, the one GetDeviceCapabilities lists, so only index 0 is
    // valid. The row is ignored.
    if (formatIndex != 0) return -1;
    return Open(deviceId, 0, rate, width, height, callback);
}

// Rate and size are ignored: frames come in the file's own format. A record already opened, or one
// without a sample tap, is refused with -1.
int FileGrabber2::Open(int deviceId, int, float, int, int, IVideoCallback* callback)
{
    if (deviceId < 0 || static_cast<size_t>(deviceId) >= records_.size()) return -1;
    MediaFileRecord& record = *records_[static_cast<size_t>(deviceId)];
    if (record.opened || !record.transform) return -1;
    current_ = deviceId;
    // The callback and source id are stored before the tap is hooked up, since deliver reads both
    // as soon as a sample arrives.
    callback_ = callback;
    sourceId_ = deviceId;
    record.transform->SetCallback(onSample, nullptr, reinterpret_cast<intptr_t>(this));
    record.opened = true;
    return 0;
}

// NULL unless the current index is in range and its record is open; the grabbing calls turn that
// into -2.
MediaFileRecord* FileGrabber2::openedRecord()
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) return nullptr;
    MediaFileRecord* record = records_[static_cast<size_t>(current_)].get();
    return record->opened ? record : nullptr;
}

int FileGrabber2::StartGrabbing()
{
    MediaFileRecord* record = openedRecord();
    if (record == nullptr) return -2;
    // Suspended mode reports success without running the graph; frames come from seeks instead.
    if (!record->runningMode) return 0;
    // Running mode plays on the clock to the end of the file; suspended mode took the
    // clock away and left a stop just after its last frame.
    record->clockSettings->SetSyncSource(record->clock.get());
    if (record->stopSet) {
        // The largest time serves as a stop that is never reached, so play goes on to the end of
        // the file. The null start with NoPositioning leaves the current position alone.
        REFERENCE_TIME end = INT64_MAX;
        record->seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &end, AM_SEEKING_AbsolutePositioning);
        record->stopSet = false;
    }
    return record->control->Run();
}

int FileGrabber2::StopGrabbing()
{
    MediaFileRecord* record = openedRecord();
    if (record == nullptr) return -2;
    if (!record->runningMode) return 0;
    record->control->StopWhenReady();
    // Rewinds to time 0, so the next start plays from the beginning.
    REFERENCE_TIME start = 0;
    record->seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    record->control->Stop();
    return 0;
}

int FileGrabber2::PauseGrabbing()
{
    MediaFileRecord* record = openedRecord();
    if (record == nullptr) return -2;
    if (!record->runningMode) return 0;
    // Unlike StopGrabbing, no seek to 0 follows, so the file is not rewound.
    record->control->StopWhenReady();
    return 1;
}

// ---- delivery, on the streaming thread ----

void FileGrabber2::onSample(const SampleRef* sample, intptr_t userData)
{
    // The context is the grabber's address that Open registered with the tap, so the tap must be
    // unhooked before the grabber is deleted, as closeCurrent does.
    reinterpret_cast<FileGrabber2*>(userData)->deliver(*sample);
}

void FileGrabber2::deliver(const SampleRef& sample)
{
    const BITMAPINFOHEADER& header = sample.format->bmiHeader;
    // Samples that are not 24-bit, or whose header cannot be described as a plane, are dropped
    // without a callback. In suspended mode they do not count as the seek's frame either.
    if (header.biBitCount != 24 || !describable(header)) return;
    MediaFileRecord* record = records_[static_cast<size_t>(current_)].get();
    const bool running = record->runningMode;
    if (!running && frameEvent_.tryTake()) return; // suspended: one frame per seek
    FrameImageData frame;
    // No sample time is passed on; every frame carries the noFrameTime mark in both time fields.
    frame.SetTimestamp(noFrameTime);
    frame.SetTimestampFrequency(noFrameTime);
    frame.SetSource(sourceId_);
    frame.SetData(sample.pixels);
    frame.SetDataSize(static_cast<int32_t>(header.biSizeImage));
    frame.SetAuxiliary(0);
    frame.SetPlaneCount(1);
    FramePlaneFormat plane = planeFormatOf(header);
    frame.SetPlaneFormat(&plane, 0);
    // The frame and its plane are locals and the pixels still belong to the sample, so the
    // callback must copy whatever it wants to keep.
    if (callback_ != nullptr) callback_->OnFrame(&frame);
    // Set only after the callback has returned; the next suspended seek resets it.
    if (!running) frameEvent_.set();
}

// ---- IVideoGrabber2Capabilities ----

IMultipletCapabilities* FileGrabber2::GetDeviceCapabilities(int device)
{
    if (device < 0 || static_cast<size_t>(device) >= records_.size()) return nullptr;
    const MediaFileRecord& record = *records_[static_cast<size_t>(device)];
    auto* capabilities = new (std::nothrow) MultipletCapabilities(1, L"Media File Multiplet");
    if (capabilities == nullptr) return nullptr;
    // One row with one format, filled from the values stored in the record, so the file need not
    // be open for this.
    MultipletRow* row = capabilities->Row(0);
    row->name = record.fileName;
    row->inUse = false;
    row->current = -1;
    MultipletFormat format;
    format.width = record.width;
    format.height = record.height;
    format.frameRate = static_cast<float>(record.frameRate);
    row->formats.push_back(format);
    return capabilities;
}

// ---- IFileGrabber ----

void FileGrabber2::SetFileA(const char* name)
{
    if (name == nullptr) raise(mediaFileRefused);
    std::wstring wide;
    // A name that cannot be converted is refused here, before a record is made.
    if (!narrowToWide(name, &wide)) raise(mediaFileRefused);
    SetFileW(wide.c_str());
}

// The first call passes no buffer and the largest count, just to get the length or -1. The length
// returned counts wide units, not the narrow characters written.
int FileGrabber2::GetFileNameA(char* buffer, int size)
{
    int length = GetFileNameW(nullptr, INT32_MAX);
    if (length <= 0 || buffer == nullptr || size <= 0) return length;
    const std::wstring& name = records_[static_cast<size_t>(current_)]->fileName;
    wideToNarrow(name, buffer, static_cast<size_t>(size));
    return length;
}

void FileGrabber2::SetFileW(const wchar_t* name)
{
    if (name == nullptr) raise(mediaFileRefused);
    // The record joins the list before its graph is built, and any exception takes it off again,
    // so a failed file leaves the other indexes unchanged. Records are held by pointer, so growth
    // of the list does not move them.
    records_.push_back(std::make_unique<MediaFileRecord>());
    try {
        buildMediaFileGraph(name, records_.back().get());
    } catch (...) {
        records_.pop_back();
        throw;
    }
}

// Copies at most count - 1 units and ends the text, but returns the full length: a 300-unit name
// with count 256 gives 255 units and returns 300. A result of count or more therefore means the
// name was cut. A null buffer only asks for the length.
int FileGrabber2::GetFileNameW(wchar_t* buffer, int count)
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size() || count <= 0) return -1;
    const std::wstring& name = records_[static_cast<size_t>(current_)]->fileName;
    if (buffer != nullptr) {
        size_t copied = std::min(name.size(), static_cast<size_t>(count - 1));
        std::wmemcpy(buffer, name.data(), copied);
        buffer[copied] = L'\0';
    }
    return static_cast<int>(name.size());
}

// Tells two failures apart by code: mediaFileNotReady when no record is current, mediaFileRefused
// when the current graph offers no seeking.
MediaFileRecord& FileGrabber2::seekableRecord()
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) raise(mediaFileNotReady);
    MediaFileRecord& record = *records_[static_cast<size_t>(current_)];
    if (!record.seeking) raise(mediaFileRefused);
    return record;
}

int FileGrabber2::SetPosition(int64_t position, int mode)
{
    MediaFileRecord& record = seekableRecord();
    uint32_t flags = seekingFlagsOf(mode);
    // Callers pass a positive distance for a backward seek: 5000000 becomes -5000000, relative to
    // the current position.
    REFERENCE_TIME current = mode == mediaFileSeekBackward ? -position : position;
    if (!record.runningMode) return seekSuspended(record, current, flags);
    if (FAILED(record.seeking->SetPositions(&current, flags, nullptr, AM_SEEKING_NoPositioning))) {
        raise(mediaFileCallFailed);
    }
    return 0;
}

// Plays from the position until the one frame due there has been delivered and the
// graph has paused at the stop just after it (or the stream ended), then stops.
int FileGrabber2::seekSuspended(MediaFileRecord& record, int64_t position, uint32_t flags)
{
    // Frames come as fast as they decode: a seek does not wait for the clock.
    record.control->Stop();
    record.clockSettings->SetSyncSource(nullptr);
    record.control->Pause();
    // The stop is given relative to the new position: seeking to 20000000 stops at 20003333. At 25
    // frames a second frames lie 400000 units apart, so the next one falls well beyond the stop.
    REFERENCE_TIME current = position, stop = suspendedSeekSpan;
    if (FAILED(record.seeking->SetPositions(&current, flags, &stop, AM_SEEKING_IncrementalPositioning))) {
        record.control->Stop();
        raise(mediaFileCallFailed);
    }
    // Tells StartGrabbing to lift this stop; otherwise running mode would end just after the
    // sought frame.
    record.stopSet = true;
    // Must come before Run: an event still set from an earlier frame would make deliver drop the
    // one this seek is for.
    frameEvent_.reset();
    record.control->Run();
    int32_t code = 0;
    // Blocks the caller until the graph completes or 2000 ms have passed. Either way the graph is
    // stopped next, and the value returned is that of Stop.
    record.events->WaitForCompletion(suspendedSeekWaitMs, &code);
    return record.control->Stop();
}

int64_t FileGrabber2::GetCurrentPosition()
{
    REFERENCE_TIME position = 0;
    if (FAILED(seekableRecord().seeking->GetCurrentPosition(&position))) raise(mediaFileCallFailed);
    return position;
}

int64_t FileGrabber2::GetDuration()
{
    REFERENCE_TIME duration = 0;
    if (FAILED(seekableRecord().seeking->GetDuration(&duration))) raise(mediaFileCallFailed);
    return duration;
}

int FileGrabber2::SetRate(double rate)
{
    if (FAILED(seekableRecord().seeking->SetRate(rate))) raise(mediaFileCallFailed);
    return 0;
}

double FileGrabber2::GetRate()
{
    double rate = 0;
    if (FAILED(seekableRecord().seeking->GetRate(&rate))) raise(mediaFileCallFailed);
    return rate;
}

// Turns a frame count into time and seeks there: 5 frames at 25 a second are 0.2 s, or 2000000
// units of 100 ns, added to the current position. The fraction is cut off, so one frame at 30 a
// second is 333333. A negative count steps back. Running mode is refused, so the seek always takes
// the suspended path and delivers through deliver.
int FileGrabber2::stepBy(int64_t frames)
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) raise(mediaFileNotReady);
    MediaFileRecord& record = *records_[static_cast<size_t>(current_)];
    if (record.runningMode) raise(mediaFileRefused);
    int64_t target = GetCurrentPosition() + static_cast<int64_t>(static_cast<double>(frames) / record.frameRate *
                                                                  static_cast<double>(UNITS));
    return SetPosition(target, mediaFileSeekAbsolute);
}

int FileGrabber2::StepForward(int64_t frames)
{
    return stepBy(frames);
}

int FileGrabber2::StepBackward(int64_t frames)
{
    return stepBy(-frames);
}

// Only stores the flag; the graph's clock and stop are adjusted later, by the next StartGrabbing
// or SetPosition.
void FileGrabber2::SetRunningMode(bool running)
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) raise(mediaFileNotReady);
    records_[static_cast<size_t>(current_)]->runningMode = running;
}

bool FileGrabber2::GetRunningMode()
{
    if (current_ < 0 || static_cast<size_t>(current_) >= records_.size()) raise(mediaFileNotReady);
    return records_[static_cast<size_t>(current_)]->runningMode;
}

} // namespace capture
