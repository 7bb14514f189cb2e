// What the application's tests share: a private temporary folder, the process settings
// a test changes (umask, environment, working directory, application name) put back
// afterwards, and recorders of what the user would be shown.
#pragma once

#include "app/DataDirectory.h"
#include "app/ErrorReport.h"
#include "gui/wxYException.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace apptest {

namespace fs = std::filesystem;

// A new empty folder under the build's test folder, removed with its contents.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        fs::create_directories(VIGILUX_TEST_TMP_DIR);
        std::string pattern = std::string(VIGILUX_TEST_TMP_DIR) + "/app-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(umask(mask)) {}
    ~UmaskGuard() { umask(old_); }

private:
    mode_t old_;
};

class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvironmentGuard() { set(old_); }

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(const fs::path& path) : old_(fs::current_path()) { fs::current_path(path); }
    ~WorkingDirectoryGuard() { fs::current_path(old_); }

private:
    fs::path old_;
};

class AppNameGuard {
public:
    explicit AppNameGuard(const wxString& name) : old_(wxAppConsole::GetInstance()->GetAppName()) { wxAppConsole::GetInstance()->SetAppName(name); }
    ~AppNameGuard() { wxAppConsole::GetInstance()->SetAppName(old_); }

private:
    wxString old_;
};

// The toolkit's log messages while it exists: the errors, and every message of any level.
class LogRecorder : public wxLog {
public:
    LogRecorder() : old_(wxLog::SetActiveTarget(this)) {}
    ~LogRecorder() override { wxLog::SetActiveTarget(old_); }
    std::vector<wxString> errors;
    std::vector<wxString> all;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error) errors.push_back(message);
        all.push_back(message);
    }

private:
    wxLog* old_;
};

// What the error presenter was asked to show while it is installed, with a check run at
// each showing.
class PresenterRecorder : public ErrorPresenter {
public:
    PresenterRecorder() { SetErrorPresenter(this); }
    ~PresenterRecorder() override { SetErrorPresenter(nullptr); }
    void ShowText(const wxString& text) override
    {
        if (onShow) onShow();
        shown.push_back(text);
    }
    void ShowException(const Yarvelle::wxYException& exception) override
    {
        if (onShow) onShow();
        shown.push_back(exception.GetMessage());
    }
    std::vector<wxString> shown;
    std::function<void()> onShow;
};

inline mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace apptest
