// Result codes, per-thread initialisation and creating objects by class.
#include "platform/media/com_ptr.h"
#include "platform/media/interfaces.h"
#include "platform/media/registry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace media;

TEST(Com, EveryFailureIsNegativeAndEverySuccessIsNot)
{
    for (HRESULT failure : {E_NOTIMPL, E_NOINTERFACE, E_POINTER, E_ABORT, E_FAIL, E_UNEXPECTED, E_OUTOFMEMORY,
                            E_INVALIDARG, CLASS_E_NOAGGREGATION, REGDB_E_CLASSNOTREG, VFW_E_ALREADY_CONNECTED,
                            VFW_E_NO_ACCEPTABLE_TYPES, VFW_E_INVALID_DIRECTION, VFW_E_NOT_CONNECTED, VFW_E_NO_ALLOCATOR,
                            VFW_E_BUFFER_OVERFLOW, VFW_E_BADALIGN, VFW_E_ALREADY_COMMITTED, VFW_E_BUFFERS_OUTSTANDING,
                            VFW_E_NOT_COMMITTED, VFW_E_SIZENOTSET, VFW_E_NOT_FOUND, VFW_E_CANNOT_CONNECT,
                            VFW_E_CANNOT_RENDER, VFW_E_NOT_STOPPED, VFW_E_WRONG_STATE, VFW_E_TYPE_NOT_ACCEPTED,
                            VFW_E_SAMPLE_TIME_NOT_SET}) {
        EXPECT_TRUE(FAILED(failure)) << std::hex << failure;
    }
    // These codes carry extra news but still count as success, so comparing a result with S_OK
    // alone would take them for failures.
    for (HRESULT success : {S_OK, S_FALSE, VFW_S_NO_MORE_ITEMS, VFW_S_DUPLICATE_NAME}) {
        EXPECT_TRUE(SUCCEEDED(success)) << std::hex << success;
    }
}

// Each thread counts its own calls; the count never goes below zero.
TEST(Com, InitialisationIsCountedPerThread)
{
    // S_OK marks the first call on a thread and S_FALSE a repeated one. Both are counted, and each
    // needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    std::thread([] {
        // This thread gets S_OK although the outer one already stands at two, so the counts are
        // separate.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    }).join();
    CoUninitialize();
    CoUninitialize();
    CoUninitialize(); // one too many: stays at zero
    // S_OK again shows that the count is back at exactly zero and that the extra call left no debt
    // to work off.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(Com, CreatesRegisteredClassesOnly)
{
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(filter.put())),
              S_OK);
    ASSERT_TRUE(filter);
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    // The filter reports the class it was created by, so a registry entry leading to the wrong
    // object would be noticed.
    EXPECT_EQ(clsid, CLSID_NullRenderer);

    constexpr CLSID unknown{0xeb8d3936, 0x3a65, 0x4c73, {0xa8, 0xab, 0xea, 0xdd, 0x06, 0x44, 0x8d, 0x97}};
    // Starts as a non-null value, so the null check below proves that a failed creation clears the
    // caller's pointer.
    void* object = &filter;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // A non-null outer object asks for aggregation, which is refused even though the class is
    // registered.
    EXPECT_EQ(CoCreateInstance(CLSID_NullRenderer, filter.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    // The class is known, but a renderer is not a graph control. The missing interface gets its
    // own code, distinct from an unknown class.
    EXPECT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaControl, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(Com, RegistryRefusesATakenClassAndForgetsAnUnregisteredOne)
{
    // Makes a system clock by way of its own class, so an object created under the extra class can
    // be recognised by its IReferenceClock interface.
    auto factory = [](IUnknown** object) { return CoCreateInstance(CLSID_SystemClock, nullptr, 0, IID_IUnknown,
                                                                   reinterpret_cast<void**>(object)); };
    constexpr CLSID extra{0xf7651b56, 0x81fb, 0x4c7a, {0x86, 0xe1, 0x5c, 0x77, 0xfa, 0x90, 0x6c, 0x9c}};
    EXPECT_EQ(registerMediaClass(CLSID_FilterGraph, L"again", factory, ClassKind::plain), E_INVALIDARG);
    // A null factory is refused at registration, before any creation could try to call it.
    EXPECT_EQ(registerMediaClass(extra, L"extra", nullptr, ClassKind::plain), E_INVALIDARG);
    ASSERT_EQ(registerMediaClass(extra, L"extra", factory, ClassKind::plain), S_OK);
    ComPtr<IReferenceClock> clock;
    EXPECT_EQ(CoCreateInstance(extra, nullptr, 0, IID_IReferenceClock, reinterpret_cast<void**>(clock.put())), S_OK);
    EXPECT_EQ(unregisterMediaClass(extra), S_OK);
    // A second removal finds nothing and says so with S_FALSE, which is still a success.
    EXPECT_EQ(unregisterMediaClass(extra), S_FALSE);
    ComPtr<IUnknown> gone;
    EXPECT_EQ(CoCreateInstance(extra, nullptr, 0, IID_IUnknown, reinterpret_cast<void**>(gone.put())),
              REGDB_E_CLASSNOTREG);
}

// Interfaces of one object share its count and identity.
TEST(Com, InterfacesOfOneObjectShareItsIdentity)
{
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, 0, IID_IGraphBuilder, reinterpret_cast<void**>(graph.put())),
              S_OK);
    ComPtr<IUnknown> viaGraph = graph.as<IUnknown>();
    // Goes to IUnknown by a different interface. By COM's identity rule, both routes must end at
    // the same pointer.
    ComPtr<IUnknown> viaControl = graph.as<IMediaControl>().as<IUnknown>();
    // Two empty pointers would also compare equal, so this check gives the comparison below its
    // meaning.
    EXPECT_TRUE(viaGraph);
    EXPECT_EQ(viaGraph, viaControl);
    EXPECT_TRUE(graph.as<IFilterGraph>());
    EXPECT_TRUE(graph.as<IMediaEvent>());
    EXPECT_TRUE(graph.as<IMediaEventSink>());
    // An interface the object lacks yields an empty pointer.
    EXPECT_FALSE(graph.as<IPin>());
}
