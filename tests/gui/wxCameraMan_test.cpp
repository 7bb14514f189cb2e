// The camera wrappers and the binding's references on the camera manager, over the
// suite's scripted cameras (test_cameras.h).
#include "gui/wxCameraMan.h"

#include "devices/CameraInternal.h"
#include "devices/CameraMan.h"
#include "exception_assertions.h"
#include "test_cameras.h"

using namespace Yarvelle;
using namespace Yarvelle::DeviceManager;

namespace {

bool cameraManagerHeld()
{
    YInt32 count = 0;
    return CameraManGetCameraCount(&count) == 0;
}

} // namespace

TEST(wxCameraMan, TheFirstReferenceBuildsTheCollectionTheLastDeletesIt)
{
    ASSERT_EQ(wxCameraMan::GetCameras(), nullptr);
    wxCameraMan::Initialize();
    wxCameraMan::CameraCollection* cameras = wxCameraMan::GetCameras();
    ASSERT_NE(cameras, nullptr);
    wxCameraMan::Initialize();
    EXPECT_EQ(wxCameraMan::GetCameras(), cameras);
    EXPECT_EQ(cameras->GetChangeCount(), 1);

    const auto& ids = guitest::testCameraIds();
    ASSERT_EQ(cameras->GetCount(), static_cast<YInt32>(ids.size()));
    for (YInt32 i = 0; i < cameras->GetCount(); ++i) {
        wxCamera* camera = cameras->Get(i);
        HCamera handle = nullptr;
        ASSERT_EQ(CameraManGetCamera(i, &handle), 0);
        EXPECT_EQ(camera->GetHandle(), handle);
        EXPECT_EQ(camera->GetId(), wxString(ids[static_cast<size_t>(i)]));
        EXPECT_EQ(camera->GetOwner(), camera); // a camera is its own owner
        EXPECT_FALSE(camera->IsClaimed());
        EXPECT_EQ(camera->GetClassInfo(), wxCLASSINFO(wxCamera));
    }

    // Two native references: the first give-back keeps the manager and the collection.
    wxCameraMan::Uninitialize();
    EXPECT_EQ(wxCameraMan::GetCameras(), cameras);
    EXPECT_TRUE(cameraManagerHeld());
    wxCameraMan::Uninitialize();
    EXPECT_EQ(wxCameraMan::GetCameras(), nullptr);
    EXPECT_FALSE(cameraManagerHeld());

    // Without a reference of the binding's it still gives back only what it took.
    wxCameraMan::Uninitialize();
    EXPECT_FALSE(cameraManagerHeld());
}

TEST(wxCamera, IdsReadAsText)
{
    HCamera bare = nullptr;
    ASSERT_EQ(CameraCreate(&bare), 0);
    {
        wxCamera camera(bare);
        EXPECT_EQ(camera.GetId(), wxString());
        EXPECT_EQ(camera.GetOwner(), &camera);
    }
    CameraFree(bare);

    EXPECT_Y_RAISES(wxYArgumentNullException, wxCamera::FromHandle(nullptr), L"handle is NULL", L"handle");
    EXPECT_STREQ(wxCLASSINFO(wxCamera)->GetClassName(), L"wxCamera");
    EXPECT_EQ(wxCLASSINFO(wxCamera)->GetBaseClass1(), wxCLASSINFO(wxYObject));
}
