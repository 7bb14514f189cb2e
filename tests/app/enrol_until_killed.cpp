// The kill test's helper process: enrols subjects with 1 MB thumbnails in the database
// file given on its command line until it is killed, clearing the watch list now and
// then so that the file stays small. It writes one byte to its standard output when it
// is about to write rows. Exits by itself only on a failure or after 20 seconds.
//
//   enrol_until_killed <database path> <cycle number>
#include "app/WatchListDatabase.h"
#include "enrol_crash_pattern.h"

#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr size_t rowsBeforeClear = 6;

size_t recordCount(WatchListDatabase& database)
{
    wxMutexLocker lock(database.GetMutex());
    return database.GetRecordCount();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    wxInitializer initializer;
    if (!initializer.IsOk()) return 2;
    const int cycle = std::atoi(argv[2]);
    apptest::crashThumbnailPattern();

    WatchListDatabase database(wxString::FromUTF8(argv[1]));
    if (!database.IsOpen()) return 3;
    database.Load();
    const char ready = 1;
    if (write(STDOUT_FILENO, &ready, 1) != 1) return 4;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int row = 0; std::chrono::steady_clock::now() < deadline; ++row) {
        if (recordCount(database) >= rowsBeforeClear && !database.Clear()) return 5;
        const wxString subject = wxString::Format("subject %d-%d", cycle, row);
        WatchListRecord record;
        record.SubjectId = subject;
        const std::string bytes = apptest::crashTemplateFor(subject);
        record.Template = std::make_shared<const SharedBuffer>(bytes.begin(), bytes.end());
        const SharedBuffer thumbnail = apptest::crashThumbnailFor(subject);
        if (!database.AddPng(record, &thumbnail)) return 6;
    }
    return 0;
}
