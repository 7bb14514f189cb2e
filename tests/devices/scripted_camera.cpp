/*
 * Plays a camera module whose behaviour comes from the camera's id. attachScript parses the
 * script, hangs a ScriptedCamera on ModuleData and fills the slots; the host then starts
 * capturing, gets frames, stops and frees the camera, which deletes that state. For most kinds a
 * producer thread only counts frame numbers, and getFrame draws the newest one; picture cameras
 * decode files on the caller's thread instead. The mutex guards stopping, produced and delivered,
 * and the condition variable signals both new frames and a stop.
 */
#include "scripted_camera.h"

#include "core/YErrors.h"
#include "images/YImageCopy.h"
#include "images/formats/png/YPng.h"

#include "images/formats/jpeg/YJpeg.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <new>

namespace fake {

namespace {

using namespace std::chrono_literals;

// How often the producer makes a new frame, and how long GetFrame waits for one.
constexpr auto frameInterval = 1ms;
constexpr auto frameWait = 1s;
// The pace of a picture camera that serves a folder: 25 frames a second.
constexpr auto stillInterval = 40ms;

ScriptedCamera& stateOf(HCamera hCamera) { return scriptOf(hCamera); }
// Control slots receive the ModuleData pointer itself, while the capture slots receive the camera
// handle.
ScriptedCamera& stateOfData(void* moduleData) { return *static_cast<ScriptedCamera*>(moduleData); }

// No exception leaves a slot.
template <typename Body>
YResult guarded(Body body) noexcept
{
    // Without the catch, an exception such as bad_alloc would hit noexcept and terminate the
    // process; here it becomes -1.
    try {
        return body();
    } catch (...) {
        return -1;
    }
}

bool parseScript(const char* script, Kind* kind, int* count)
{
    std::string text(script);
    // The '#' part is cut first, so a colon behind it is ignored. "failing:2#b" becomes
    // "failing:2", giving the name "failing" and count 2; without a colon the count is 0.
    text = text.substr(0, text.find('#'));
    std::string name = text.substr(0, text.find(':'));
    *count = text.find(':') != std::string::npos ? std::atoi(text.c_str() + text.find(':') + 1) : 0;
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"numbered", Kind::numbered}, {"failing", Kind::failing}, {"ending", Kind::ending},
                 {"silent", Kind::silent},     {"picture", Kind::picture}};
    for (const auto& entry : kinds) {
        if (name == entry.name) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

void produce(ScriptedCamera* state)
{
    std::unique_lock lock(state->mutex);
    // wait_for returns false when the interval runs out, which makes one frame number, and true
    // once stopping is set, which ends the thread. The lock is free during the wait, so getFrame
    // can read the counters.
    while (!state->changed.wait_for(lock, frameInterval, [state] { return state->stopping; })) {
        ++state->produced;
        state->changed.notify_all();
    }
}

void stopProducer(ScriptedCamera& state)
{
    {
        // Setting the flag under the mutex keeps a waiter from missing it between its check and
        // its sleep. The join comes after the lock is released, because produce needs the mutex to
        // return.
        std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    state.changed.notify_all();
    // Silent and picture cameras have no thread, and a second stop finds it already joined, so
    // both skip the join.
    if (state.producer.joinable()) state.producer.join();
}

std::wstring lowered(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

bool isStill(const std::filesystem::path& path)
{
    const std::wstring extension = lowered(path.extension().wstring());
    return extension == L".png" || extension == L".jpg" || extension == L".jpeg";
}

// When Video_FileName names a folder, lists its stills in name order and starts the pace.
void prepareStills(HCamera hCamera, ScriptedCamera& state)
{
    state.servesFolder = false;
    state.stills.clear();
    state.nextStill = 0;
    const YWChar* fileName = reinterpret_cast<Camera*>(hCamera)->Video_FileName;
    std::error_code error;
    if (fileName == nullptr || !std::filesystem::is_directory(fileName, error)) return;
    state.servesFolder = true;
    for (const auto& entry : std::filesystem::directory_iterator(fileName, error))
        if (entry.is_regular_file(error) && isStill(entry.path())) state.stills.push_back(entry.path().wstring());
    // Directory iteration has no set order. The sort compares characters, so "10.png" comes before
    // "2.png".
    std::sort(state.stills.begin(), state.stills.end());
    // The first still is due at once.
    state.nextDue = std::chrono::steady_clock::now();
}

YResult startCapturing(HCamera hCamera)
{
    return guarded([&] {
        ScriptedCamera& state = stateOf(hCamera);
        ++state.startCalls;
        {
            std::lock_guard lock(state.mutex);
            // Cleared before the thread starts, or produce would see the flag of the last stop and
            // return immediately.
            state.stopping = false;
        }
        // Set afresh on each start, so "failing:2" fails twice after every start. produced and
        // delivered are kept, so frame numbers go on rising across restarts.
        state.failuresLeft = state.kind == Kind::failing ? state.count : 0;
        state.framesDelivered = 0;
        if (state.kind == Kind::picture) prepareStills(hCamera, state);
        bool produces = state.kind != Kind::silent && state.kind != Kind::picture;
        // The previous producer must have been joined through stopCapturing: assigning to a
        // joinable std::thread terminates the process.
        if (produces) state.producer = std::thread(produce, &state);
        return Y_OK;
    });
}

YResult stopCapturing(HCamera hCamera)
{
    return guarded([&] {
        ScriptedCamera& state = stateOf(hCamera);
        ++state.stopCalls;
        stopProducer(state);
        return Y_OK;
    });
}

YResult numberedFrame(ScriptedCamera& state, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YUInt32 number = 0;
    {
        std::unique_lock lock(state.mutex);
        // A silent camera has no producer, so produced stays equal to delivered and the wait runs
        // its full second unless a stop ends it.
        bool fresh = state.changed.wait_for(lock, frameWait,
                                            [&] { return state.stopping || state.produced != state.delivered; });
        if (!fresh || state.stopping) return -1;
        // Takes the newest number and skips those missed: with delivered 4 and produced 7, frame 7
        // comes next and 5 and 6 are dropped.
        number = state.delivered = state.produced;
    }
    YByte pixels[frameHeight][frameWidth];
    for (YUInt32 y = 0; y < frameHeight; ++y)
        for (YUInt32 x = 0; x < frameWidth; ++x) pixels[y][x] = numberedPixel(number, x, y);
    return createImage(ypfGrayscale, frameWidth, frameHeight, 0, 0.0f, 0.0f, frameWidth, pixels, pHImage);
}

// Reads a PNG or JPEG file with this side's own image library and hands its pixels over.
YResult fileFrame(const YWChar* fileName, HYImage* pHImage, CameraCreateImageProc createImage)
{
    HYImage loaded = nullptr;
    const std::wstring extension = lowered(std::filesystem::path(fileName).extension().wstring());
    const bool jpeg = extension == L".jpg" || extension == L".jpeg";
    // Any extension other than the two JPEG ones goes to the PNG loader.
    if ((jpeg ? YJpegLoadImageFromFileW(fileName, &loaded) : YPngLoadImageFromFileW(fileName, &loaded)) < 0) return -1;
    HYImage delivered = loaded;
    const auto* fields = reinterpret_cast<const YImage*>(loaded);
    // Grayscale and RGB go out as loaded; other formats are converted to RGB first. If that fails,
    // delivered becomes null, createImage is skipped and the result stays -1.
    if (fields->pixelFormat != ypfGrayscale && fields->pixelFormat != ypfRgb) {
        if (YImageCreateFromImage(ypfRgb, 0, loaded, &delivered) < 0) delivered = nullptr;
    }
    YResult result = -1;
    if (delivered != nullptr) {
        const auto* image = reinterpret_cast<const YImage*>(delivered);
        result = createImage(image->pixelFormat, image->width, image->height, 0, image->horzResolution,
                             image->vertResolution, static_cast<YInt32>(image->stride), image->planes[0], pHImage);
    }
    // Without a conversion both names hold the same image, which must be freed only once.
    if (delivered != loaded) YObjectFree(delivered);
    YObjectFree(loaded);
    return result;
}

// The next still of the folder when its time has come; the end of the stream after the
// last. Stopping ends the wait at once.
YResult stillFrame(ScriptedCamera& state, HYImage* pHImage, CameraCreateImageProc createImage)
{
    {
        std::unique_lock lock(state.mutex);
        // True means stopping was set; reaching the due time gives false and goes on to deliver.
        if (state.changed.wait_until(lock, state.nextDue, [&] { return state.stopping; })) return -1;
    }
    if (state.nextStill >= state.stills.size()) return Y_OK;
    // Counted from the last due time, not from now, so delays do not add up. Stills are due at 0,
    // 40 and 80 ms; a reader arriving at 100 ms for the third gets it at once, and the stream ends
    // at 120 ms.
    state.nextDue += stillInterval;
    // The index moves on even when the file fails to load, so the next call tries the next still.
    return fileFrame(state.stills[state.nextStill++].c_str(), pHImage, createImage);
}

YResult pictureFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    ScriptedCamera& state = stateOf(hCamera);
    if (state.servesFolder) return stillFrame(state, pHImage, createImage);
    const YWChar* fileName = reinterpret_cast<Camera*>(hCamera)->Video_FileName;
    if (fileName == nullptr) return -1;
    return fileFrame(fileName, pHImage, createImage);
}

YResult getFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    return guarded([&] {
        ScriptedCamera& state = stateOf(hCamera);
        // Scripted failures come before anything else and return without waiting for a frame.
        if (state.failuresLeft > 0) {
            --state.failuresLeft;
            return -1;
        }
        // Y_OK with *pHImage left unwritten marks the end. "ending:2" delivers two frames and ends
        // on the third call; a count of 0 ends on the first.
        if (state.kind == Kind::ending && state.framesDelivered >= state.count) return Y_OK; // end of stream
        if (state.kind == Kind::picture) return pictureFrame(hCamera, pHImage, createImage);
        YResult result = numberedFrame(state, pHImage, createImage);
        // Failed calls do not use up the count of an ending camera.
        if (result >= 0) ++state.framesDelivered;
        return result;
    });
}

YResult freeCamera(HCamera hCamera)
{
    return guarded([&] {
        auto* camera = reinterpret_cast<Camera*>(hCamera);
        auto* state = static_cast<ScriptedCamera*>(camera->ModuleData);
        // The producer uses the state through a raw pointer, so it must be joined before the
        // delete, even if the host never stopped capturing.
        stopProducer(*state);
        YListFree(&camera->VideoFormats);
        // Id points into the state's own string and would dangle after the delete.
        camera->Id = nullptr;
        camera->ModuleData = nullptr;
        delete state;
        return Y_OK;
    });
}

YResult refreshCurrentVideoFormat(HCamera hCamera)
{
    return guarded([&] {
        ++stateOf(hCamera).refreshCalls;
        return Y_OK;
    });
}

YResult currentVideoFormatChanged(HCamera hCamera)
{
    return guarded([&] {
        ++stateOf(hCamera).formatChangeCalls;
        return Y_OK;
    });
}

// Field is a pointer to a ScriptedCamera member, so each control gets its own plain function that
// fits a slot's function pointer. writeControl does the same for storing, with no range check.
template <auto Field, typename T>
YResult readControl(void* moduleData, T* pValue)
{
    return guarded([&] {
        *pValue = stateOfData(moduleData).*Field;
        return Y_OK;
    });
}

template <auto Field, typename T>
YResult writeControl(void* moduleData, T* pValue)
{
    return guarded([&] {
        stateOfData(moduleData).*Field = *pValue;
        return Y_OK;
    });
}

YResult setGain(void* moduleData, YUInt32* pValue)
{
    return guarded([&] {
        ScriptedCamera& state = stateOfData(moduleData);
        // Counts rejected calls too. Gains from 1 to 100 are stored; 0 or 101 returns -12 and
        // leaves the old gain.
        ++state.setGainCalls;
        if (*pValue < gainMin || *pValue > gainMax) return -12;
        state.gain = *pValue;
        return Y_OK;
    });
}

template <YUInt32 Value>
YResult readConstant(void* /*moduleData*/, YUInt32* pValue)
{
    *pValue = Value;
    return Y_OK;
}

void fillSlots(Camera* camera)
{
    camera->StartCapturing = startCapturing;
    camera->StopCapturing = stopCapturing;
    camera->GetFrame = getFrame;
    camera->FreeCamera = freeCamera;
    camera->RefreshCurrentVideoFormat = refreshCurrentVideoFormat;
    camera->CurrentVideoFormatChanged = currentVideoFormatChanged;
    camera->GetAutomaticSettings = readControl<&ScriptedCamera::automaticSettings, YBool>;
    camera->SetAutomaticSettings = writeControl<&ScriptedCamera::automaticSettings, YBool>;
    camera->GetGain = readControl<&ScriptedCamera::gain, YUInt32>;
    camera->SetGain = setGain;
    camera->GetGainMin = readConstant<gainMin>;
    camera->GetGainMax = readConstant<gainMax>;
    camera->GetExposure = readControl<&ScriptedCamera::exposure, YUInt32>;
    camera->SetExposure = writeControl<&ScriptedCamera::exposure, YUInt32>;
    camera->GetExposureMin = readConstant<exposureMin>;
    camera->GetExposureMax = readConstant<exposureMax>;
}

} // namespace

YResult attachScript(HCamera hCamera, const char* script)
{
    return guarded([&] {
        Kind kind{};
        int count = 0;
        // Parsing comes before the camera is touched, so an unknown script leaves it as it was.
        if (!parseScript(script, &kind, &count)) return -10;
        auto* camera = reinterpret_cast<Camera*>(hCamera);
        auto* state = new ScriptedCamera;
        state->kind = kind;
        state->count = count;
        // Widens the script char by char and keeps all of it, the '#' part included, as the id.
        state->id.assign(script, script + std::strlen(script));
        if (YListInit(&camera->VideoFormats, sizeof(VideoFormat), 0, L"capacity") < 0) {
            delete state;
            return -4;
        }
        for (const VideoFormat& format : scriptedFormats)
            YListAdd(&camera->VideoFormats, sizeof(VideoFormat), &format, L"(camera->VideoFormats).Count");
        camera->CurrentVideoFormat = scriptedFormats[0];
        // Id borrows the string's buffer, so state->id must not be changed while the camera lives;
        // freeCamera ends the loan.
        camera->Id = state->id.data();
        camera->ModuleData = state;
        fillSlots(camera);
        return Y_OK;
    });
}

} // namespace fake
