/*
 * Keeps enrolled face records in one SQLite table and mirrors them in a vector, which Load fills
 * from the rows and AddPng and Clear keep in step. Thumbnails stay in the file and are fetched by
 * row id. Database work is passed as a lambda to RunLocked, which takes the mutex and hands on to
 * RunReported, where exceptions become a message and a false result. The constructor runs Open the
 * same way. PNG encoding and decoding go through RunReported alone, outside the mutex.
 */
#include "app/WatchListDatabase.h"

#include "app/DataDirectory.h"
#include "app/ErrorReport.h"
#include "gui/wxYException.h"
#include "gui/wxYImage.h"
#include "platform/private_files.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <climits>
#include <cstring>
#include <stdexcept>

using Yarvelle::Images::wxYImage;

namespace {

constexpr const char* addFailureFormat = "The subject was not added to the watch list in %s: %s";
constexpr const char* thumbnailFailureFormat = "The thumbnail could not be read from %s: %s";

// Every statement is a constant text; values reach SQLite only as bound parameters.
constexpr const char* tableExistsSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Templates' COLLATE NOCASE";
constexpr const char* tableLayoutSql = "SELECT * FROM Templates LIMIT 0";
constexpr const char* dropTableSql = "DROP TABLE Templates";
constexpr const char* createTableSql =
    "CREATE TABLE Templates (Id INTEGER PRIMARY KEY, TemplateId TEXT NOT NULL, Template BLOB NOT NULL, "
    "Thumbnail BLOB, FaceAvailable INTEGER, FaceRectangleX INTEGER, FaceRectangleY INTEGER, "
    "FaceRectangleWidth INTEGER, FaceRectangleHeight INTEGER, EyesAvailable INTEGER, EyesFirstX INTEGER, "
    "EyesFirstY INTEGER, EyesSecondX INTEGER, EyesSecondY INTEGER, FaceConfidence FLOAT, "
    "FirstEyeConfidence FLOAT, SecondEyeConfidence FLOAT);";
constexpr const char* selectRowsSql = "SELECT * FROM Templates ORDER BY Id";
// Id is left out, so SQLite assigns it, and parameter n fills the column whose Column value is n:
// ?9 is EyesAvailable and EyesAvailableColumn is 9.
constexpr const char* insertRowSql =
    "INSERT INTO Templates(TemplateId, Template, Thumbnail, FaceAvailable, FaceRectangleX, FaceRectangleY, "
    "FaceRectangleWidth, FaceRectangleHeight, EyesAvailable, EyesFirstX, EyesFirstY, EyesSecondX, "
    "EyesSecondY, FaceConfidence, FirstEyeConfidence, SecondEyeConfidence) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16 )";
constexpr const char* selectThumbnailSql = "SELECT Thumbnail FROM Templates WHERE Id = ?1";
constexpr const char* deleteRowsSql = "DELETE FROM Templates";

// Has to equal the number of Column values, IdColumn 0 to SecondEyeConfidenceColumn 16. Open
// recognises the current layout by this count alone.
constexpr int tableColumnCount = 17;
constexpr int busyTimeoutMilliseconds = 60000;

// The values are positions in the result of SELECT *, which follows the order in createTableSql;
// reordering one without the other would make recordOf read the wrong fields.
enum Column {
    IdColumn,
    TemplateIdColumn,
    TemplateColumn,
    ThumbnailColumn,
    FaceAvailableColumn,
    FaceXColumn,
    FaceYColumn,
    FaceWidthColumn,
    FaceHeightColumn,
    EyesAvailableColumn,
    FirstEyeXColumn,
    FirstEyeYColumn,
    SecondEyeXColumn,
    SecondEyeYColumn,
    FaceConfidenceColumn,
    FirstEyeConfidenceColumn,
    SecondEyeConfidenceColumn,
};

// The failure of a system call on one of the database's files.
[[noreturn]] void raiseFileError(const char* what, const wxString& path, int error)
{
    throw std::runtime_error(wxString::Format("%s %s: %s", what, path, std::strerror(error)).utf8_string());
}

void createPrivateFile(const wxString& path, bool replace)
{
    const wxCharBuffer name = path.fn_str();
    const int error = replace ? platform::replaceWithPrivateFile(name) : platform::ensurePrivateFile(name);
    if (error != 0) raiseFileError("Cannot create", path, error);
}

// Copies the bytes out, since SQLite's pointer lasts only until the next row or the end of the
// statement. NULL and a zero-length blob both give an empty buffer.
SharedBuffer blobOf(wxSQLite3ResultSet& rows, int column)
{
    int length = 0;
    const unsigned char* bytes = rows.GetBlob(column, length);
    if (!bytes || length <= 0) return {};
    return SharedBuffer(bytes, bytes + length);
}

WatchListRecord recordOf(wxSQLite3ResultSet& rows)
{
    WatchListRecord record;
    record.Id = rows.GetInt(IdColumn);
    record.SubjectId = rows.GetString(TemplateIdColumn);
    // Shared so that copying a record, as AddPng and the form do, copies a pointer and not the
    // template's bytes.
    record.Template = std::make_shared<const SharedBuffer>(blobOf(rows, TemplateColumn));
    YFaceDetectionDetails& details = record.DetectionDetails;
    details.FaceAvailable = rows.GetInt(FaceAvailableColumn) != 0;
    details.Face.Rectangle.X = rows.GetInt(FaceXColumn);
    details.Face.Rectangle.Y = rows.GetInt(FaceYColumn);
    details.Face.Rectangle.Width = rows.GetInt(FaceWidthColumn);
    details.Face.Rectangle.Height = rows.GetInt(FaceHeightColumn);
    details.EyesAvailable = rows.GetInt(EyesAvailableColumn) != 0;
    details.FirstEye.X = rows.GetInt(FirstEyeXColumn);
    details.FirstEye.Y = rows.GetInt(FirstEyeYColumn);
    details.SecondEye.X = rows.GetInt(SecondEyeXColumn);
    details.SecondEye.Y = rows.GetInt(SecondEyeYColumn);
    details.Face.Confidence = rows.GetDouble(FaceConfidenceColumn);
    details.FirstEyeConfidence = rows.GetDouble(FirstEyeConfidenceColumn);
    details.SecondEyeConfidence = rows.GetDouble(SecondEyeConfidenceColumn);
    return record;
}

// SQLite binds a null pointer as NULL, so an empty blob gets a pointer of its own.
void bindBlob(wxSQLite3Statement& statement, int index, const SharedBuffer& bytes)
{
    static const unsigned char none = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw std::length_error("The data is too large to store.");
    statement.Bind(index, bytes.empty() ? &none : bytes.data(), static_cast<int>(bytes.size()));
}

void bindRecord(wxSQLite3Statement& statement, const WatchListRecord& record, const SharedBuffer* thumbnailPng)
{
    static const SharedBuffer noTemplate;
    const YFaceDetectionDetails& details = record.DetectionDetails;
    statement.Bind(1, record.SubjectId);
    bindBlob(statement, 2, record.Template ? *record.Template : noTemplate);
    // No thumbnail and an empty one are both stored as NULL, and blobOf turns that back into an
    // empty buffer.
    if (thumbnailPng && !thumbnailPng->empty())
        bindBlob(statement, 3, *thumbnailPng);
    else
        statement.BindNull(3);
    statement.Bind(4, details.FaceAvailable ? 1 : 0);
    statement.Bind(5, details.Face.Rectangle.X);
    statement.Bind(6, details.Face.Rectangle.Y);
    statement.Bind(7, details.Face.Rectangle.Width);
    statement.Bind(8, details.Face.Rectangle.Height);
    statement.Bind(9, details.EyesAvailable ? 1 : 0);
    statement.Bind(10, details.FirstEye.X);
    statement.Bind(11, details.FirstEye.Y);
    statement.Bind(12, details.SecondEye.X);
    statement.Bind(13, details.SecondEye.Y);
    statement.Bind(14, details.Face.Confidence);
    statement.Bind(15, details.FirstEyeConfidence);
    statement.Bind(16, details.SecondEyeConfidence);
}

SharedBuffer pngOf(wxYImage* image)
{
    const wxMemoryBuffer png = wxYImage::ToBlob(image);
    const auto* bytes = static_cast<const unsigned char*>(png.GetData());
    return SharedBuffer(bytes, bytes + png.GetDataLen());
}

// AddPng and Clear call this inside RunLocked, so a closed database is shown to the user and gives
// false; Load and GetThumbnailPng just come back empty.
[[noreturn]] void raiseNotOpen()
{
    throw std::runtime_error("The database is not open.");
}

} // namespace

