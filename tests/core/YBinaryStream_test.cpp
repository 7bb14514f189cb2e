// Creation, ownership and the shared accessors of binary readers and writers.
#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "core/YMemoryStream.h"

#include "support/error_assertions.h"
#include "scripted_stream.h"

#include <string>

namespace {

// The reader and the writer side by side, so that each table runs over both.
struct Kind {
    const char* name;
    // One set of pointer types serves both sides, because the reader and writer handles are the
    // same type as HYObject.
    YResult (*create)(HYStream, YBool, YByteOrder, HYObject*);
    YResult (*getStream)(HYObject, HYStream*);
    YResult (*getByteOrder)(HYObject, YByteOrder*);
    YResult (*getNull)(HYObject*);
    // These two are parameter names as they appear in error texts: the out parameter of create,
    // and the handle that the getters take.
    const wchar_t* outName;
    const wchar_t* handleName;
    // The message for a stream that is closed or lacks the direction this kind needs.
    const wchar_t* unusable;
};

const Kind kinds[] = {
    {"writer", YBinaryWriterCreate, YBinaryWriterGetStream, YBinaryWriterGetByteOrder, YBinaryWriterGetNull,
     L"pHWriter", L"hWriter", L"The specified stream is closed or does not support writing"},
    {"reader", YBinaryReaderCreate, YBinaryReaderGetStream, YBinaryReaderGetByteOrder, YBinaryReaderGetNull,
     L"pHReader", L"hReader", L"The specified stream is closed or does not support reading"},
};

TEST(YBinaryStream, CreationChecks)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        HYStream hStream = nullptr, hClosed = nullptr;
        ASSERT_EQ(YMemoryStreamCreate(&hStream), 0);
        ASSERT_EQ(YMemoryStreamCreate(&hClosed), 0);
        ASSERT_EQ(YStreamClose(hClosed), 0);
        ytest::ScriptedStream neither;
        HYStream hNeither = nullptr;
        // Can seek but neither read nor write, so the same stream is unusable for both kinds.
        ASSERT_EQ(neither.create(Y_FALSE, Y_FALSE, Y_TRUE, &hNeither), 0);
        HYObject hOther = nullptr;
        // The null reader or writer serves below as an object that is not a stream.
        ASSERT_EQ(kind.getNull(&hOther), 0);

        // Starts as a non-null dummy, so the check after the first failure proves that create
        // clears the handle and does not merely leave it alone.
        HYObject h = reinterpret_cast<HYObject>(1);
        EXPECT_Y_ERROR(kind.create(nullptr, Y_FALSE, yboBigEndian, &h), -11, L"hStream is NULL", L"hStream");
        EXPECT_EQ(h, nullptr);
        EXPECT_Y_ERROR(kind.create(hStream, Y_FALSE, yboBigEndian, nullptr), -11,
                       std::wstring(kind.outName) + L" is NULL", kind.outName);
        EXPECT_Y_ERROR(kind.create(hOther, Y_FALSE, yboBigEndian, &h), -10,
                       L"hStream type is not the one that is expected", L"hStream");
        EXPECT_Y_ERROR(kind.create(hClosed, Y_FALSE, yboBigEndian, &h), -10, kind.unusable);
        EXPECT_Y_ERROR(kind.create(hNeither, Y_FALSE, yboBigEndian, &h), -10, kind.unusable);
        // hStream is open and usable, so these two errors can only concern the byte order.
        EXPECT_Y_ERROR(kind.create(hStream, Y_FALSE, 2, &h), -10, L"byteOrder is invalid", L"byteOrder");
        EXPECT_Y_ERROR(kind.create(hStream, Y_FALSE, -1, &h), -10, L"byteOrder is invalid", L"byteOrder");

        // The same stream still works after all the refused attempts, so they left no claim on it.
        ASSERT_EQ(kind.create(hStream, Y_FALSE, yboBigEndian, &h), 0);
        HYStream got = nullptr;
        YByteOrder order = 0;
        ASSERT_EQ(kind.getStream(h, &got), 0);
        ASSERT_EQ(kind.getByteOrder(h, &order), 0);
        EXPECT_EQ(got, hStream);
        EXPECT_EQ(order, yboBigEndian);
        // A stream passed where a reader or writer is expected is refused by type, and the message
        // names the handle parameter of that kind.
        EXPECT_Y_ERROR(kind.getStream(hStream, &got), -10,
                       std::wstring(kind.handleName) + L" type is not the one that is expected", kind.handleName);
        EXPECT_Y_ERROR(kind.getStream(nullptr, &got), -11, std::wstring(kind.handleName) + L" is NULL",
                       kind.handleName);
        EXPECT_Y_ERROR(kind.getByteOrder(h, nullptr), -11, L"pValue is NULL", L"pValue");
        YObjectFree(h); // not the owner: the stream lives on
        YBool open = 0;
        ASSERT_EQ(YStreamIsOpen(hStream, &open), 0);
        EXPECT_EQ(open, 1);

        // No reader or writer took ownership, so the test frees all three itself, the closed one
        // included, while the script behind hNeither is still in scope.
        for (HYStream s : {hStream, hClosed, hNeither}) YObjectFree(s);
    }
}

