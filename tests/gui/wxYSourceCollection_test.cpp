// The engine's sources as a collection, on a real engine and real cameras: the cameras'
// wrappers belong to a registry that stands for the camera manager's collection, and the
// source collection only borrows them.
#include "gui/wxYSourceCollection.h"

#include "devices/CameraInternal.h"
#include "exception_assertions.h"
#include "surveillance/SurveillanceInternal.h"

#include <algorithm>
#include <array>
#include <memory>

using namespace Yarvelle;
using namespace Yarvelle::Collections;

namespace {

// The camera wrappers the source collection hands out, as the camera manager's
// collection holds them.
std::array<wxYObject*, 2> registeredCameras{};

// Turns a native camera handle into its registered wrapper. The collection calls it to learn which
// object to hand out, so it must return the existing wrapper and not a new one. Empty slots are
// skipped and an unknown handle gives null.
wxYObject* registeredCamera(HYObject handle, wxYObject* /*pOwner*/)
{
    const auto found = std::find_if(registeredCameras.begin(), registeredCameras.end(),
                                    [handle](wxYObject* camera) { return camera != nullptr && camera->GetHandle() == handle; });
    return found == registeredCameras.end() ? nullptr : *found;
}

// Holds one engine and two cameras with separate lifetimes. The engine wrapper is claimed and
// frees its handle, while the camera wrappers are unclaimed and their handles are freed by hand in
// TearDown.
class SourceCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HYSurveillance handle = nullptr;
        ASSERT_EQ(YSurveillanceCreate(&handle), 0);
        engine = std::make_unique<wxYObject>(handle, YSurveillanceGetType(), true);
        for (size_t i = 0; i < cameraHandles.size(); ++i) {
            ASSERT_EQ(CameraCreate(&cameraHandles[i]), 0);
            registeredCameras[i] = new wxYObject(cameraHandles[i], CameraTypeDescriptor(), false);
        }
    }
    void TearDown() override
    {
        engine.reset(); // the engine neither owns nor references its source
        for (size_t i = 0; i < cameraHandles.size(); ++i) {
            // The wrapper goes before the handle it refers to. Clearing the slot matters because
            // the registry is a global: the next test would otherwise search through deleted
            // objects.
            delete registeredCameras[i];
            registeredCameras[i] = nullptr;
            CameraFree(cameraHandles[i]);
        }
    }

    wxYObject* camera(size_t i) const { return registeredCameras[i]; }
    // Asks the engine itself for its first source, so that a test can compare the collection's
    // list with the native state. Null means that no source is set.
    HCamera nativeSource() const
    {
        HCamera source = nullptr;
        EXPECT_EQ(YSurveillanceGetSource(engine->GetHandle(), 0, &source), 0);
        return source;
    }
    // Changes only the flag that the engine consults, without starting any work.
    void setStarted(bool started) { surveillanceOf(engine->GetHandle())->engine->started = started; }

    std::unique_ptr<wxYObject> engine;
    std::array<HCamera, 2> cameraHandles{};
};

} // namespace