WatchListDatabase::WatchListDatabase(const wxString& fileName)
    : path_(GetDataDirectory().empty() ? fileName : wxFileName(GetDataDirectory(), fileName).GetFullPath())
{
    const bool opened = RunLocked("The watch list database %s could not be opened: %s", [this] { Open(); });
    // Open can fail after the connection object exists; dropping it makes IsOpen false from then
    // on.
    if (!opened) connection_.reset();
}

WatchListDatabase::~WatchListDatabase() = default;

bool WatchListDatabase::IsOpen() const
{
    // Takes no lock: the operations call it with the mutex held, and a wxMutex is not recursive by
    // default.
    return connection_ && connection_->IsOpen();
}

void WatchListDatabase::Open()
{
    // SQLite would create a missing file with the default mode; its journal takes the
    // database file's mode.
    createPrivateFile(path_, false);
    connection_ = std::make_unique<wxSQLite3Database>();
    // Without the create flag SQLite opens only a file that exists. A new empty file is a valid
    // database without tables, so a first run takes the branch that creates the table.
    connection_->Open(path_, wxString(), WXSQLITE_OPEN_READWRITE);
    connection_->SetBusyTimeout(busyTimeoutMilliseconds);

    // The lookup ignores case as SQLite's own table names do; otherwise a table named templates
    // would be missed and CREATE TABLE would fail.
    if (connection_->ExecuteScalar(tableExistsSql) == 0) {
        connection_->ExecuteUpdate(createTableSql);
        return;
    }
    // The result set is a temporary that ends with this condition, so no open statement blocks
    // DROP TABLE further down.
    if (connection_->ExecuteQuery(tableLayoutSql).GetColumnCount() == tableColumnCount) return;

    // Another layout: keep the whole database in a consistent copy (a plain file copy
    // could miss pages a live connection has committed), then replace the table.
    const wxString backupPath = path_ + ".backup";
    createPrivateFile(backupPath, true);
    connection_->Backup(backupPath);
    // Rolled back by its destructor unless committed: if creating the new table fails, the old one
    // with its rows is still there.
    wxSQLite3Transaction transaction(connection_.get());
    connection_->ExecuteUpdate(dropTableSql);
    connection_->ExecuteUpdate(createTableSql);
    transaction.Commit();
}

