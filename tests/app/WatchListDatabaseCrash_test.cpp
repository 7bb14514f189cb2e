// The watch list must survive the program being killed at any moment: each insert is
// one transaction of SQLite's rollback journal, so after a kill every row is either
// whole or absent.
#include "app/WatchListDatabase.h"

#include "database_fixture.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace apptest;

constexpr size_t thumbnailSize = 1 << 20;
constexpr size_t rowsBeforeClear = 6;

// The same pseudo-random megabyte for every row, so that each insert costs only the write.
const SharedBuffer& thumbnailPattern()
{
    static const SharedBuffer pattern = [] {
        SharedBuffer bytes(thumbnailSize);
        std::minstd_rand generator(7);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
        return bytes;
    }();
    return pattern;
}

// What a row written for the subject holds: its template names it, and so do both ends of
// its thumbnail, so a row mixed from two writes or cut short does not match.
std::string templateFor(const wxString& subject)
{
    return "template of " + subject.utf8_string() + std::string(200, '#');
}

SharedBuffer thumbnailFor(const wxString& subject)
{
    SharedBuffer bytes = thumbnailPattern();
    const std::string mark = subject.utf8_string();
    std::copy(mark.begin(), mark.end(), bytes.begin());
    std::copy(mark.begin(), mark.end(), bytes.end() - static_cast<std::ptrdiff_t>(mark.size()));
    return bytes;
}

// The helper process: enrols subjects in a loop (clearing now and then, so that the file
// stays small) until it is killed. It tells the parent through the pipe when it is
// about to write.
[[noreturn]] void enrolUntilKilled(int cycle, int readyPipe)
{
    WatchListDatabase database("Vigilux.db");
    database.Load();
    const char ready = 1;
    if (write(readyPipe, &ready, 1) != 1) _exit(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int row = 0; std::chrono::steady_clock::now() < deadline; ++row) {
        size_t count = 0;
        {
            wxMutexLocker lock(database.GetMutex());
            count = database.GetRecordCount();
        }
        if (count >= rowsBeforeClear && !database.Clear()) _exit(3);
        const wxString subject = wxString::Format("subject %d-%d", cycle, row);
        WatchListRecord record = recordOf(subject, templateFor(subject));
        const SharedBuffer thumbnail = thumbnailFor(subject);
        if (!database.Add(record, &thumbnail)) _exit(4);
    }
    _exit(0);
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

using WatchListDatabaseCrashTest = DatabaseTest;

TEST_F(WatchListDatabaseCrashTest, EveryRowIsWholeAfterKillsAtRandomMoments)
{
    thumbnailPattern(); // made once, before the helpers are forked
    std::mt19937 random(52);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    size_t rowsChecked = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            enrolUntilKilled(cycle, fds[1]);
        }
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1) << "the helper did not start, cycle " << cycle;
        close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself with " << WEXITSTATUS(status);

        ASSERT_EQ(integrityCheck(databasePath()), "ok") << "cycle " << cycle;
        WatchListDatabase database("Vigilux.db");
        ASSERT_TRUE(database.IsOpen());
        database.Load();
        wxMutexLocker lock(database.GetMutex());
        for (size_t i = 0; i < database.GetRecordCount(); ++i) {
            const WatchListRecord& record = database.GetRecord(i);
            ASSERT_TRUE(record.Template);
            EXPECT_EQ(std::string(record.Template->begin(), record.Template->end()), templateFor(record.SubjectId))
                << "cycle " << cycle;
        }
        for (size_t i = 0; i < database.GetRecordCount(); ++i) {
            const WatchListRecord record = database.GetRecord(i);
            database.GetMutex().Unlock(); // GetThumbnailPng takes the mutex itself
            EXPECT_TRUE(database.GetThumbnailPng(record.Id) == thumbnailFor(record.SubjectId))
                << "cycle " << cycle << ", " << record.SubjectId;
            database.GetMutex().Lock();
            ++rowsChecked;
        }
    }
    EXPECT_GT(rowsChecked, 0u);
}

} // namespace
