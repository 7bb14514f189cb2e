// A file grabber over one of the fixtures, opened with a callback that records the
// number each delivered frame shows.
#pragma once

#include "modules/capture/file/FileGrabber2.h"
#include "support/media_file_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace filetest {

using namespace capture;

// Records the frames a grabber delivers and opens a grabber for tests to drive. The grabber calls
// OnFrame, possibly while the test thread reads, so one mutex guards both lists and a condition
// variable wakes waitForFrames. The fixture sets the file first, then opens the grabber with the
// callback.
class RecordingCallback final : public IVideoCallback {
public:
    void OnFrame(IFrameImageData* frame) override
    {
        const FramePlaneFormat* plane = frame->GetPlaneFormat(0);
        // Stays -2 for a frame of the wrong size or row order, so it shows up as a mismatch in the
        // list.
        int number = -2;
        if (plane->width == ytest::countingWidth && plane->height == ytest::countingHeight && plane->bottomUp == 1) {
            number = ytest::countingFrameNumber(frame->GetData(), plane->stride);
        }
        {
            std::lock_guard lock(mutex_);
            numbers_.push_back(number);
            sources_.push_back(frame->GetSource());
        }
        changed_.notify_all();
    }

    std::vector<int> numbers()
    {
        std::lock_guard lock(mutex_);
        return numbers_;
    }
    std::vector<int64_t> sources()
    {
        std::lock_guard lock(mutex_);
        return sources_;
    }
    // Empties the numbers only; sources_ keeps its entries, and waitForFrames counts from here on.
    void clear()
    {
        std::lock_guard lock(mutex_);
        numbers_.clear();
    }
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return numbers_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> numbers_;
    std::vector<int64_t> sources_;
};

// Calls f and gives the int code it raised, 0 when it raised none.
template <class F>
int raisedCode(F f)
{
    // The result of f is dropped, so a failure that f merely returns still gives 0.
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

inline std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class OpenedGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made before the assertions, because TearDown runs even when one of them fails.
        grabber = new FileGrabber2;
        ASSERT_EQ(raisedCode([&] { grabber->SetFileW(wide(ytest::countingVideo()).c_str()); }), 0);
        ASSERT_EQ(grabber->Open(0, 0, 25, 0, 0, &callback), 0);
    }
    void TearDown() override { grabber->Release(); }

    void suspend() { grabber->SetRunningMode(false); }

    RecordingCallback callback; // outlives the grabber
    FileGrabber2* grabber = nullptr;
};

} // namespace filetest
