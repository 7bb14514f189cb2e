#include "platform/media/v4l2/device_enumerator.h"

#include "platform/media/pin_helpers.h"
#include "support/fake_v4l2_device.h"
#include "support/media_test_graph.h"

#include <gtest/gtest.h>

namespace media::v4l2 {
namespace {

ytest::FakeV4l2Device cameraNamed(std::string card) {
    ytest::FakeV4l2Device device;
    device.card = std::move(card);
    device.formats = {{V4L2_PIX_FMT_YUYV, {{64, 48, {{1, 30}}, {}}}, {}, {}}};
    device.current.pixelformat = V4L2_PIX_FMT_YUYV;
    device.current.width = 64;
    device.current.height = 48;
    return device;
}

// Puts the fake in place of the real devices for one test.
struct FakeDevices {
    FakeDevices() {
        registerV4l2MediaClasses();
        setCaptureDeviceIo(&io);
    }
    ~FakeDevices() { setCaptureDeviceIo(nullptr); }
    ytest::FakeV4l2 io;
};

ComPtr<IEnumMoniker> videoInputDevices(HRESULT expected = S_OK) {
    ComPtr<ICreateDevEnum> enumerator;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(enumerator.put())),
              S_OK);
    ComPtr<IEnumMoniker> monikers;
    EXPECT_EQ(enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0), expected);
    return monikers;
}

std::wstring friendlyNameOf(IMoniker* moniker) {
    ComPtr<IBindCtx> context;
    EXPECT_EQ(CreateBindCtx(0, context.put()), S_OK);
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(context.get(), nullptr, IID_IPropertyBag, reinterpret_cast<void**>(bag.put())), S_OK);
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    EXPECT_EQ(bag->Read(L"FriendlyName", &name, nullptr), S_OK);
    std::wstring text = name.bstrVal != nullptr ? name.bstrVal : L"";
    VariantClear(&name);
    VARIANT other;
    VariantInit(&other);
    EXPECT_EQ(bag->Read(L"Description", &other, nullptr), E_INVALIDARG);
    return text;
}

TEST(SystemDeviceEnumerator, ListsCaptureDevicesInNodeOrderWithTheirCardNames) {
    FakeDevices devices;
    devices.io.addDevice("/dev/video10", cameraNamed("Second"));
    devices.io.addDevice("/dev/video2", cameraNamed("Caf\xc3\xa9 cam"));
    ytest::FakeV4l2Device output = cameraNamed("Encoder output");
    output.deviceCaps = V4L2_CAP_VIDEO_OUTPUT;
    devices.io.addDevice("/dev/video3", output);

    ComPtr<IEnumMoniker> monikers = videoInputDevices();
    ASSERT_TRUE(monikers);
    IMoniker* listed[3] = {};
    uint32_t fetched = 0;
    EXPECT_EQ(monikers->Next(3, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(friendlyNameOf(listed[0]), L"Caf\u00e9 cam");
    EXPECT_EQ(friendlyNameOf(listed[1]), L"Second");

    // Binding opens the device as a capture filter.
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(listed[1]->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter.put())), S_OK);
    EXPECT_EQ(devices.io.openCount(), 1);
    EXPECT_EQ(pinsOf(filter.get()).size(), 1u);
    filter.reset();
    EXPECT_EQ(devices.io.openCount(), 0);
    for (uint32_t i = 0; i < fetched; ++i)
        listed[i]->Release();

    ASSERT_EQ(monikers->Reset(), S_OK);
    EXPECT_EQ(monikers->Skip(2), S_OK);
    EXPECT_EQ(monikers->Next(1, listed, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST(SystemDeviceEnumerator, AnEmptyOrUnknownCategoryGivesNoEnumerator) {
    FakeDevices devices;
    EXPECT_FALSE(videoInputDevices(S_FALSE));
    devices.io.addDevice("/dev/video0", cameraNamed("Camera"));
    ComPtr<ICreateDevEnum> enumerator;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(enumerator.put())),
              S_OK);
    ComPtr<IEnumMoniker> monikers;
    EXPECT_EQ(enumerator->CreateClassEnumerator(CLSID_FilterGraph, monikers.put(), 0), S_FALSE);
    EXPECT_FALSE(monikers);
}

TEST(WideCardName, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(wideCardName("UVC Camera"), L"UVC Camera");
    EXPECT_EQ(wideCardName("\xe2\x82\xac" "1"), L"\u20ac" L"1");
    EXPECT_EQ(wideCardName("a\xff" "b"), L"a\xfffd" L"b");
    EXPECT_EQ(wideCardName("\xc0\xaf"), L"\xfffd\xfffd"); // an overlong form
    EXPECT_EQ(wideCardName("cut \xe2\x82"), L"cut \xfffd"); // cut off by the 32-byte field
}

TEST(CaptureGraphBuilder, FindsTheCapturePinAndItsInterfacesAndRendersTheStream) {
    FakeDevices devices;
    devices.io.addDevice("/dev/video0", cameraNamed("Camera"));
    ComPtr<IEnumMoniker> monikers = videoInputDevices();
    ComPtr<IMoniker> moniker;
    uint32_t fetched = 0;
    ASSERT_EQ(monikers->Next(1, moniker.put(), &fetched), S_OK);
    ComPtr<IBaseFilter> device;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(device.put())), S_OK);

    ytest::TestGraph graph;
    ComPtr<ICaptureGraphBuilder2> builder;
    ASSERT_EQ(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                               reinterpret_cast<void**>(builder.put())),
              S_OK);
    ComPtr<IPin> pin;
    EXPECT_EQ(builder->FindPin(device.get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, false, 0, pin.put()), S_OK);
    ASSERT_TRUE(pin);
    EXPECT_EQ(builder->FindPin(device.get(), PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, nullptr, false, 0, pin.put()), E_FAIL);
    EXPECT_EQ(builder->FindPin(device.get(), PINDIR_OUTPUT, nullptr, &MEDIATYPE_Stream, false, 0, pin.put()), E_FAIL);

    ComPtr<IAMStreamConfig> config;
    EXPECT_EQ(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device.get(), IID_IAMStreamConfig,
                                     reinterpret_cast<void**>(config.put())),
              S_OK);
    EXPECT_TRUE(config);
    ComPtr<IAMCameraControl> camera;
    EXPECT_EQ(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device.get(), IID_IAMCameraControl,
                                     reinterpret_cast<void**>(camera.put())),
              E_NOINTERFACE);

    EXPECT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device.get(), nullptr, nullptr), E_UNEXPECTED);
    ASSERT_EQ(builder->SetFiltergraph(graph.builder.get()), S_OK);
    ASSERT_EQ(graph.builder->AddFilter(device.get(), L"Video Source 0"), S_OK);
    ComPtr<IBaseFilter> renderer = graph.addNullRenderer();
    ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device.get(), nullptr, renderer.get()), S_OK);
    EXPECT_TRUE(ytest::isConnected(ytest::pinAt(renderer.get(), 0).get()));
    // The connected pin is no longer found among unconnected ones.
    EXPECT_EQ(builder->FindPin(device.get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, nullptr, true, 0, pin.put()), E_FAIL);
}

} // namespace
} // namespace media::v4l2
