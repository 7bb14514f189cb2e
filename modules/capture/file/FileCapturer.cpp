/*
 * Keeps a list of file grabbers by index and forwards each per-file call to the grabber at that
 * index. A capturer attached to it gets a factory and the address of the same list, so the grabber
 * objects made there look files up live. Such an object first selects a file when opened and sends
 * the later start, stop, pause and resume calls to that selection. Failures travel as thrown int
 * codes: adding a file turns them into return values, while an index outside the list throws
 * through to the caller.
 */
#include "modules/capture/file/FileCapturer.h"

#include "modules/capture/file/FileGrabber2.h"

#include <cstring>
#include <new>

namespace capture {

namespace {

// Throws a plain int, the type addFile catches; any other exception type would pass its handler
// for codes.
[[noreturn]] void raise(int code)
{
    throw code;
}

// userData comes back as void*, so it must be exactly the vector pointer that AttachCapturer
// registered. Each call makes a separate object over the shared list.
IBCommonObj* makeFileGrabberObj(void* userData)
{
    if (userData == nullptr) return nullptr;
    return new FileGrabberObj(static_cast<const std::vector<FileEntry>*>(userData));
}

// The file grabber's name text holds 256 units.
constexpr int fileNameCapacity = 256;

} // namespace

// ---- FileCapturer ----

FileCapturer::~FileCapturer()
{
    // Release deletes the file grabber, whose destructor stops its graph first. Pointers handed
    // out by fileAt or held by a FileGrabberObj are dead after this.
    for (FileEntry& entry : files_) entry.object->Release();
}

void FileCapturer::Destroy(int flags)
{
    destroyObject(this, flags);
}

IBCommon* FileCapturer::QueryInterface(const char* name)
{
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, "IFileCapturerConfig") == 0) return static_cast<IFileCapturerConfig*>(this);
    if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    return nullptr;
}

// There is no reference count: the first Release ends the object, whatever pointers to it remain.
int FileCapturer::Release()
{
    delete this;
    return 0;
}

// The factory gets the vector's own address, not its elements, so files added after attaching are
// seen too, even when the vector reallocates.
int FileCapturer::AttachCapturer(ICapturer2* capturer)
{
    capturer_ = capturer;
    // The factory's user data is the list the grabber objects read.
    if (capturer != nullptr) capturer->SetGrabberFactory(makeFileGrabberObj, &files_);
    return 0;
}

// Adds a grabber to the list only after its file has been set, so a failed file takes no index.
// Until push_back succeeds the grabber belongs to this method, which is why both handlers release
// it. The third file added gets index 2; on failure *pIndex is left as it was.
template <class SetFile>
int FileCapturer::addFile(SetFile setFile, int* pIndex)
{
    auto* grabber = new (std::nothrow) FileGrabber2;
    if (grabber == nullptr) return mediaFileNotReady;
    try {
        setFile(static_cast<IFileGrabber*>(grabber));
        files_.push_back({static_cast<IBCommonObj*>(grabber), static_cast<IFileGrabber*>(grabber)});
    } catch (int code) {
        grabber->Release();
        return code;
    } catch (const std::bad_alloc&) {
        grabber->Release();
        return mediaFileNotReady;
    }
    if (pIndex != nullptr) *pIndex = static_cast<int>(files_.size()) - 1;
    return 0;
}

int FileCapturer::AddFileA(const char* name, int* pIndex, int)
{
    return addFile([&](IFileGrabber* file) { file->SetFileA(name); }, pIndex);
}

int FileCapturer::AddFileW(const wchar_t* name, int* pIndex, int)
{
    return addFile([&](IFileGrabber* file) { file->SetFileW(name); }, pIndex);
}

// Range check shared by all per-file calls. The negative test comes first because the cast to
// size_t would turn -1 into a huge number.
IFileGrabber* FileCapturer::fileAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= files_.size()) raise(mediaFileNotReady);
    return files_[static_cast<size_t>(index)].file;
}

// The buffer must have room for 256 units, as no size is passed in.
int FileCapturer::GetFileNameA(int index, char* buffer)
{
    return fileAt(index)->GetFileNameA(buffer, fileNameCapacity);
}

