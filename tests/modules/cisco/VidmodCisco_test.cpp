// The built Cisco module loaded by the camera manager: its list's cameras, and a start
// whose RTSP connection fails after the login, which logs out again.
#include "support/camera_module_fixture.h"
#include "support/loopback_http_server.h"

#include <chrono>
#include <fstream>

using namespace std::chrono_literals;

namespace {

class VidmodCisco : public ytest::CameraModuleTest {
protected:
    void load(const std::string& list)
    {
        makeProgramFolder("cisco");
        addModule(VIGILUX_CISCO_MODULE, "VidmodCisco.so");
        std::ofstream(modules() / "VidmodCiscoIpCameras.ini") << list;
    }
};

TEST_F(VidmodCisco, ListsTheValidLinesWithoutTheirPasswords)
{
    load("ftp://http u p 1 x\nhttp://cam/ admin s3cret 1 Front door\nhttps://u:s3cret@cam:8443 a b c d\n");
    ASSERT_NO_FATAL_FAILURE(initialize(2));
    HCamera first = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &first), 0);
    EXPECT_EQ(idOf(first), L"[0] Cisco http://cam");
    EXPECT_EQ(idOf(camera), L"[1] Cisco https://u:***@cam:8443");
    ASSERT_EQ(formats().size(), 1u);
    EXPECT_EQ(formats()[0].Width, -1);
}

// The shipped module streams from port 554 of the camera's host only; nothing listens
// there on the loopback address, so the start fails after the login and logs out.
TEST_F(VidmodCisco, StartThatFailsAfterTheLoginLogsOut)
{
    ytest::LoopbackHttpServer http;
    http.answer("/System.xml", {"sessionID: 77\r\n", "<Result>Success</Result>"});
    load(http.baseUrl() + " admin pw 1 ch\n");
    ASSERT_NO_FATAL_FAILURE(initialize(1));
    EXPECT_LT(CameraStartCapturing(camera), 0);
    ASSERT_TRUE(http.waitForRequests(4, 2s));
    auto lines = http.requestLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(ytest::queryValue(lines[3], "action"), "logout");
    EXPECT_EQ(ytest::queryValue(lines[3], "sessionID"), "77");
}

} // namespace
