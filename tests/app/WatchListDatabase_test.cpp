/*
 * Checks a list of subjects that is held in memory and stored in an SQLite file. A typical test
 * changes the list through one object, then opens a second one on the same file and calls Load, so
 * that what it compares has come from disk. Raw SQL prepares states the class would not produce
 * itself, such as null columns, another table layout or writes that are refused. Failures are
 * caught by a recorder in place of the user's message, and its hook also checks that the list's
 * mutex is free at that moment.
 */
#include "app/WatchListDatabase.h"

#include "database_fixture.h"
#include "gui/wxYImage.h"
#include "images/images.h"

#include <memory>

namespace {

using namespace apptest;

// This layout ends at FirstEyeConfidence and has no column for the second eye's confidence, a
// value that the class does store. The closing semicolon lets a test append further statements to
// the string.
constexpr const char* sixteenColumnTable =
    "CREATE TABLE Templates (Id INTEGER PRIMARY KEY, TemplateId TEXT NOT NULL, Template BLOB NOT NULL, "
    "Thumbnail BLOB, FaceAvailable INTEGER, FaceRectangleX INTEGER, FaceRectangleY INTEGER, "
    "FaceRectangleWidth INTEGER, FaceRectangleHeight INTEGER, EyesAvailable INTEGER, EyesFirstX INTEGER, "
    "EyesFirstY INTEGER, EyesSecondX INTEGER, EyesSecondY INTEGER, FaceConfidence FLOAT, "
    "FirstEyeConfidence FLOAT);";

// The lock is released on return, so the number stays right only while no other thread changes the
// list. The tests here use a single thread and read records afterwards without locking.
size_t recordCount(WatchListDatabase& database)
{
    wxMutexLocker lock(database.GetMutex());
    return database.GetRecordCount();
}

using WatchListDatabaseTest = DatabaseTest;

using Yarvelle::Images::wxYImage;

// The pixels of a wrapper's image, read without taking the image from it.
std::vector<std::vector<YByte>> pixelsOf(const wxYImage& image)
{
    // The view is an owning type borrowed for the call. It must give up the handle again before it
    // goes out of scope, or the image would be freed while the wrapper still refers to it.
    ytest::Image view(image.GetHandle());
    const auto pixels = ytest::pixelsOf(view);
    (void)view.release();
    return pixels;
}

TEST_F(WatchListDatabaseTest, IdsRunFromOneAndStartAgainAfterAClear)
{
    {
        WatchListDatabase database("Vigilux.db");
        ASSERT_TRUE(database.IsOpen());
        WatchListRecord first = recordOf("alice", "template 1");
        WatchListRecord second = recordOf("bob", "template 2");
        ASSERT_TRUE(database.Add(first, nullptr));
        ASSERT_TRUE(database.Add(second, nullptr));
        // Add writes the new row's id back into the caller's record.
        EXPECT_EQ(first.Id, 1);
        EXPECT_EQ(second.Id, 2);
        ASSERT_EQ(recordCount(database), 2u);
        // GetRecord takes a position counted from zero, not an id: position 1 holds the record
        // with id 2.
        EXPECT_EQ(database.GetRecord(1).Id, 2);
        // Copies share the template bytes.
        EXPECT_EQ(database.GetRecord(1).Template, second.Template);

        ASSERT_TRUE(database.Clear());
        EXPECT_EQ(recordCount(database), 0u);
        WatchListRecord third = recordOf("carol", "template 3");
        ASSERT_TRUE(database.Add(third, nullptr));
        // Ids are used again after a clear: 1 was alice and is now carol. An id remembered from
        // before a clear may therefore name somebody else.
        EXPECT_EQ(third.Id, 1);
    }
    WatchListDatabase reopened("Vigilux.db");
    reopened.Load();
    ASSERT_EQ(recordCount(reopened), 1u);
    EXPECT_EQ(reopened.GetRecord(0).SubjectId, "carol");
}

TEST_F(WatchListDatabaseTest, EveryFieldSurvivesAReopenAndRowsLoadInIdOrder)
{
    // The quotes and the SQL in the name would break a statement put together from text. The
    // template's length is given explicitly because its first byte is zero, which would otherwise
    // end the string at once.
    WatchListRecord record = recordOf("O'Brien\"; DROP TABLE Templates; --", std::string("\0\1\2\xff", 4));
    YFaceDetectionDetails& details = record.DetectionDetails;
    details.FaceAvailable = true;
    details.Face.Rectangle = {10, 20, 300, 400};
    // The angles are set to something other than zero so that the zeros found after loading prove
    // they were not stored.
    details.Face.Rotation = {5, 6, 7};
    details.Face.Confidence = 87.5;
    details.EyesAvailable = true;
    details.FirstEye = {-3, 45};
    details.FirstEyeConfidence = 12.25;
    // These are the largest and smallest 32-bit values. The smallest is written as a subtraction
    // because 2147483648 does not fit an int, even with a minus sign before it.
    details.SecondEye = {2147483647, -2147483647 - 1};
    details.SecondEyeConfidence = 99.0;
    const SharedBuffer thumbnail = bytesOf("\x89PNG thumbnail bytes");
    {
        WatchListDatabase database("Vigilux.db");
        WatchListRecord other = recordOf("first", "x");
        // This record goes in first and takes id 1, so the one under test gets id 2. Moving id 1
        // to 5 afterwards means that loading must give 2 and then 5, the reverse of the order in
        // which they were added.
        ASSERT_TRUE(database.Add(other, nullptr));
        ASSERT_TRUE(database.AddPng(record, &thumbnail));
    }
    // Rows stored in another order than their ids still load by id.
    execute("UPDATE Templates SET Id = 5 WHERE Id = 1");

    WatchListDatabase database("Vigilux.db");
    database.Load();
    ASSERT_EQ(recordCount(database), 2u);
    const WatchListRecord& loaded = database.GetRecord(0);
    EXPECT_EQ(loaded.Id, 2);
    EXPECT_EQ(database.GetRecord(1).Id, 5);
    EXPECT_EQ(loaded.SubjectId, record.SubjectId);
    ASSERT_TRUE(loaded.Template);
    EXPECT_EQ(*loaded.Template, *record.Template);
    const YFaceDetectionDetails& d = loaded.DetectionDetails;
    EXPECT_TRUE(d.FaceAvailable);
    EXPECT_EQ(d.Face.Rectangle.X, 10);
    EXPECT_EQ(d.Face.Rectangle.Y, 20);
    // The numbers are compared exactly, which works because 87.5, 12.25 and 99 have exact binary
    // forms.
    EXPECT_EQ(d.Face.Rectangle.Width, 300);
    EXPECT_EQ(d.Face.Rectangle.Height, 400);
    EXPECT_EQ(d.Face.Rotation.Yaw, 0); // angles are not stored
    EXPECT_EQ(d.Face.Rotation.Roll, 0);
    EXPECT_EQ(d.Face.Confidence, 87.5);
    EXPECT_TRUE(d.EyesAvailable);
    EXPECT_EQ(d.FirstEye.X, -3);
    EXPECT_EQ(d.FirstEye.Y, 45);
    EXPECT_EQ(d.SecondEye.X, 2147483647);
    EXPECT_EQ(d.SecondEye.Y, -2147483647 - 1);
    EXPECT_EQ(d.FirstEyeConfidence, 12.25);
    EXPECT_EQ(d.SecondEyeConfidence, 99.0);

    // Thumbnails are looked up by row id, not by position in the list. A row without one and a row
    // that does not exist both give an empty buffer.
    EXPECT_EQ(database.GetThumbnailPng(2), thumbnail);
    EXPECT_TRUE(database.GetThumbnailPng(5).empty());   // stored without a thumbnail
    EXPECT_TRUE(database.GetThumbnailPng(1).empty());   // no such row
    EXPECT_TRUE(database.GetThumbnailPng(-1).empty());
}

TEST_F(WatchListDatabaseTest, NullColumnsLoadAsZero)
{
    { WatchListDatabase create("Vigilux.db"); }
    // Only the two columns that need a value are filled; the others stay null. SQLite reads a null
    // as zero when a number is asked for, so such a row loads as a subject without face or eyes.
    execute("INSERT INTO Templates(TemplateId, Template) VALUES('nulls', x'01')");
    WatchListDatabase database("Vigilux.db");
    database.Load();
    ASSERT_EQ(recordCount(database), 1u);
    const YFaceDetectionDetails& d = database.GetRecord(0).DetectionDetails;
    EXPECT_EQ(d.Face.Confidence, 0.0);
    EXPECT_EQ(d.FirstEyeConfidence, 0.0);
    EXPECT_FALSE(d.FaceAvailable);
    EXPECT_EQ(d.Face.Rectangle.Width, 0);
}

TEST_F(WatchListDatabaseTest, TableOfAnotherLayoutIsKeptInABackupAndReplaced)
{
    // With a zero mask nothing is taken away from the permissions a file is created with, so the
    // 0600 found on the backup must come from the class itself.
    UmaskGuard mask(0);
    execute(std::string(sixteenColumnTable) +
            "INSERT INTO Templates(TemplateId, Template) VALUES('old one', x'0102'), ('old two', x'03');");
    // An older backup is replaced, not kept.
    writeFile(databasePath().string() + ".backup", "stale");

    WatchListDatabase database("Vigilux.db");
    ASSERT_TRUE(database.IsOpen());
    database.Load();
    // The old rows are not carried over; they live on only in the backup. The new table starts
    // empty and numbers from 1 again.
    EXPECT_EQ(recordCount(database), 0u);
    WatchListRecord record = recordOf("new", "t");
    ASSERT_TRUE(database.Add(record, nullptr));
    EXPECT_EQ(record.Id, 1);

    const fs::path backup = databasePath().string() + ".backup";
    EXPECT_EQ(modeOf(backup), 0600u);
    sqlite3* db = nullptr;
    // The backup is opened with SQLite directly and read-only, so the check neither changes the
    // file nor runs the class's own layout handling on it.
    ASSERT_EQ(sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM Templates ORDER BY Id", -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_column_count(statement), 16);
    std::vector<std::string> names;
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_EQ(names, (std::vector<std::string>{"old one", "old two"}));
}

TEST_F(WatchListDatabaseTest, DatabaseAndJournalArePrivateWhateverTheUmask)
{
    UmaskGuard mask(0);
    WatchListDatabase database("Vigilux.db");
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(modeOf(databasePath()), 0600u);

    // A write transaction left open by another connection keeps its journal on disk.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
    // The transaction is left open on purpose, since SQLite removes the rollback journal when it
    // ends. SQLite gives a journal the permissions of its database file, so a private database
    // leads to a private journal.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; INSERT INTO Templates(TemplateId, Template) VALUES('x', x'00');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(modeOf(databasePath().string() + "-journal"), 0600u);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(WatchListDatabaseTest, CorruptFileIsReportedAndLeftByteForByte)
{
    // The text is longer than SQLite's 100-byte header, so the file is refused for what it
    // contains and not for being short.
    const std::string garbage = "This is not an SQLite database, but it is somebody's file.\n" + std::string(4096, 'x');
    fs::create_directories(databasePath().parent_path());
    writeFile(databasePath(), garbage);
    PresenterRecorder presenter;
    {
        WatchListDatabase database("Vigilux.db");
        EXPECT_FALSE(database.IsOpen());
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_TRUE(presenter.shown[0].Contains(databasePath().string())) << presenter.shown[0];
        EXPECT_TRUE(presenter.shown[0].Contains("not a database")) << presenter.shown[0];

        // Loading from a database that did not open shows no message and leaves the list empty.
        // That is why the total below is three, not four.
        database.Load();
        EXPECT_EQ(recordCount(database), 0u);
        WatchListRecord record = recordOf("someone", "t");
        EXPECT_FALSE(database.Add(record, nullptr));
        EXPECT_EQ(record.Id, -1);
        EXPECT_FALSE(database.Clear());
        EXPECT_EQ(presenter.shown.size(), 3u); // the open, the add and the clear
    }
    // Read after the object is gone, so anything written while closing would be noticed too. The
    // absent backup shows that replacing a table is kept for real databases of another layout.
    EXPECT_EQ(readFile(databasePath()), garbage);
    EXPECT_FALSE(fs::exists(databasePath().string() + ".backup"));
    EXPECT_FALSE(fs::exists(databasePath().string() + "-journal"));
}

TEST_F(WatchListDatabaseTest, FailuresAreShownWithTheMutexReleasedAndChangeNothing)
{
    WatchListDatabase database("Vigilux.db");
    WatchListRecord kept = recordOf("kept", "t");
    // This row has to be stored before the triggers exist. It is also what makes the clear fail,
    // because SQLite runs a delete trigger once per row and an empty table would not set it off.
    ASSERT_TRUE(database.Add(kept, nullptr));

    PresenterRecorder presenter;
    presenter.onShow = [&] {
        // A mutex still held by the caller would make TryLock report busy. It is unlocked at once,
        // so that the calls that follow can take it.
        EXPECT_EQ(database.GetMutex().TryLock(), wxMUTEX_NO_ERROR);
        database.GetMutex().Unlock();
    };
    // Writes that SQLite refuses stand in for a full disk or a lock held too long.
    execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON Templates BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON Templates BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    WatchListRecord refused = recordOf("refused", "t");
    EXPECT_FALSE(database.Add(refused, nullptr));
    EXPECT_EQ(refused.Id, -1);
    EXPECT_FALSE(database.Clear());
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_TRUE(presenter.shown[0].Contains("refused")) << presenter.shown[0];
    EXPECT_TRUE(presenter.shown[1].Contains(databasePath().string())) << presenter.shown[1];

    // The failed clear kept both the row and the record in memory.
    ASSERT_EQ(recordCount(database), 1u);
    EXPECT_EQ(database.GetRecord(0).SubjectId, "kept");
    // The second object reads the file itself, so this shows that the row is still stored and not
    // merely remembered by the first object.
    WatchListDatabase reopened("Vigilux.db");
    reopened.Load();
    EXPECT_EQ(recordCount(reopened), 1u);
}

TEST_F(WatchListDatabaseTest, ThumbnailImagesComeBackWithTheirPixels)
{
    ytest::Image frame = ytest::makeImage(ypfRgb, 7, 5);
    ytest::fillRandom(frame, 11);
    // The frame remains the owner of the image and is read again at the end of the test, so the
    // wrapper is made without a claim on it.
    const std::unique_ptr<wxYImage> thumbnail(wxYImage::FromHandle(false, frame.get()));
    {
        WatchListDatabase database("Vigilux.db");
        WatchListRecord without = recordOf("without", "t");
        WatchListRecord with = recordOf("with", "t");
        ASSERT_TRUE(database.Add(without, nullptr));
        ASSERT_TRUE(database.Add(with, thumbnail.get()));
        EXPECT_EQ(with.Id, 2);
        EXPECT_EQ(recordCount(database), 2u);
        // Stored as the PNG the wrapper writes.
        const wxMemoryBuffer png = wxYImage::ToBlob(thumbnail.get());
        const auto* bytes = static_cast<const unsigned char*>(png.GetData());
        // The stored bytes are compared with a fresh encoding of the same image, which relies on
        // the encoder giving equal output for equal input.
        EXPECT_EQ(database.GetThumbnailPng(2), SharedBuffer(bytes, bytes + png.GetDataLen()));
    }
    WatchListDatabase reopened("Vigilux.db");
    // Load is not called here: the thumbnail is read from the file by its id, without the records
    // in memory. The caller owns the returned image, hence the unique_ptr.
    const std::unique_ptr<wxYImage> loaded(reopened.GetThumbnail(2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsClaimed());
    EXPECT_EQ(pixelsOf(*loaded), ytest::pixelsOf(frame));
    for (const int noThumbnail : {1, 3, 0, -1}) // stored without one, then no such rows
        EXPECT_EQ(reopened.GetThumbnail(noThumbnail), nullptr) << noThumbnail;
}

TEST_F(WatchListDatabaseTest, UndecodableThumbnailIsReportedAsNoImage)
{
    WatchListDatabase database("Vigilux.db");
    WatchListRecord record = recordOf("subject", "t");
    const SharedBuffer garbage = bytesOf("not a PNG");
    // AddPng keeps the bytes as they are without decoding them, so bad data is accepted here and
    // found only when the image is asked for.
    ASSERT_TRUE(database.AddPng(record, &garbage));

    PresenterRecorder presenter;
    presenter.onShow = [&] {
        EXPECT_EQ(database.GetMutex().TryLock(), wxMUTEX_NO_ERROR);
        database.GetMutex().Unlock();
    };
    EXPECT_EQ(database.GetThumbnail(record.Id), nullptr);
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(WatchListDatabaseTest, ThumbnailThatCannotBeEncodedIsReportedAndStoresNothing)
{
    WatchListDatabase database("Vigilux.db");
    WatchListRecord kept = recordOf("kept", "t");
    ASSERT_TRUE(database.Add(kept, nullptr));

    // An image without a colour space has no PNG form.
    ytest::Image frame = ytest::makeImage(0x302000, 2, 2);
    ASSERT_NE(frame, nullptr);
    const std::unique_ptr<wxYImage> thumbnail(wxYImage::FromHandle(false, frame.get()));
    PresenterRecorder presenter;
    presenter.onShow = [&] {
        EXPECT_EQ(database.GetMutex().TryLock(), wxMUTEX_NO_ERROR);
        database.GetMutex().Unlock();
    };
    WatchListRecord refused = recordOf("refused", "t");
    // The image has to be encoded before the row can be written, so a failure there leaves no row,
    // no record in memory and no id.
    EXPECT_FALSE(database.Add(refused, thumbnail.get()));
    EXPECT_EQ(refused.Id, -1);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(presenter.shown[0].Contains("not supported")) << presenter.shown[0];

    EXPECT_EQ(recordCount(database), 1u);
    WatchListDatabase reopened("Vigilux.db");
    reopened.Load();
    ASSERT_EQ(recordCount(reopened), 1u);
    EXPECT_EQ(reopened.GetRecord(0).SubjectId, "kept");
    // The next subject still gets the next id.
    WatchListRecord next = recordOf("next", "t");
    // The stored subject has id 1 and the refused one used up no number, so the next is 2.
    ASSERT_TRUE(reopened.Add(next, nullptr));
    EXPECT_EQ(next.Id, 2);
}

} // namespace
