// FileCapturer: the files added to it, one file grabber each, by file index, with
// per-file seeking and mode control; attached to a capturer, it is the capturer's
// grabber factory, whose grabber objects (FileGrabberObj) stand for the files by
// device id. The file capturer owns the file grabbers and must outlive the capturer's
// use of them.
#pragma once

#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/file/FileInterfaces.h"

#include <vector>

namespace capture {

class FileGrabber2;

// One file of the list: the grabber object and its file interface.
struct FileEntry {
    IBCommonObj* object;
    IFileGrabber* file;
};

class FileCapturer final : public IFileCapturerConfig, public IBCommonObj {
public:
    FileCapturer() = default;
    FileCapturer(const FileCapturer&) = delete;
    FileCapturer& operator=(const FileCapturer&) = delete;
    ~FileCapturer();

    void Destroy(int flags) override;
    const char* GetName() override { return "IFileCapturerConfig"; }
    const char* GetVersion() override { return "1.0"; }
    const char* GetErrorDescription(int) override { return errorText; }
    const char* GetLastErrorDescription() override { return errorText; }
    int GetLastError() override { return 0; }

    // "IFileCapturerConfig" and "Enumerator".
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    int AttachCapturer(ICapturer2* capturer) override;
    int AddFileA(const char* name, int* pIndex, int timeout) override;
    int AddFileW(const wchar_t* name, int* pIndex, int timeout) override;
    int Reserved() override { return -1; }
    int GetFileCount() override { return static_cast<int>(files_.size()); }
    int GetFileNameA(int index, char* buffer) override;
    int GetFileNameW(int index, wchar_t* buffer) override;
    int SetPosition(int index, int64_t position, int mode) override;
    int64_t GetCurrentPosition(int index) override;
    int64_t GetDuration(int index) override;
    int SetRate(int index, double rate) override;
    double GetRate(int index) override;
    void SetRunningMode(int index, bool running) override;
    bool GetRunningMode(int index, bool* pRunning) override;
    int StepForward(int index, int64_t frames) override;
    int StepBackward(int index, int64_t frames) override;

private:
    static constexpr const char* errorText = "Error retreaving error description";

    template <class SetFile>
    int addFile(SetFile setFile, int* pIndex);
    IFileGrabber* fileAt(int index);

    BSimpleEnumerator enumerator_;
    ICapturer2* capturer_ = nullptr;
    std::vector<FileEntry> files_;
};

// The capturer's grabber object for the files of a file capturer: it stands for the
// file whose index is the device id it is opened with.
class FileGrabberObj final : public IVideoGrabber2, public IBCommonObj {
public:
    explicit FileGrabberObj(const std::vector<FileEntry>* files) : files_(files) {}

    void Destroy(int flags) override;
    const char* GetName() override { return "IVideoGrabber2"; }
    const char* GetVersion() override { return "1.0"; }
    const char* GetErrorDescription(int) override { return errorText; }
    const char* GetLastErrorDescription() override { return errorText; }
    int GetLastError() override { return 0; }

    // "IVideoGrabber2" and "Enumerator"; every other name is the file grabber's.
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;

    // Opening selects the file by device id (an id outside the list raises 1) and
    // passes the call on unchanged.
    int OpenFormat(int deviceId, int rowIndex, int formatIndex, float rate, int width, int height,
                   IVideoCallback* callback) override;
    int Open(int deviceId, int reserved, float rate, int width, int height, IVideoCallback* callback) override;
    int StartGrabbing() override;
    int StopGrabbing() override;
    int PauseGrabbing() override;
    int ResumeGrabbing() override;

private:
    static constexpr const char* errorText = "Err on retreiving err description";

    IVideoGrabber2* select(int deviceId);

    const std::vector<FileEntry>* files_;
    IVideoGrabber2* grabber_ = nullptr; // set by Open
    int index_ = 0;
    BSimpleEnumerator enumerator_{"IVideoGrabber2",
                                  "1.0",
                                  {"IVideoGrabber2", "IVideoGrabber2Properties", "IVideoGrabber2Capabilities",
                                   "IVideoGrabber2Utilities"}};
};

// The FileCapturer library's factory: "FileCapturer" → a new file capturer;
// "Enumerator" → a new enumerator of the class names ("FileCapturer.dll", "1.0"); any
// other name (compared exactly) or a failed allocation → NULL.
IBCommonObj* FileCapturerCreateObject(const char* className);

} // namespace capture