TEST(YBinaryStream, OneOwnerPerStream)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ytest::ScriptedStream script;
        HYStream hStream = nullptr;
        // Readable, writable and seekable, so one setup suits both kinds.
        ASSERT_EQ(script.create(Y_TRUE, Y_TRUE, Y_TRUE, &hStream), 0);
        // As second is not null beforehand, the later check shows that the failed create reset it.
        HYObject first = nullptr, second = reinterpret_cast<HYObject>(1);
        ASSERT_EQ(kind.create(hStream, Y_TRUE, yboLittleEndian, &first), 0);
        EXPECT_Y_ERROR(kind.create(hStream, Y_TRUE, yboLittleEndian, &second), -10,
                       L"The specified other object already has an owner");
        EXPECT_EQ(second, nullptr);
        // The refused attempt must not have replaced the first owner.
        HYObject owner = nullptr;
        ASSERT_EQ(YObjectGetOwner(hStream, &owner), 0);
        EXPECT_EQ(owner, first);

        YObjectFree(hStream); // owned: ignored
        // An empty list shows that the free did not reach the stream, and that taking ownership
        // made no callback either.
        EXPECT_TRUE(script.calls.empty());
        YObjectFree(first); // frees the stream with it
        // The order counts: the stream is asked whether it can close, then closed, and released
        // last.
        EXPECT_EQ(script.calls, (std::vector<std::string>{"canClose", "close", "free"}));
    }

    HYStream hNull = nullptr; // the null stream owns itself
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    HYObject h = nullptr;
    // Ownership is requested and refused, so the shared null stream cannot be freed along with a
    // writer.
    EXPECT_Y_ERROR(YBinaryWriterCreate(hNull, Y_TRUE, yboLittleEndian, &h), -10,
                   L"The specified other object already has an owner");
}

TEST(YBinaryStream, NullReaderAndWriterAreStatic)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        HYObject h = nullptr;
        EXPECT_Y_ERROR(kind.getNull(nullptr), -11, L"pValue is NULL", L"pValue");
        ASSERT_EQ(kind.getNull(&h), 0);
        // The calls that follow use the same handle, which proves that it survived.
        YObjectFree(h); // ignored
        HYStream hStream = nullptr, hNull = nullptr;
        ASSERT_EQ(kind.getStream(h, &hStream), 0);
        ASSERT_EQ(YStreamGetNull(&hNull), 0);
        EXPECT_EQ(hStream, hNull);
        YByteOrder order = 9;
        ASSERT_EQ(kind.getByteOrder(h, &order), 0);
        EXPECT_EQ(order, yboLittleEndian);
    }
}

TEST(YBinaryStream, PositionCloseAndSeekGoToTheStream)
{
    HYStream hStream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&hStream), 0);
    HYBinaryWriter hWriter = nullptr;
    HYBinaryReader hReader = nullptr;
    // Neither side owns the stream, since it can have one owner at most and both have to use it at
    // once.
    ASSERT_EQ(YBinaryWriterCreate(hStream, Y_FALSE, yboLittleEndian, &hWriter), 0);
    ASSERT_EQ(YBinaryReaderCreate(hStream, Y_FALSE, yboLittleEndian, &hReader), 0);
    ASSERT_EQ(YBinaryWriterWriteBytes(hWriter, "0123456789", 10), 0);
    ASSERT_EQ(YBinaryWriterSeek(hWriter, 4, ysoEnd), 0); // memory streams count back from the end
    YInt64 position = 0;
    ASSERT_EQ(YBinaryReaderGetPosition(hReader, &position), 0);
    // Ten bytes were written, and 4 back from the end is 10 - 4 = 6. The reader sees the move made
    // through the writer because the position belongs to the stream.
    EXPECT_EQ(position, 6);
    ASSERT_EQ(YBinaryReaderSetPosition(hReader, 2), 0);
    ASSERT_EQ(YBinaryReaderSeek(hReader, 1, ysoCurrent), 0);
    ASSERT_EQ(YBinaryWriterGetPosition(hWriter, &position), 0);
    // Set to 2 and moved on by 1 through the reader, then read as 3 through the writer.
    EXPECT_EQ(position, 3);
    EXPECT_Y_ERROR(YBinaryWriterSetPosition(hWriter, -1), -12, L"value is less than zero", L"value");
    ASSERT_EQ(YBinaryWriterFlush(hWriter), 0);

    // Closing through the reader closes the shared stream, so the writer's calls fail with the
    // same error.
    ASSERT_EQ(YBinaryReaderClose(hReader), 0);
    const wchar_t* closed = L"Can not perform the operation on a closed stream";
    YByte byte = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadByte(hReader, &byte), -7, closed);
    EXPECT_Y_ERROR(YBinaryWriterWriteUInt32(hWriter, 1), -7, closed);
    EXPECT_Y_ERROR(YBinaryWriterFlush(hWriter), -7, closed);
    // Closing again through the other side succeeds, so both may be closed in turn.
    EXPECT_EQ(YBinaryWriterClose(hWriter), 0);
    // The stream goes last, after the two objects that refer to it.
    YObjectFree(hWriter);
    YObjectFree(hReader);
    YObjectFree(hStream);
}

} // namespace
