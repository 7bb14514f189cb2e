/*
 * Runs a bounded byte pipe between threads: a writer blocks while it is full and a reader while it
 * is empty. Closing lets the reader drain what is left and then see 0, whereas stopping releases
 * both sides at once and gives -1 until a reset.
 */
#include "platform/media/ffmpeg/byte_pipe.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using media::ffmpeg::BytePipe;

TEST(BytePipe, ReadsWhatWasWrittenInOrderThenTheEndOnceClosed)
{
    BytePipe pipe(4);
    std::vector<uint8_t> written{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes through a four-byte pipe: the writer waits for the reader.
    std::thread writer([&] {
        EXPECT_TRUE(pipe.write(written.data(), written.size()));
        pipe.close();
    });
    std::vector<uint8_t> read;
    // Three divides neither the pipe's four bytes nor the ten written, so the reads end at uneven
    // places.
    uint8_t piece[3];
    int64_t got = 0;
    while ((got = pipe.read(piece, sizeof piece)) > 0) read.insert(read.end(), piece, piece + got);
    writer.join();
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read, written);
    EXPECT_FALSE(pipe.write(piece, 1)) << "a closed pipe takes nothing";
}

TEST(BytePipe, StopReleasesAWaitingReaderAndWriterAndResetOpensItAgain)
{
    BytePipe full(2), empty(2);
    uint8_t bytes[4] = {1, 2, 3, 4};
    // The writer waits on a full pipe, the reader on an empty one.
    std::thread writer([&] { EXPECT_FALSE(full.write(bytes, sizeof bytes)); });
    std::thread reader([&] {
        uint8_t piece[1];
        EXPECT_EQ(empty.read(piece, 1), -1);
    });
    // Gives both threads time to block, so that stop() has waiters to release.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    full.stop();
    empty.stop();
    writer.join();
    reader.join();
    uint8_t piece[4];
    EXPECT_EQ(full.read(piece, sizeof piece), -1) << "what the pipe held is dropped";

    full.reset();
    // Two bytes just fill the pipe, so the write returns without a reader.
    ASSERT_TRUE(full.write(bytes, 2));
    EXPECT_EQ(full.read(piece, sizeof piece), 2);
}
