#include "devices/CameraMan.h"

#include "devices/CameraInternal.h"
#include "module_folder.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using ytest::ModuleFolder;

namespace {

std::string workingDirectory() { return fs::current_path().string(); }

// Gives back every reference a test took, also when an assertion ends it early.
struct References {
    int taken = 0;
    void take()
    {
        ASSERT_EQ(CameraManInitialize(), 0);
        ++taken;
    }
    void giveBack()
    {
        CameraManUninitialize();
        --taken;
    }
    ~References()
    {
        while (taken-- > 0) CameraManUninitialize();
    }
};

std::vector<std::wstring> numberedIds(int count, const std::wstring& tag = {})
{
    std::vector<std::wstring> ids;
    for (int i = 0; i < count; ++i) ids.push_back(L"numbered#" + tag + std::to_wstring(i));
    return ids;
}

std::vector<std::string> narrow(const std::vector<std::wstring>& ids)
{
    std::vector<std::string> scripts;
    for (const std::wstring& id : ids) scripts.emplace_back(id.begin(), id.end());
    return scripts;
}

} // namespace

// What one folder of modules offers, and what the last failure leaves in the record.
TEST(CameraMan, LoadsTheModulesOfItsFolder)
{
    const struct {
        const char* name;
        std::function<void(const ModuleFolder&)> prepare;
        bool withModulesFolder;
        std::vector<std::wstring> ids;
        const wchar_t* lastFailure; // NULL: no record
    } cases[] = {
        {"no folder", [](const ModuleFolder&) {}, false, {}, nullptr},
        {"empty folder", [](const ModuleFolder&) {}, true, {}, nullptr},
        {"one module by its name",
         [](const ModuleFolder& folder) {
             folder.writeScripts({"numbered", "silent"});
             folder.addModule("VidmodScripted", "VidmodX.so");
         },
         true, {L"numbered", L"silent"}, nullptr},
        {"names that are no modules",
         [](const ModuleFolder& folder) {
             folder.writeScripts({"numbered"});
             folder.addModule("VidmodScripted", "Vidmod.so");
             folder.addModule("VidmodScripted", "Other.so");
             folder.addModule("VidmodScripted", "VidmodX.so.old");
             folder.addFile("VidmodNotes.txt");
         },
         true, {}, nullptr},
        {"a file that is no library",
         [](const ModuleFolder& folder) { folder.addFile("VidmodBroken.so"); }, true, {}, L"Failed to load module"},
        {"broken modules beside a good one",
         [](const ModuleFolder& folder) {
             folder.writeScripts({"numbered", "ending:3"});
             folder.addModule("VidmodFailing", "VidmodA.so");
             folder.addModule("VidmodScripted", "VidmodB.so");
             folder.addModule("VidmodNoUninitialize", "VidmodC.so");
         },
         true, {L"numbered", L"ending:3"}, L"Failed to initialize module"},
        {"modules in sorted order",
         [](const ModuleFolder& folder) {
             folder.writeScripts({"silent#b"}, "Vidmodb");
             folder.writeScripts({"silent#B"}, "VidmodB");
             folder.writeScripts({"silent#A"}, "VidmodA");
             folder.addModule("VidmodScripted", "Vidmodb.so");
             folder.addModule("VidmodScripted", "VidmodB.so");
             folder.addModule("VidmodScripted", "VidmodA.so");
         },
         true, {L"silent#A", L"silent#B", L"silent#b"}, nullptr},
        {"twenty cameras",
         [](const ModuleFolder& folder) {
             folder.writeScripts(narrow(numberedIds(20)));
             folder.addModule("VidmodScripted", "VidmodMany.so");
         },
         true, numberedIds(16), nullptr},
        {"room left by the first module",
         [](const ModuleFolder& folder) {
             folder.writeScripts(narrow(numberedIds(10, L"A")), "VidmodA");
             folder.writeScripts(narrow(numberedIds(10, L"B")), "VidmodB");
             folder.addModule("VidmodScripted", "VidmodB.so");
             folder.addModule("VidmodScripted", "VidmodA.so");
         },
         true,
         [] {
             auto ids = numberedIds(10, L"A");
             auto more = numberedIds(6, L"B");
             ids.insert(ids.end(), more.begin(), more.end());
             return ids;
         }(),
         nullptr},
        {"a scripted camera that its module cannot make",
         [](const ModuleFolder& folder) {
             folder.writeScripts({"numbered", "unknown"});
             folder.addModule("VidmodScripted", "VidmodX.so");
         },
         true, {L"numbered"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleFolder folder(c.withModulesFolder);
        c.prepare(folder);
        const std::string before = workingDirectory();
        References references;
        references.take();
        EXPECT_EQ(ytest::lastMessage(), c.lastFailure != nullptr ? c.lastFailure : L"<no record>");
        EXPECT_EQ(workingDirectory(), before);
        EXPECT_EQ(ytest::listedCameraIds(), c.ids);
    }
}

// A module file or folder that another user could change is not run.
TEST(CameraMan, LoadsNothingThatOthersMayWrite)
{
    const struct {
        const char* name;
        fs::perms folderMode;
        fs::perms fileMode;
    } cases[] = {
        {"world-writable folder", fs::perms::all, fs::perms(0755)},
        {"group-writable folder", fs::perms(0775), fs::perms(0755)},
        {"world-writable module", fs::perms(0755), fs::perms(0757)},
        {"group-writable module", fs::perms(0755), fs::perms(0775)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleFolder folder;
        folder.writeScripts({"numbered"});
        folder.addModule("VidmodScripted", "VidmodX.so");
        fs::permissions(folder.modules() + "/VidmodX.so", c.fileMode);
        fs::permissions(folder.modules(), c.folderMode);
        References references;
        references.take();
        EXPECT_TRUE(ytest::hasError(-1, L"Failed to load module"));
        EXPECT_TRUE(ytest::listedCameraIds().empty());
    }
}

// A second reference only counts; the last one frees everything, and the next first
// reference loads the modules again.
TEST(CameraMan, CountsReferencesAndReloadsAfterTheLast)
{
    ModuleFolder folder;
    folder.writeScripts({"numbered", "silent"});
    folder.addModule("VidmodScripted", "VidmodX.so");
    References references;
    references.take();
    HCamera first = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &first), 0);

    references.take();
    folder.writeScripts({"ending:1"}); // read only by a new load
    EXPECT_EQ(ytest::listedCameraIds(), (std::vector<std::wstring>{L"numbered", L"silent"}));
    references.giveBack();
    HCamera again = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &again), 0);
    EXPECT_EQ(again, first);
    ASSERT_EQ(CameraStartCapturing(first), 0); // still alive after the inner release
    EXPECT_EQ(CameraStopCapturing(first), 0);

    references.giveBack();
    YInt32 count = -1;
    EXPECT_Y_ERROR(CameraManGetCameraCount(&count), -7, L"CameraMan is not initialized");
    references.take();
    EXPECT_EQ(ytest::listedCameraIds(), std::vector<std::wstring>{L"ending:1"});
}

