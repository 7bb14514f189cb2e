// The engine wrapper on stills of a face: every event kind reaches the application's
// handlers with its details, and a subject template taken from one run identifies the
// face in the next.
#include "gui/wxCameraMan.h"
#include "gui/wxYParameters.h"
#include "gui/wxYSurveillance.h"
#include "images/formats/png/YPng.h"
#include "support/face_frame.h"
#include "support/face_media.h"
#include "tests/gui/exception_assertions.h"
#include "tests/gui/test_cameras.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

using namespace Yarvelle;
using namespace Yarvelle::Surveillance;
using DeviceManager::wxCamera;
using DeviceManager::wxCameraMan;

namespace {

constexpr int stillCount = 250; // ten seconds at 25 frames a second

// What the handlers saw of one run.
struct SeenRun {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<YInt32, int> kinds;
    std::vector<YInt32> order; // the first event of each kind, in arrival order
    wxSize detectedFrameSize;
    std::vector<YsedMatch> bestMatches;
    std::vector<YByte> subjectTemplate;

    void note(YInt32 kind)
    {
        std::lock_guard lock(mutex);
        if (kinds[kind]++ == 0) order.push_back(kind);
        changed.notify_all();
    }
    bool waitForKind(YInt32 kind)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(120), [&] { return kinds[kind] > 0; });
    }
};

void onEvent(wxYSurveillance*, YInt32 kind, wxYSurveillanceEventDetails* details, void* userData)
{
    SeenRun& run = *static_cast<SeenRun*>(userData);
    if (kind == ysekFacesDetected) {
        const wxSize size = details->GetImage()->ToImage().GetSize();
        std::lock_guard lock(run.mutex);
        run.detectedFrameSize = size;
    } else if (kind == ysekSubjectTracked) {
        wxYSurveillanceEventDetails::BestMatchCollection* matches = details->GetBestMatches();
        std::vector<YsedMatch> copy(static_cast<size_t>(matches->GetCount()));
        if (!copy.empty()) matches->GetAll(copy.data());
        std::lock_guard lock(run.mutex);
        run.bestMatches = copy;
    } else if (kind == ysekSubjectDisappeared) {
        const std::unique_ptr<Biometrics::wxYFaceTemplate> subject(details->GetSubjectTemplate());
        if (subject != nullptr) {
            std::vector<YByte> bytes(subject->Save(nullptr, 0));
            subject->Save(bytes.data(), static_cast<YSizeType>(bytes.size()));
            std::lock_guard lock(run.mutex);
            run.subjectTemplate = bytes;
        }
    }
    run.note(kind);
}

class wxYSurveillanceMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ytest::mediaFetched())
            GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
        wxCameraMan::Initialize();
        surveillance = std::make_unique<wxYSurveillance>();
        for (YInt32 kind = ysekFrameCaptured; kind <= ysekSubjectDisappeared; ++kind)
            surveillance->AddEventHandler(kind, onEvent, &current);
        stills = guitest::testCamera(L"picture#stills");
        surveillance->GetSources()->Add(stills);
    }
    void TearDown() override
    {
        if (surveillance == nullptr) return;
        surveillance.reset();
        wxCameraMan::Uninitialize();
    }

    // A folder of stills of one face: one composed frame, written once and linked.
    static std::string faceStills()
    {
        const std::filesystem::path folder = guitest::stillsFolder("face");
        ytest::writeFaceStills(folder, "matplotlib/grace_hopper.jpg", stillCount);
        return folder.string();
    }

    // Runs the engine until the face was identified, then stops it.
    void runUntilTracked()
    {
        ASSERT_EQ(YSurveillanceStart(surveillance->GetHandle()), 0);
        const bool tracked = current.waitForKind(ysekSubjectTracked);
        ASSERT_EQ(YSurveillanceStop(surveillance->GetHandle()), 0);
        ASSERT_TRUE(tracked);
    }

    std::unique_ptr<wxYSurveillance> surveillance;
    wxCamera* stills = nullptr;
    SeenRun current;
};

} // namespace

TEST_F(wxYSurveillanceMediaTest, EveryKindReachesTheHandlersAndTheSubjectIsIdentifiedNextTime)
{
#ifdef __SANITIZE_ADDRESS__
    // Two runs of detection, extraction and identification take about 20 s under
    // AddressSanitizer; the optimised build runs this test, and the binding's own suite
    // runs the wrappers on a running engine here.
    GTEST_SKIP() << "runs in the optimised build";
#endif
    wxYParameters::SetString(stills, CAMERA_PARAMETER_VIDEO_FILE_NAME, wxString(faceStills()));
    runUntilTracked();
    std::vector<YByte> enrolled;
    {
        std::lock_guard lock(current.mutex);
        const std::vector<YInt32> firstOfEach = {ysekFrameCaptured, ysekFacesDetected, ysekSubjectAppeared,
                                                 ysekSubjectTracked, ysekSubjectDisappeared};
        EXPECT_EQ(current.order, firstOfEach);
        EXPECT_EQ(current.detectedFrameSize, wxSize(640, 480));
        EXPECT_TRUE(current.bestMatches.empty()); // an empty watch list
        ASSERT_FALSE(current.subjectTemplate.empty());
        enrolled = current.subjectTemplate;
    }
    EXPECT_EQ(YFaceTemplateCheck(enrolled.data(), static_cast<YSizeType>(enrolled.size())), 0);

    // The subject's template on the watch list: the same face is its best match now.
    int subject = 0;
    surveillance->AddTemplate(enrolled.data(), static_cast<YInt32>(enrolled.size()), &subject);
    {
        std::lock_guard lock(current.mutex);
        current.kinds.clear();
        current.order.clear();
        current.bestMatches.clear();
    }
    runUntilTracked();
    std::lock_guard lock(current.mutex);
    ASSERT_FALSE(current.bestMatches.empty());
    EXPECT_EQ(current.bestMatches[0].TemplateId, &subject);
    EXPECT_GT(current.bestMatches[0].Score, 0);
}
