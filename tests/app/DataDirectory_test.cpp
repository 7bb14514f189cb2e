#include "app/DataDirectory.h"

#include "app/SettingsForm.h"
#include "app/WatchListDatabase.h"
#include "app_fixture.h"

#include <wx/config.h>

namespace {

using namespace apptest;

// Runs the start-up's directory step with the user data base at xdgDataHome, saves the
// settings and closes the configuration, which writes its file.
void initializeAndSave()
{
    InitializeDataDirectory();
    SettingsForm::SaveSettings();
    DeleteConfig();
}

TEST(DataDirectoryTest, FreshUserGetsPrivateDirectoriesAndFilesWhateverTheUmask)
{
    TemporaryFolder folder;
    const fs::path base = folder.path() / "new" / "data";
    EnvironmentGuard xdg("XDG_DATA_HOME", base.string());
    AppNameGuard name("VigiluxWX");
    UmaskGuard mask(0);

    initializeAndSave();
    const fs::path directory = base / "Yarvelle" / "Vigilux";
    EXPECT_EQ(GetDataDirectory(), wxString(directory.string()));
    for (const fs::path& level : {folder.path() / "new", base, base / "Yarvelle", directory})
        EXPECT_EQ(modeOf(level), 0700u) << level;
    EXPECT_EQ(modeOf(directory / "VigiluxWX.cfg"), 0600u);

    WatchListDatabase database("Vigilux.db");
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(modeOf(directory / "Vigilux.db"), 0600u);
}

TEST(DataDirectoryTest, DirectoryIsTheApplicationNameWithoutWX)
{
    struct Case {
        const char* appName;
        const char* directory;
        const char* configuration;
    };
    const Case cases[] = {
        {"VigiluxWX", "Vigilux", "VigiluxWX.cfg"},
        {"ProbeWX", "Probe", "ProbeWX.cfg"},
        {"WXtoolWXs", "tools", "WXtoolWXs.cfg"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        EnvironmentGuard xdg("XDG_DATA_HOME", folder.path().string());
        AppNameGuard name(c.appName);
        initializeAndSave();
        EXPECT_EQ(GetDataDirectory(), wxString((folder.path() / "Yarvelle" / c.directory).string())) << c.appName;
        EXPECT_TRUE(fs::is_regular_file(folder.path() / "Yarvelle" / c.directory / c.configuration)) << c.appName;
    }
}

TEST(DataDirectoryTest, RelativeOrMissingXdgDataHomeFallsBackToTheHomeFolder)
{
    for (const std::optional<std::string>& xdgValue : {std::optional<std::string>("relative/data"),
                                                        std::optional<std::string>(""), std::optional<std::string>()}) {
        TemporaryFolder folder;
        EnvironmentGuard home("HOME", (folder.path() / "home").string());
        EnvironmentGuard xdg("XDG_DATA_HOME", xdgValue);
        AppNameGuard name("VigiluxWX");
        initializeAndSave();
        const fs::path directory = folder.path() / "home" / ".local" / "share" / "Yarvelle" / "Vigilux";
        EXPECT_EQ(GetDataDirectory(), wxString(directory.string()));
        EXPECT_EQ(modeOf(folder.path() / "home" / ".local"), 0700u);
    }
}

TEST(DataDirectoryTest, FailingCreationIsReportedOnceAndTheWorkingDirectoryIsUsed)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "plain-file", "not a directory");
    fs::create_directory(folder.path() / "work");
    const fs::path blocked = folder.path() / "plain-file" / "data";
    EnvironmentGuard xdg("XDG_DATA_HOME", blocked.string());
    AppNameGuard name("VigiluxWX");
    WorkingDirectoryGuard cwd(folder.path() / "work");
    LogRecorder log;

    initializeAndSave();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], wxString::Format("Failed to create data directory: %s. Configuration and database "
                                              "will be saved to working directory.",
                                              (folder.path() / "plain-file").string()));
    EXPECT_EQ(GetDataDirectory(), wxString((folder.path() / "work").string()));
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "work" / "VigiluxWX.cfg"));

    WatchListDatabase database("Vigilux.db");
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "work" / "Vigilux.db"));
}

TEST(DataDirectoryTest, VendorNameTakenByAFileIsReported)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "Yarvelle", "");
    fs::create_directory(folder.path() / "work");
    EnvironmentGuard xdg("XDG_DATA_HOME", folder.path().string());
    AppNameGuard name("VigiluxWX");
    WorkingDirectoryGuard cwd(folder.path() / "work");
    LogRecorder log;

    InitializeDataDirectory();
    DeleteConfig();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.errors[0].Contains((folder.path() / "Yarvelle").string()));
    EXPECT_EQ(GetDataDirectory(), wxString((folder.path() / "work").string()));
}

} // namespace
