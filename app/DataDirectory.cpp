/*
 * Settles the per-user directory at start-up and manages the toolkit's configuration object over a
 * file in it. InitializeDataDirectory stores the computed path, or the working directory after a
 * failure, in dataDirectory and then calls CreateConfig. CreateConfig builds its file path from
 * that variable, so the variable must be set first.
 */
#include "app/DataDirectory.h"

#include "app/wxSampleException.h"
#include "platform/private_files.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <memory>

namespace {

wxString dataDirectory;

const wxString vendorName = "Yarvelle";

// Files the configuration writes get mode 0600.
constexpr int privateUmask = 0077;

// The base of per-user data files as the XDG base-directory rules give it.
wxString userDataHome()
{
    wxString home;
    // An unset, empty or relative value falls through to the home directory.
    if (wxGetEnv("XDG_DATA_HOME", &home) && wxIsAbsolutePath(home)) return home;
    return wxFileName::DirName(wxGetHomeDir()).GetPath() + "/.local/share";
}

void createDirectory(const wxString& path)
{
    if (platform::makePrivateDirectory(path.fn_str()) != 0)
        wxSampleException::Raise(wxString::Format("Failed to create data directory: %s", path));
}

// Creates every missing level of an absolute path, outermost first: a new account has
// no ~/.local/share yet.
void createDirectoryPath(const wxString& path)
{
    wxString prefix;
    // The null escape character turns off wxSplit's backslash handling, so a backslash in a name
    // survives. The leading slash yields an empty part, which is skipped: /home/u gives /home,
    // then /home/u.
    for (const wxString& part : wxSplit(path, '/', '\0')) {
        if (part.empty()) continue;
        prefix += "/" + part;
        if (!wxDirExists(prefix)) createDirectory(prefix);
    }
}

wxString computeDataDirectory()
{
    wxString directory = userDataHome();
    createDirectoryPath(directory);
    directory = wxFileName(directory, vendorName).GetFullPath();
    if (!wxDirExists(directory)) createDirectory(directory);

    wxString name = GetApplicationName();
    // Only the directory loses the WX. CreateConfig keeps it in the file name, so VigiluxWX gives
    // Vigilux/VigiluxWX.cfg.
    name.Replace("WX", "");
    directory = wxFileName(directory, name).GetFullPath();
    if (!wxDirExists(directory)) createDirectory(directory);
    return directory;
}

} // namespace

wxString GetApplicationName()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app ? app->GetAppName() : wxString();
}

wxString GetDataDirectory()
{
    return dataDirectory;
}

void InitializeDataDirectory()
{
    try {
        dataDirectory = computeDataDirectory();
    } catch (Yarvelle::wxYException* exception) {
        // The exception arrives as a pointer, so this handler has to delete it.
        const std::unique_ptr<Yarvelle::wxYException> owned(exception);
        wxLogError("%s. Configuration and database will be saved to working directory.", owned->GetMessage());
        dataDirectory = wxGetCwd();
    }
    CreateConfig();
}

void CreateConfig()
{
    const wxString appName = GetApplicationName();
    const wxString path = wxFileName(dataDirectory, wxString::Format("%s.cfg", appName)).GetFullPath();
    auto* config = new wxFileConfig(appName, vendorName, path, wxString(), wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    // Set before anything is written, as the mask applies when the file is saved.
    config->SetUmask(privateUmask);
    // Set returns the configuration it replaces, or null, which delete accepts.
    delete wxConfigBase::Set(config);
}

void DeleteConfig()
{
    delete wxConfigBase::Set(nullptr);
}