int FileCapturer::GetFileNameW(int index, wchar_t* buffer)
{
    return fileAt(index)->GetFileNameW(buffer, fileNameCapacity);
}

int FileCapturer::SetPosition(int index, int64_t position, int mode)
{
    return fileAt(index)->SetPosition(position, mode);
}

int64_t FileCapturer::GetCurrentPosition(int index)
{
    return fileAt(index)->GetCurrentPosition();
}

int64_t FileCapturer::GetDuration(int index)
{
    return fileAt(index)->GetDuration();
}

int FileCapturer::SetRate(int index, double rate)
{
    return fileAt(index)->SetRate(rate);
}

double FileCapturer::GetRate(int index)
{
    return fileAt(index)->GetRate();
}

void FileCapturer::SetRunningMode(int index, bool running)
{
    fileAt(index)->SetRunningMode(running);
}

bool FileCapturer::GetRunningMode(int index, bool* pRunning)
{
    bool running = fileAt(index)->GetRunningMode();
    if (pRunning != nullptr) *pRunning = running;
    return running;
}

int FileCapturer::StepForward(int index, int64_t frames)
{
    return fileAt(index)->StepForward(frames);
}

int FileCapturer::StepBackward(int index, int64_t frames)
{
    return fileAt(index)->StepBackward(frames);
}

// ---- FileGrabberObj ----

void FileGrabberObj::Destroy(int flags)
{
    destroyObject(this, flags);
}

// IVideoGrabber2 has to be answered with this object, or opens would bypass select. Other names go
// to the file at index_, which is 0 until the first open, so the first file answers before that;
// an empty list gives NULL.
IBCommon* FileGrabberObj::QueryInterface(const char* name)
{
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, "IVideoGrabber2") == 0) return static_cast<IVideoGrabber2*>(this);
    if (std::strcmp(name, "Enumerator") == 0) return static_cast<IBEnumerator*>(&enumerator_);
    if (index_ < 0 || static_cast<size_t>(index_) >= files_->size()) return nullptr;
    return (*files_)[static_cast<size_t>(index_)].object->QueryInterface(name);
}

int FileGrabberObj::Release()
{
    delete this;
    return 0;
}

// The range check throws before anything changes, so a bad id keeps the former selection. The
// selection is made before the file's own open runs and stays even if that open fails.
IVideoGrabber2* FileGrabberObj::select(int deviceId)
{
    if (deviceId < 0 || static_cast<size_t>(deviceId) >= files_->size()) raise(mediaFileNotReady);
    index_ = deviceId;
    grabber_ = interfaceOf<IVideoGrabber2>((*files_)[static_cast<size_t>(deviceId)].object, "IVideoGrabber2");
    return grabber_;
}

int FileGrabberObj::OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                               IVideoCallback* callback)
{
    return select(deviceId)->OpenFormat(deviceId, rowIndex, formatIndex, rate, width, height, callback);
}

int FileGrabberObj::Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback)
{
    return select(deviceId)->Open(deviceId, reserved, rate, width, height, callback);
}

// -2 until an open has selected a file, the same code the file grabber gives when it has no opened
// record.
int FileGrabberObj::StartGrabbing()
{
    return grabber_ != nullptr ? grabber_->StartGrabbing() : -2;
}

int FileGrabberObj::StopGrabbing()
{
    return grabber_ != nullptr ? grabber_->StopGrabbing() : -2;
}

int FileGrabberObj::PauseGrabbing()
{
    return grabber_ != nullptr ? grabber_->PauseGrabbing() : -2;
}

int FileGrabberObj::ResumeGrabbing()
{
    return grabber_ != nullptr ? grabber_->ResumeGrabbing() : -2;
}

// ---- the library's factory ----

IBCommonObj* FileCapturerCreateObject(const char* className)
{
    if (className == nullptr) return nullptr;
    try {
        if (std::strcmp(className, "FileCapturer") == 0) return new FileCapturer;
        if (std::strcmp(className, "Enumerator") == 0) {
            return new BSimpleEnumeratorObj("FileCapturer.dll", "1.0", {"FileCapturer"});
        }
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

} // namespace capture
