#include "app/DeviceForm.h"
#include "app_fixture.h"
#include "devices/Camera.h"
#include "gui/test_cameras.h"
#include "gui/wxCameraMan.h"
#include "support/gui_testing.h"
#include "support/object_parameters.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Yarvelle::DeviceManager::wxCamera;
using Yarvelle::DeviceManager::wxCameraMan;

// Every scripted test camera lists these formats, the first current.
const std::vector<wxString> scriptedFormatTexts = {"640x480 @ 25.00 fps", "320x240 @ 15.00 fps",
                                                   "-1x-1 @ -1.00 fps"};
constexpr VideoFormat firstFormat{640, 480, 25.0f};
constexpr VideoFormat unknownFormat{-1, -1, -1.0f};

class EmptyCameraList : public DeviceForm::CameraList {
public:
    YInt32 GetCount() override { return 0; }
    wxCamera* Get(YInt32) override { return nullptr; }
    YInt32 GetAll(wxCamera**) override { return 0; }
    YInt32 IndexOf(wxCamera* const&) override { return -1; }
};

wxListCtrl* cameraList(wxWindow* dialog)
{
    return dynamic_cast<wxListCtrl*>(dialog->FindWindow("listCtrl"));
}
wxComboBox* formatList(wxWindow* dialog)
{
    return dynamic_cast<wxComboBox*>(dialog->FindWindow("comboBox"));
}

std::vector<wxString> rowsOf(wxListCtrl* list)
{
    std::vector<wxString> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(list->GetItemText(row));
    return rows;
}
std::vector<long> selectedRows(wxListCtrl* list)
{
    std::vector<long> rows;
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}
std::vector<wxString> entriesOf(wxComboBox* list)
{
    std::vector<wxString> entries;
    for (unsigned int entry = 0; entry < list->GetCount(); ++entry)
        entries.push_back(list->GetString(entry));
    return entries;
}

// A row chosen as the user's click chooses it: only that row selected, then the event.
void chooseRow(wxListCtrl* list, long row)
{
    for (long other : selectedRows(list))
        list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(event);
}

VideoFormat currentFormat(wxCamera* camera)
{
    VideoFormat format{};
    EXPECT_EQ(CameraGetCurrentVideoFormat(camera->GetHandle(), &format), 0);
    return format;
}
void setFormat(wxCamera* camera, const VideoFormat& format)
{
    ASSERT_EQ(CameraSetCurrentVideoFormat(camera->GetHandle(), &format), 0);
}
std::wstring videoFileName(wxCamera* camera)
{
    YWChar buffer[1024] = {};
    EXPECT_GE(YObjectGetParameterW(camera->GetHandle(), ytest::parameterId(CAMERA_PARAMETER_VIDEO_FILE_NAME), buffer),
              0);
    return buffer;
}
bool sameFormat(const VideoFormat& a, const VideoFormat& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.FrameRate == b.FrameRate;
}

class DeviceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxCameraMan::Initialize();
        stills = guitest::testCamera(L"picture#stills");
        numbered = guitest::testCamera(L"numbered#1");
        ASSERT_NE(stills, nullptr);
        ASSERT_NE(numbered, nullptr);
        videoFile = guitest::testCamera(L"picture#Video File Virtual Camera");
        addressed = guitest::testCamera(L"numbered#rtsp://admin:secret@127.0.0.1/");
        ASSERT_NE(videoFile, nullptr);
        ASSERT_NE(addressed, nullptr);
        setFormat(stills, firstFormat);
        setFormat(numbered, firstFormat);
        setFormat(videoFile, firstFormat);
    }
    void TearDown() override
    {
        if (dialog) dialog->Destroy();
        guitest::letEventsRun();
        if (numbered) CameraStopCapturing(numbered->GetHandle());
        wxCameraMan::Uninitialize();
    }

    DeviceForm* open(DeviceForm::CameraList* cameras, wxCamera* current)
    {
        dialog = new DeviceForm(nullptr, cameras, current, "Choose Device", wxSize(497, 314));
        dialog->Show();
        return dialog;
    }
    // "OK" clicked; gives the code the dialog ended with, or wxID_NONE while it is open.
    int clickOk()
    {
        guitest::click(dialog->FindWindow(wxID_OK));
        return dialog->IsShown() ? static_cast<int>(wxID_NONE) : dialog->GetReturnCode();
    }

    wxCamera* stills = nullptr;
    wxCamera* numbered = nullptr;
    wxCamera* videoFile = nullptr;
    wxCamera* addressed = nullptr;
    DeviceForm* dialog = nullptr;
};