TEST_F(SourceCollectionTest, AddBorrowsTheCameraManagersWrapper)
{
    {
        wxYSourceCollection<wxYObject> sources(engine.get(), registeredCamera);
        // Building the list counts as one change, even though the engine has no source to put in
        // it.
        EXPECT_EQ(sources.GetChangeCount(), 1);
        EXPECT_EQ(sources.GetCount(), 0);

        EXPECT_EQ(sources.Add(camera(0)), 0);
        EXPECT_EQ(sources.Get(0), camera(0));
        EXPECT_EQ(nativeSource(), cameraHandles[0]);
        EXPECT_EQ(sources.IndexOf(camera(0)), 0);
        EXPECT_EQ(sources.IndexOf(camera(1)), -1);

        // The engine takes a single source, so a second Add is refused for as long as the first is
        // there. Insert and Set are unsupported however many sources there are.
        EXPECT_Y_RAISES(wxYInvalidOperationException, sources.Add(camera(1)),
                        L"Cannot add more than one source. Remove previously added source");
        EXPECT_Y_RAISES(wxYNotSupportedException, sources.Insert(0, camera(1)), L"Operation is not supported");
        // The list is already full at this point, so getting the null error shows that the
        // argument is checked before the one-source limit.
        EXPECT_Y_RAISES(wxYArgumentNullException, sources.Add(nullptr), L"value is NULL", L"value");
        EXPECT_Y_RAISES(wxYNotSupportedException, sources.Set(0, camera(1)), L"Operation is not supported");
        EXPECT_EQ(sources.GetCount(), 1);
        // After the four refusals both sides still agree: one entry in the list and the first
        // camera in the engine.
        EXPECT_EQ(nativeSource(), cameraHandles[0]);

        EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, sources.Get(-1), L"index is less than zero", L"index");
        EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, sources.Get(1), L"is greater than or equal to GetCount()",
                        L"index");

        sources.RemoveRange(0, 1); // the whole list: Clear
        EXPECT_EQ(sources.GetCount(), 0);
        EXPECT_EQ(nativeSource(), nullptr);
        // Removing the first source frees the single place, so the other camera is now accepted,
        // again at index 0.
        EXPECT_EQ(sources.Add(camera(1)), 0);
    }
    // The collection is gone, the registry's wrappers are untouched and the engine keeps
    // its source.
    EXPECT_EQ(camera(1)->GetHandle(), cameraHandles[1]);
    EXPECT_EQ(nativeSource(), cameraHandles[1]);
    // Destroying the collection does not detach the source, so the test does it natively.
    EXPECT_EQ(YSurveillanceRemoveAllSources(engine->GetHandle()), 0);
}

TEST_F(SourceCollectionTest, BuildingFindsTheSourceAlreadySet)
{
    // Set through the C API before the collection exists, so the constructor has to read the
    // engine's state and find the wrapper through registeredCamera.
    ASSERT_EQ(YSurveillanceAddSource(engine->GetHandle(), cameraHandles[1]), 0);
    wxYSourceCollection<wxYObject> sources(engine.get(), registeredCamera);
    ASSERT_EQ(sources.GetCount(), 1);
    EXPECT_EQ(sources.Get(0), camera(1));
    sources.RemoveAt(0);
    EXPECT_EQ(sources.GetCount(), 0);
    EXPECT_EQ(nativeSource(), nullptr);
}

TEST_F(SourceCollectionTest, RefusedRemovalsLeaveTheSource)
{
    wxYSourceCollection<wxYObject> sources(engine.get(), registeredCamera);
    sources.Add(camera(0));

    // With one source, 0 + 3 goes past the count. The range is checked as a whole, so the one
    // valid entry in it is not removed either.
    EXPECT_Y_RAISES(wxYArgumentException, sources.RemoveRange(0, 3), L"index plus count is greater than GetCount()",
                    L"");
    // The index equals the count, the first value out of range.
    EXPECT_Y_RAISES(wxYArgumentOutOfRangeException, sources.RemoveAt(1), L"index is out of range", L"index");

    setStarted(true); // as Start leaves it
    const wxString whileStarted = L"Cannot remove source while surveillance is started and not stoped";
    // Here the engine refuses, not the collection's own checks. The list may drop its entry only
    // once the native removal has succeeded, or it would lose step with the engine.
    EXPECT_Y_RAISES(wxYInvalidOperationException, sources.RemoveAt(0), whileStarted);
    EXPECT_Y_RAISES(wxYInvalidOperationException, sources.Clear(), whileStarted);
    setStarted(false);

    // The list and the engine are both checked, since either could have changed alone in the four
    // failed calls. The Clear that follows works because the flag is down again.
    EXPECT_EQ(sources.GetCount(), 1);
    EXPECT_EQ(sources.Get(0), camera(0));
    EXPECT_EQ(nativeSource(), cameraHandles[0]);
    sources.Clear();
    EXPECT_EQ(nativeSource(), nullptr);
}