template <typename Operation>
bool WatchListDatabase::RunReported(const char* failureFormat, Operation operation)
{
    const auto showFailure = [&](const wxString& failure) {
        ShowErrorText(wxString::Format(failureFormat, path_, failure));
    };
    // The binding throws its exceptions as pointers, which a catch by reference would miss.
    // Exceptions of other types pass through to the caller.
    try {
        operation();
        return true;
    } catch (const wxSQLite3Exception& e) {
        showFailure(e.GetMessage());
    } catch (Yarvelle::wxYException* e) {
        ShowException(e);
    } catch (const std::exception& e) {
        showFailure(wxString::FromUTF8(e.what()));
    }
    return false;
}

template <typename Operation>
bool WatchListDatabase::RunLocked(const char* failureFormat, Operation operation)
{
    // The lock lives in the inner call, so a failure leaving it has released the mutex
    // before the handler shows it.
    return RunReported(failureFormat, [&] {
        wxMutexLocker lock(mutex_);
        operation();
    });
}

void WatchListDatabase::Load()
{
    RunLocked("The watch list could not be read from %s: %s", [this] {
        // Cleared before the check, so a closed database leaves an empty list. Indexes are not
        // ids: rows 1, 4 and 7 become records 0, 1 and 2.
        records_.clear();
        if (!IsOpen()) return;
        wxSQLite3ResultSet rows = connection_->ExecuteQuery(selectRowsSql);
        while (rows.NextRow()) records_.push_back(recordOf(rows));
    });
}

