#include "modules/mobotix/MobotixCamera.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "core/YObject.h"
#include "core/YParameterStorage.h"
#include "modules/common/CameraFields.h"
#include "modules/common/CameraFrame.h"
#include "modules/common/CameraList.h"
#include "modules/common/CameraUrl.h"
#include "modules/common/ModuleGuard.h"
#include "modules/mobotix/MobotixCameraLine.h"
#include "modules/mobotix/MobotixStreamClient.h"
#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/StaticComponentList.h"
#include "modules/mobotix/mxpeg/mxmException.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

const char* const listPaths[] = {"VidmodMobotixIpCameras.ini", "~/.VidmodMobotix/VidmodMobotixIpCameras.ini",
                                 "/etc/VidmodMobotixIpCameras.ini"};

struct MobotixCamera {
    MobotixCameraSettings settings;
    // Shared with a frame request in progress, so that stopping on another thread wakes
    // the request instead of freeing the client under it.
    std::mutex clientLock;
    std::shared_ptr<MobotixStreamClient> client;
};

// What Initialize sets up for every camera of the module.
struct ModuleState {
    std::mutex lock;
    std::unique_ptr<mx::Framework> framework;
    bool curlReady = false;
};

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

MobotixCamera* dataOf(HCamera hCamera)
{
    return static_cast<MobotixCamera*>(CameraOf(hCamera)->ModuleData);
}

// Sets up libcurl and the framework with its one status handler; -4 when the framework
// cannot be made.
YResult setUpModule()
{
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.curlReady) {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return y::raise(Y_ERROR_FAILED);
        state.curlReady = true;
    }
    if (!state.framework) {
        try {
            state.framework = std::make_unique<mx::Framework>(mx::getStaticComponentList());
            // The pipeline's status messages are not shown: one handler, for all cameras.
            mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler);
        } catch (const mxmException&) {
            state.framework.reset();
            return y::raise(Y_ERROR_OUT_OF_MEMORY);
        }
    }
    return Y_OK;
}

void tearDownModule()
{
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.framework) {
        mxm::removeStatusMessageHandlers();
        state.framework.reset();
    }
    if (state.curlReady) {
        curl_global_cleanup();
        state.curlReady = false;
    }
}

YResult fillCamera(Camera* camera, MobotixCameraSettings settings, YInt32 index)
{
    auto* data = new MobotixCamera;
    camera->ModuleData = data;
    camera->IsCapturing = Y_FALSE;
    data->settings = std::move(settings);
    Y_RETURN_IF_FAILED(CameraSetIdUtf8(camera, MobotixCameraIdText(index, data->settings).c_str()));
    Y_RETURN_IF_FAILED(CameraOfferStreamDecidedFormat(camera));
    camera->StartCapturing = MobotixStartCapturing;
    camera->StopCapturing = MobotixStopCapturing;
    camera->GetFrame = MobotixGetFrame;
    return Y_OK;
}

// The camera of one list line. A camera made but not appended is the host's to free
// (our FreeCamera runs): the module does not free host objects.
YResult createCamera(char* line, CameraCreateProc createCamera, YInt32 index, HCamera* pHCamera)
{
    MobotixCameraSettings settings;
    Y_RETURN_IF_FAILED(MobotixParseCameraLine(line, &settings));
    HCamera hCamera = nullptr;
    Y_RETURN_IF_FAILED(createCamera(&hCamera));
    *pHCamera = hCamera;
    Camera* camera = CameraOf(hCamera);
    camera->FreeCamera = MobotixFreeCamera;
    Y_RETURN_IF_FAILED(fillCamera(camera, std::move(settings), index));
    return Y_OK;
}

std::shared_ptr<MobotixStreamClient> clientOf(MobotixCamera* data)
{
    std::lock_guard<std::mutex> guard(data->clientLock);
    return data->client;
}

YResult stop(MobotixCamera* data)
{
    if (data == nullptr) return Y_OK;
    std::shared_ptr<MobotixStreamClient> client;
    {
        std::lock_guard<std::mutex> guard(data->clientLock);
        client.swap(data->client);
    }
    // Joins the client's threads and wakes a waiting frame request, which then lets go.
    if (client) client->Stop();
    return Y_OK;
}

} // namespace

YResult MobotixReadList(std::FILE* list, YList* pDevices, CameraCreateProc createCamera)
{
    YResult result = Y_OK;
    CameraListReadLines(list, [&](char* line) {
        // The host's list never grows: with no room left the rest of the list is not read.
        if (pDevices->Count >= pDevices->Capacity) return false;
        HCamera hCamera = nullptr;
        if (::createCamera(line, createCamera, pDevices->Count, &hCamera) < 0) return true;
        result = YListAdd(pDevices, sizeof(HCamera), &hCamera, L"(*pDevices).Count");
        return result >= 0;
    });
    return result;
}

YResult MobotixInitialize(YList* pDevices, CameraCreateProc createCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        Y_CHECK_NOT_NULL(pDevices);
        Y_CHECK_NOT_NULL(createCamera);
        if (pDevices->Count < 0) return y::raiseLessThanZero(L"(*pDevices).Count");
        std::FILE* opened = nullptr;
        Y_RETURN_IF_FAILED(CameraListOpen(listPaths, std::size(listPaths), &opened));
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> list(opened, std::fclose);
        YResult result = setUpModule();
        if (result >= 0) result = MobotixReadList(list.get(), pDevices, createCamera);
        if (result < 0) tearDownModule();
        return result;
    });
}

YResult MobotixUninitialize()
{
    tearDownModule();
    return Y_OK;
}

extern "C" YResult MobotixStartCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] {
        MobotixCamera* data = dataOf(hCamera);
        stop(data);
        std::unique_ptr<MobotixStreamClient> client;
        Y_RETURN_IF_FAILED(MobotixStreamClient::Create(MobotixStreamUrl(data->settings), &client));
        Y_RETURN_IF_FAILED(client->Start());
        std::lock_guard<std::mutex> guard(data->clientLock);
        data->client = std::move(client);
        return Y_OK;
    });
}

extern "C" YResult MobotixStopCapturing(HCamera hCamera)
{
    YErrorClear();
    return ModuleGuarded([&] { return stop(dataOf(hCamera)); });
}

extern "C" YResult MobotixGetFrame(HCamera hCamera, HYImage* pHImage, CameraCreateImageProc createImage)
{
    YErrorClear();
    return ModuleGuarded([&] {
        Y_CHECK_NOT_NULL(pHImage);
        Y_CHECK_NOT_NULL(createImage);
        *pHImage = nullptr;
        std::shared_ptr<MobotixStreamClient> client = clientOf(dataOf(hCamera));
        if (!client) return y::raise(Y_ERROR_INVALID_OPERATION);
        HYImage picture = nullptr;
        Y_RETURN_IF_FAILED(client->GetFrame(&picture));
        YResult result = CameraDeliverImage(picture, pHImage, createImage);
        YObjectFree(picture);
        return result;
    });
}

extern "C" YResult MobotixFreeCamera(HCamera hCamera)
{
    Camera* camera = CameraOf(hCamera);
    return ModuleGuarded([&] {
        auto* data = static_cast<MobotixCamera*>(camera->ModuleData);
        if (data != nullptr) {
            // Whatever the capturing flag says, no thread outlives its camera.
            stop(data);
            // A URL's credentials are not left in freed memory.
            y::parameters::wipe(data->settings.url.data(), data->settings.url.size());
            delete data;
            camera->ModuleData = nullptr;
        }
        CameraFreeIdAndFormats(camera);
        return Y_OK;
    });
}