TEST(CameraMan, ReleaseWithoutReferenceDoesNothing)
{
    CameraManUninitialize();
    YInt32 count = -1;
    EXPECT_Y_ERROR(CameraManGetCameraCount(&count), -7, L"CameraMan is not initialized");
}

TEST(CameraMan, QueriesNeedAReference)
{
    YInt32 count = 0;
    HCamera hCamera = nullptr;
    EXPECT_Y_ERROR(CameraManGetCameraCount(&count), -7, L"CameraMan is not initialized");
    EXPECT_Y_ERROR(CameraManGetCamera(0, &hCamera), -7, L"CameraMan is not initialized");
    EXPECT_Y_ERROR(CameraManGetCameraByIdW(L"x", &hCamera), -7, L"CameraMan is not initialized");
    EXPECT_Y_ERROR(CameraManGetCameraByIdA("x", &hCamera), -7, L"CameraMan is not initialized");
    EXPECT_Y_ERROR(CameraManGetCameraCount(nullptr), -7, L"CameraMan is not initialized"); // that check first
}

TEST(CameraMan, ListQueries)
{
    ModuleFolder folder;
    folder.writeScripts({"numbered", "silent", "numbered"});
    folder.addModule("VidmodScripted", "VidmodX.so");
    References references;
    references.take();

    HCamera hCamera = nullptr;
    EXPECT_Y_ERROR(CameraManGetCameraCount(nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(CameraManGetCamera(0, nullptr), -11, L"pHCamera is NULL", L"pHCamera");
    EXPECT_Y_ERROR(CameraManGetCamera(-1, &hCamera), -12, L"index is less than zero", L"index");
    EXPECT_Y_ERROR(CameraManGetCamera(3, &hCamera), -12, L"index is greater than or equal to YList.Count");

    HCamera second = nullptr, third = nullptr;
    ASSERT_EQ(CameraManGetCamera(1, &second), 0);
    ASSERT_EQ(CameraManGetCamera(2, &third), 0);
    HCamera found = nullptr;
    EXPECT_EQ(CameraManGetCameraByIdW(L"silent", &found), 0);
    EXPECT_EQ(found, second);
    found = nullptr;
    EXPECT_EQ(CameraManGetCameraByIdA("silent", &found), 0);
    EXPECT_EQ(found, second);
    HCamera first = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &first), 0);
    EXPECT_EQ(CameraManGetCameraByIdW(L"numbered", &found), 0);
    EXPECT_EQ(found, first); // the first of two with one id
    EXPECT_EQ(CameraManGetCameraByIdW(L"Silent", &found), 0); // case counts
    EXPECT_EQ(found, nullptr);
    EXPECT_Y_ERROR(CameraManGetCameraByIdW(L"numbered", nullptr), -11, L"pHCamera is NULL", L"pHCamera");
    found = first;
    EXPECT_Y_ERROR(CameraManGetCameraByIdW(nullptr, &found), -11, L"string1 is NULL", L"string1");
    EXPECT_EQ(found, nullptr);
}

