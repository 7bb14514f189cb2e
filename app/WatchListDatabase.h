// The watch list kept between runs: one SQLite file in the data directory with the table
// Templates, one row per enrolled face template, and the rows loaded or added during the
// run in memory.
//
// Every operation holds the database's mutex for its duration, and every reader of the
// record count or of a record holds it too (GetMutex). SQL failures never escape: they
// are shown to the user (ShowErrorText) after the mutex is released, since the dialog
// that shows them runs an event loop in which other windows take the mutex; the
// failed operation changes nothing.
#pragma once

#include "app/WatchListRecord.h"

#include <wx/string.h>
#include <wx/thread.h>

#include <memory>
#include <vector>

class wxSQLite3Database;

namespace Yarvelle::Images {
class wxYImage;
}

class WatchListDatabase {
public:
    // Opens or creates the file of that name in the data directory and makes sure it
    // holds the table in its current layout. A table of another layout is saved in a
    // copy of the database named like it with ".backup" appended, then replaced by an
    // empty table. A file that cannot be opened or read is reported and left untouched;
    // the database then stays closed and its watch list empty.
    explicit WatchListDatabase(const wxString& fileName);
    ~WatchListDatabase();

    WatchListDatabase(const WatchListDatabase&) = delete;
    WatchListDatabase& operator=(const WatchListDatabase&) = delete;

    // Replaces the records in memory with every row, in the order of their ids.
    void Load();
    // Stores the record as a new row with its thumbnail (null: none) as PNG at compression
    // level 9; on success sets the record's id and keeps a copy of it in memory. The image
    // is encoded before the mutex is taken; an image that cannot be encoded is reported
    // and nothing is stored.
    bool Add(WatchListRecord& record, Yarvelle::Images::wxYImage* thumbnail);
    // As Add, with the thumbnail's PNG bytes (null or empty: none).
    bool AddPng(WatchListRecord& record, const SharedBuffer* thumbnailPng);
    // A new image decoded from the thumbnail of the row with that id, which the caller
    // owns; null when there is no such row or no thumbnail, or when the stored bytes
    // cannot be decoded (reported).
    Yarvelle::Images::wxYImage* GetThumbnail(int id);
    // The PNG bytes stored as the thumbnail of the row with that id; empty when there is
    // no such row or no thumbnail.
    SharedBuffer GetThumbnailPng(int id);
    // Deletes every row, then every record in memory.
    bool Clear();

    bool IsOpen() const;
    const wxString& GetPath() const { return path_; }
    wxMutex& GetMutex() { return mutex_; }
    // The caller holds the mutex.
    size_t GetRecordCount() const { return records_.size(); }
    const WatchListRecord& GetRecord(size_t index) const { return records_.at(index); }

private:
    void Open();
    int Insert(const WatchListRecord& record, const SharedBuffer* thumbnailPng);
    // Runs the operation; a failure is shown, formatted with the path and the failure's
    // text, and gives false.
    template <typename Operation>
    bool RunReported(const char* failureFormat, Operation operation);
    // As RunReported, under the mutex, which is released before a failure is shown.
    template <typename Operation>
    bool RunLocked(const char* failureFormat, Operation operation);

    wxString path_;
    std::vector<WatchListRecord> records_;
    wxMutex mutex_;
    std::unique_ptr<wxSQLite3Database> connection_;
};
