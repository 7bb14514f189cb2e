/*
 * Checks that the rest of a stream, from its position to its end, loads as one block, and that
 * consuming part of it leaves the stream just behind that part. The same steps run on a memory
 * stream and a file stream with equal content.
 */
#include "images/formats/YStreamBytes.h"

#include "core/YFileStream.h"
#include "core/YMemoryStream.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using y::images::StreamBytes;

TEST(YStreamBytes, MemoryStreamsAreTakenInPlaceOtherStreamsReadOnceBothFromTheirPosition)
{
    std::string text = "0123456789";
    HYStream memory = nullptr;
    ASSERT_EQ(YMemoryStreamCreateOnBuffer(text.data(), 10, Y_FALSE, Y_FALSE, Y_TRUE, &memory), 0);
    const auto path = ytest::scratchPath("stream-bytes", "ten.bin");
    std::ofstream(path, std::ios::binary) << text;
    HYStream file = nullptr;
    ASSERT_EQ(YFileStreamOpenReadA(path.c_str(), &file), 0);

    for (HYStream stream : {memory, file}) {
        ASSERT_EQ(YStreamSetPosition(stream, 4), 0);
        StreamBytes bytes;
        ASSERT_EQ(bytes.load(stream), 0);
        ASSERT_EQ(bytes.size(), 6u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 6), "456789");
        // Pointers match for the memory stream, whose bytes stay inside text, and must differ for
        // the file stream. Text therefore has to outlive the loaded bytes.
        EXPECT_EQ(bytes.data() == reinterpret_cast<const YByte*>(text.data() + 4), stream == memory);
        // The stream ends up just after what the codec took.
        ASSERT_EQ(bytes.consume(2), 0);
        YInt64 position = 0;
        ASSERT_EQ(YStreamGetPosition(stream, &position), 0);
        // 4 skipped and 2 consumed give 6.
        EXPECT_EQ(position, 6);
        // Only 6 bytes were loaded, so 7 is out of range.
        EXPECT_EQ(bytes.consume(7), Y_ERROR_ARGUMENT_OUT_OF_RANGE);

        // At or past the end: no bytes, no error.
        ASSERT_EQ(YStreamSetPosition(stream, 10), 0);
        StreamBytes none;
        ASSERT_EQ(none.load(stream), 0);
        EXPECT_EQ(none.size(), 0u);
        YObjectFree(stream);
    }
}

} // namespace