// The cameras that modules receive start from the reset state.
TEST(CameraMan, NewCamerasStartReset)
{
    HCamera hCamera = reinterpret_cast<HCamera>(1);
    EXPECT_Y_ERROR(CameraCreate(nullptr), -11, L"ppCamera is NULL", L"ppCamera");
    ASSERT_EQ(CameraCreate(&hCamera), 0);
    ytest::OwnedCamera owned(hCamera);
    const Camera* camera = y::devices::cameraOf(hCamera);
    EXPECT_EQ(hCamera->owner, hCamera);
    EXPECT_EQ(camera->Video_DropFrames, 1);
    EXPECT_EQ(camera->MirrorHorizontal, 0);
    EXPECT_EQ(camera->MirrorVertical, 0);
    EXPECT_EQ(camera->IsCapturing, 0);
    for (const YWChar* text :
         {camera->IP_UserName, camera->IP_Password, camera->IP_ChannelId, camera->IP_ChannelName, camera->Video_FileName})
        EXPECT_EQ(text, nullptr);
    YObjectFree(hCamera); // its own owner: nothing happens
    EXPECT_EQ(CameraGetVideoFormats(hCamera, nullptr), 0);
}

// Every module has its own copies of the libraries, and the ones the test binary
// links are not disturbed by them: a module's error record is its own.
TEST(CameraMan, ModulesKeepTheirLibrariesToThemselves)
{
    ModuleFolder folder;
    std::vector<std::string> scripts = narrow(numberedIds(17));
    folder.writeScripts(scripts);
    folder.addModule("VidmodScripted", "VidmodX.so");
    References references;
    references.take();
    // The module's seventeenth append was refused inside the module: the host's record
    // does not hold the list's refusal.
    EXPECT_EQ(ytest::lastCode(), 0);
    EXPECT_EQ(ytest::listedCameraIds().size(), 16u);
}