// Expects the mutex held and an open connection. The last row id belongs to the connection, so the
// mutex also keeps another Insert from changing it before it is read.
int WatchListDatabase::Insert(const WatchListRecord& record, const SharedBuffer* thumbnailPng)
{
    wxSQLite3Statement statement = connection_->PrepareStatement(insertRowSql);
    bindRecord(statement, record, thumbnailPng);
    statement.ExecuteUpdate();
    return static_cast<int>(static_cast<uint32_t>(connection_->GetLastRowId().GetLo()));
}

bool WatchListDatabase::Add(WatchListRecord& record, wxYImage* thumbnail)
{
    if (!thumbnail) return AddPng(record, nullptr);
    // Encoding a whole frame takes a while: the mutex stays free for the live view
    // meanwhile, and an image that cannot be encoded stores nothing.
    SharedBuffer png;
    if (!RunReported(addFailureFormat, [&] { png = pngOf(thumbnail); })) return false;
    return AddPng(record, &png);
}

bool WatchListDatabase::AddPng(WatchListRecord& record, const SharedBuffer* thumbnailPng)
{
    // RunLocked also gives true when the lambda returns early, so this flag tells whether its last
    // step was reached.
    bool added = false;
    const bool ran = RunLocked(addFailureFormat, [&] {
        if (!IsOpen()) raiseNotOpen();
        const int id = Insert(record, thumbnailPng);
        if (id <= 0) return;
        // Set before the push, so the copy in memory carries the id as well as the caller's
        // record.
        record.Id = id;
        records_.push_back(record);
        added = true;
    });
    return ran && added;
}

SharedBuffer WatchListDatabase::GetThumbnailPng(int id)
{
    SharedBuffer thumbnail;
    RunLocked(thumbnailFailureFormat, [&] {
        if (!IsOpen()) return;
        wxSQLite3Statement statement = connection_->PrepareStatement(selectThumbnailSql);
        statement.Bind(1, id);
        wxSQLite3ResultSet rows = statement.ExecuteQuery();
        // The query selects a single column, so its index is 0 and not ThumbnailColumn.
        if (rows.NextRow()) thumbnail = blobOf(rows, 0);
    });
    return thumbnail;
}

wxYImage* WatchListDatabase::GetThumbnail(int id)
{
    // Decoded after the mutex is released, as Add encodes before taking it.
    const SharedBuffer png = GetThumbnailPng(id);
    if (png.empty()) return nullptr;
    wxYImage* image = nullptr;
    RunReported(thumbnailFailureFormat, [&] { image = wxYImage::FromMemory(png.data(), png.size()); });
    return image;
}

// Without AUTOINCREMENT an emptied table numbers from 1 again, so an id kept from before may later
// name another subject's row.
bool WatchListDatabase::Clear()
{
    return RunLocked("The watch list in %s was not cleared: %s", [this] {
        if (!IsOpen()) raiseNotOpen();
        // The rows go first: when deleting them fails, the records in memory still match.
        connection_->ExecuteUpdate(deleteRowsSql);
        records_.clear();
    });
}