TEST_F(DeviceFormTest, ListsTheCamerasAndTheFirstCamerasFormatsWithoutACurrentCamera)
{
    open(wxCameraMan::GetCameras(), nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Choose Device");
    EXPECT_EQ(dialog->GetName(), "dialog");
    wxListCtrl* cameras = cameraList(dialog);
    wxComboBox* formats = formatList(dialog);
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(cameras->GetId(), 1000);
    EXPECT_EQ(formats->GetId(), 1001);
    EXPECT_EQ(rowsOf(cameras),
              (std::vector<wxString>{"picture#stills", "numbered#1", "picture#Video File Virtual Camera",
                                     "numbered#rtsp://admin:***@127.0.0.1/"}));
    EXPECT_EQ(selectedRows(cameras), std::vector<long>{0});
    EXPECT_EQ(entriesOf(formats), scriptedFormatTexts);
    EXPECT_EQ(formats->GetSelection(), 0);
    EXPECT_EQ(dialog->GetCamera(), nullptr);
}

TEST_F(DeviceFormTest, PreselectsTheCurrentCameraAndItsCurrentFormat)
{
    setFormat(numbered, unknownFormat);
    open(wxCameraMan::GetCameras(), numbered);
    EXPECT_EQ(selectedRows(cameraList(dialog)), std::vector<long>{1});
    EXPECT_EQ(entriesOf(formatList(dialog)), scriptedFormatTexts);
    EXPECT_EQ(formatList(dialog)->GetSelection(), 2);
    EXPECT_EQ(dialog->GetCamera(), numbered);
}

TEST_F(DeviceFormTest, ChoosingACameraShowsItsFormats)
{
    setFormat(numbered, unknownFormat);
    open(wxCameraMan::GetCameras(), stills);
    EXPECT_EQ(formatList(dialog)->GetSelection(), 0);
    chooseRow(cameraList(dialog), 1);
    EXPECT_EQ(entriesOf(formatList(dialog)), scriptedFormatTexts);
    EXPECT_EQ(formatList(dialog)->GetSelection(), 2);
}

TEST_F(DeviceFormTest, OkStopsTheChosenCameraAndSetsTheChosenFormat)
{
    ASSERT_EQ(CameraStartCapturing(numbered->GetHandle()), 0);
    open(wxCameraMan::GetCameras(), stills);
    chooseRow(cameraList(dialog), 1);
    formatList(dialog)->SetSelection(1);
    EXPECT_EQ(clickOk(), wxID_OK);
    EXPECT_EQ(dialog->GetCamera(), numbered);
    YBool capturing = Y_TRUE;
    ASSERT_EQ(CameraIsCapturing(numbered->GetHandle(), &capturing), 0);
    EXPECT_FALSE(capturing);
    EXPECT_TRUE(sameFormat(currentFormat(numbered), VideoFormat{320, 240, 15.0f}));
    EXPECT_TRUE(sameFormat(currentFormat(stills), firstFormat));
}

TEST_F(DeviceFormTest, CancelKeepsTheCurrentCamera)
{
    open(wxCameraMan::GetCameras(), stills);
    chooseRow(cameraList(dialog), 1);
    guitest::click(dialog->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetCamera(), stills);
    EXPECT_TRUE(sameFormat(currentFormat(numbered), firstFormat));
}

TEST_F(DeviceFormTest, AnAddressPasswordIsNeverShown)
{
    apptest::LogRecorder log;
    open(wxCameraMan::GetCameras(), addressed);
    EXPECT_EQ(selectedRows(cameraList(dialog)), std::vector<long>{3});
    for (const wxString& row : rowsOf(cameraList(dialog)))
        EXPECT_FALSE(row.Contains("secret")) << row;
    EXPECT_EQ(clickOk(), wxID_OK);
    EXPECT_EQ(dialog->GetCamera(), addressed);
    EXPECT_EQ(addressed->GetId(), "numbered#rtsp://admin:secret@127.0.0.1/");
    wxLog::FlushActive();
    for (const wxString& message : log.all)
        EXPECT_FALSE(message.Contains("secret")) << message;
}

// The video-file camera asks for its file: a chosen file becomes the camera's file name,
// a cancelled choice cancels the whole dialog.
TEST_F(DeviceFormTest, TheVideoFileCameraTakesTheChosenFileOrCancelsTheDialog)
{
    const std::filesystem::path folder = std::filesystem::path(VIGILUX_TEST_TMP_DIR) / "device-form";
    std::filesystem::create_directories(folder);
    const std::filesystem::path clip = folder / "clip.avi";
    std::ofstream(clip) << "clip";
    const std::wstring before = videoFileName(videoFile);

    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "file chosen" : "file dialog cancelled");
        open(wxCameraMan::GetCameras(), stills);
        chooseRow(cameraList(dialog), 2);
        formatList(dialog)->SetSelection(2);
        int result = 0;
        wxTEST_DIALOG(result = clickOk(), guitest::ExpectDialog<wxFileDialog>([&](wxFileDialog* files) {
                          // The toolkit keeps the title as the dialog's message.
                          EXPECT_EQ(files->GetMessage(), "Select a file");
                          EXPECT_EQ(files->GetWildcard(), "*.*");
                          if (!chosen) return static_cast<int>(wxID_CANCEL);
                          // The toolkit's chooser reports a path set from code only once it
                          // is shown and has loaded the folder.
                          files->Show();
                          files->SetPath(clip.string());
                          for (int round = 0; round < 20 && files->GetPath().empty(); ++round) {
                              guitest::letEventsRun();
                              wxMilliSleep(10);
                          }
                          files->Hide();
                          EXPECT_EQ(files->GetPath(), clip.string());
                          return static_cast<int>(wxID_OK);
                      }));
        if (chosen) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(dialog->GetCamera(), videoFile);
            EXPECT_EQ(videoFileName(videoFile), clip.wstring());
            EXPECT_TRUE(sameFormat(currentFormat(videoFile), unknownFormat));
        } else {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(dialog->GetCamera(), stills);
            EXPECT_EQ(videoFileName(videoFile), before);
            EXPECT_TRUE(sameFormat(currentFormat(videoFile), firstFormat));
        }
        dialog->Destroy();
        dialog = nullptr;
        guitest::letEventsRun();
    }
}

// With no row, or several, selected "OK" asks for one device and the dialog stays open.
TEST_F(DeviceFormTest, OkWithoutExactlyOneSelectedRowAsksForOneDevice)
{
    EmptyCameraList empty;
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "two rows selected" : "empty list");
        if (several) {
            open(wxCameraMan::GetCameras(), nullptr);
            cameraList(dialog)->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        } else {
            open(&empty, nullptr);
            EXPECT_EQ(cameraList(dialog)->GetItemCount(), 0);
            EXPECT_EQ(formatList(dialog)->GetCount(), 0u);
        }
        int result = 0;
        wxTEST_DIALOG(result = clickOk(), guitest::ExpectDialog<wxMessageDialog>([](wxMessageDialog* box) {
                          EXPECT_EQ(box->GetMessage(), "Select one device from the list\n");
                          EXPECT_EQ(box->GetCaption(), "Message");
                          return static_cast<int>(wxID_OK);
                      }));
        EXPECT_EQ(result, wxID_NONE);
        EXPECT_EQ(dialog->GetCamera(), nullptr);
        dialog->Destroy();
        dialog = nullptr;
        guitest::letEventsRun();
    }
}

} // namespace
