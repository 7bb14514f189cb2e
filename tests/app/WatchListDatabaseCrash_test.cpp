// The watch list must survive the program being killed at any moment: each insert is
// one transaction of SQLite's rollback journal, so after a kill every row is either
// whole or absent. A helper process (enrol_until_killed) writes; this test kills it.
#include "app/WatchListDatabase.h"

#include "database_fixture.h"
#include "enrol_crash_pattern.h"

#include <chrono>
#include <csignal>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace apptest;

// Starts the helper on the database with its standard output on a pipe; *ready is the
// pipe's reading end.
pid_t startHelper(const fs::path& database, int cycle, int* ready)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string cycleText = std::to_string(cycle);
    const std::string path = database.string();
    char* const argv[] = {const_cast<char*>(ENROL_HELPER), const_cast<char*>(path.c_str()),
                          const_cast<char*>(cycleText.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, ENROL_HELPER, &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    *ready = fds[0];
    return pid;
}

std::string integrityCheck(const fs::path& path)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Every row of the reopened database holds what the helper wrote for its subject.
size_t checkRows(const fs::path& path, int cycle)
{
    WatchListDatabase database(path.filename().string());
    EXPECT_TRUE(database.IsOpen());
    database.Load();
    std::vector<WatchListRecord> records;
    {
        wxMutexLocker lock(database.GetMutex());
        for (size_t i = 0; i < database.GetRecordCount(); ++i) records.push_back(database.GetRecord(i));
    }
    for (const WatchListRecord& record : records) {
        EXPECT_TRUE(record.Template &&
                    std::string(record.Template->begin(), record.Template->end()) == crashTemplateFor(record.SubjectId))
            << "cycle " << cycle << ", " << record.SubjectId;
        EXPECT_TRUE(database.GetThumbnailPng(record.Id) == crashThumbnailFor(record.SubjectId))
            << "cycle " << cycle << ", " << record.SubjectId;
    }
    return records.size();
}

using WatchListDatabaseCrashTest = DatabaseTest;

TEST_F(WatchListDatabaseCrashTest, EveryRowIsWholeAfterKillsAtRandomMoments)
{
    std::mt19937 random(52);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    size_t rowsChecked = 0;
    // Twenty kills at random moments; on a loaded machine they can all come before the
    // first insert commits, so while no row has been written the kills go on, each a
    // little later, until one has (the test then checks whole rows, not only an empty
    // table).
    constexpr int randomCycles = 20, mostCycles = 60;
    for (int cycle = 0; cycle < randomCycles || (rowsChecked == 0 && cycle < mostCycles); ++cycle) {
        const int extraMicroseconds = cycle < randomCycles ? 0 : (cycle - randomCycles + 1) * 25000;
        int ready = -1;
        const pid_t helper = startHelper(databasePath(), cycle, &ready);
        ASSERT_GT(helper, 0);
        char byte = 0;
        const bool started = read(ready, &byte, 1) == 1;
        close(ready);
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random) + extraMicroseconds));
        kill(helper, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(helper, &status, 0), helper);
        ASSERT_TRUE(started) << "the helper did not start, cycle " << cycle;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself with " << WEXITSTATUS(status);

        ASSERT_EQ(integrityCheck(databasePath()), "ok") << "cycle " << cycle;
        rowsChecked += checkRows(databasePath(), cycle);
    }
    EXPECT_GT(rowsChecked, 0u);
}

} // namespace
