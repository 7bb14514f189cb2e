// A data directory of its own for each database test, and records to store.
#pragma once

#include "app/WatchListDatabase.h"
#include "app_fixture.h"

#include <sqlite3.h>

namespace apptest {

class DatabaseTest : public ::testing::Test {
protected:
    DatabaseTest() : xdg_("XDG_DATA_HOME", folder_.path().string()), name_("VigiluxWX")
    {
        InitializeDataDirectory();
    }
    ~DatabaseTest() override { DeleteConfig(); }

    fs::path databasePath() const { return folder_.path() / "Yarvelle" / "Vigilux" / "Vigilux.db"; }

    // Runs statements on the file through a connection of its own, as another program would.
    void execute(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    TemporaryFolder folder_;

private:
    EnvironmentGuard xdg_;
    AppNameGuard name_;
};

inline SharedBuffer bytesOf(const std::string& text)
{
    return SharedBuffer(text.begin(), text.end());
}

inline WatchListRecord recordOf(const wxString& subjectId, const std::string& templateBytes)
{
    WatchListRecord record;
    record.SubjectId = subjectId;
    record.Template = std::make_shared<const SharedBuffer>(bytesOf(templateBytes));
    return record;
}

} // namespace apptest
