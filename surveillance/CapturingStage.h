// The capturing stage: one thread takes frames from the source camera, stamps and
// numbers them, makes their 8-bit grayscale copies, raises kind 1 (FrameCaptured) and
// offers them to the detection stage through a queue of one place. The stage never
// waits for the pipeline: a frame that does not fit within 1 ms is dropped after its
// kind-1 event.
//
// When the camera's stream ends, or ten grabs in a row fail, the thread calls the stop
// callback (the engine stops itself from another thread) and ends. A grab failure while
// the stage is being stopped ends the thread at once, so a stop waits at most for one
// bounded grab.
#pragma once

#include "devices/Camera.h"
#include "surveillance/StageEvents.h"
#include "surveillance/StageFeed.h"
#include "surveillance/ThreadPool.h"

#include <atomic>

// Called from the capturing thread when the stream ended or the camera kept failing;
// it must not wait for that thread.
typedef void (*CapturingStopCallback)(void* argument);

// How many grabs in a row may fail before the stage gives up on the camera.
inline constexpr int kCapturingGrabAttempts = 10;

struct CapturingStage {
    YInt32 threadCount = 1;
    StageEvents events;
    std::atomic<bool> running{false};
    HCamera camera = nullptr; // the engine's source; neither owned nor referenced
    Ring queue;               // frame records for the detection stage, one place
    ThreadPool pool;
    CapturingStopCallback stopCallback = nullptr;
    void* stopArgument = nullptr;

    // What the detection stage takes frame records from.
    StageFeed output() { return StageFeed{&queue, &running}; }
};

// Builds the queue and the one-thread pool, and keeps the stop callback. -5 "Capturing
// with more than one thread is not implemented" for any thread count but 1. The stage is
// freshly constructed; on failure it holds what CapturingStageFree frees.
YResult CapturingStageBuild(CapturingStage* stage, YInt32 threadCount, CapturingStopCallback stopCallback,
                            void* stopArgument);

// Starts the camera (its failure is returned, and the stage stays stopped), then the
// thread. -7 when already running.
YResult CapturingStageStart(CapturingStage* stage);

// Stops the thread and then the camera, and releases the frames still queued. Does
// nothing when not running.
void CapturingStageStop(CapturingStage* stage);

// Clears the camera and frees the queue (releasing its frames) and the pool; the thread
// must have stopped.
void CapturingStageFree(CapturingStage* stage);
