// The object model: the factory's class names, interfaces by name, the enumerators that
// describe objects, and the capturer's names, versions and result texts.
#include "modules/capture/BSimpleEnumerator.h"
#include "modules/capture/CaptureFactory.h"
#include "modules/capture/ICapturer2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

using namespace capture;

namespace {

struct Releaser {
    void operator()(IBCommonObj* object) const { object->Release(); }
};
using ObjectHolder = std::unique_ptr<IBCommonObj, Releaser>;

ObjectHolder create(const char* className)
{
    return ObjectHolder(Capturer2CreateObject(className));
}

} // namespace

TEST(CaptureFactory, ClassNamesAreComparedExactly)
{
    EXPECT_NE(create("Capturer2"), nullptr);
    EXPECT_NE(create("Enumerator"), nullptr);
    for (const char* name : {"capturer2", "CAPTURER2", "Capturer", "Capturer2 ", "", "FileCapturer"}) {
        EXPECT_EQ(create(name), nullptr) << name;
    }
    EXPECT_EQ(Capturer2CreateObject(nullptr), nullptr);
    // The capture-device grabber, over whatever devices the machine has.
    ObjectHolder grabber = create("VideoGrabber2");
    ASSERT_NE(grabber, nullptr);
    EXPECT_TRUE(IsVideoGrabber(grabber.get()));
}

// The library enumerator lists the class names: 10 bytes for "Capturer2", 14 for
// "VideoGrabber2", then the walk is over.
TEST(CaptureFactory, LibraryEnumeratorWalk)
{
    ObjectHolder object = create("Enumerator");
    auto* enumerator = interfaceOf<IBEnumerator>(object.get(), "Enumerator");
    ASSERT_NE(enumerator, nullptr);
    EXPECT_EQ(interfaceOf<IBEnumerator>(object.get(), "enumerator"), nullptr);
    EXPECT_STREQ(enumerator->GetName(), "capturer2.dll");
    EXPECT_STREQ(enumerator->GetVersion(), "2.0");
    EXPECT_EQ(enumerator->GetErrorDescription(0), nullptr);
    EXPECT_EQ(enumerator->GetLastErrorDescription(), nullptr);
    EXPECT_EQ(enumerator->GetLastError(), 0);

    int size = 0;
    EXPECT_EQ(enumerator->GetCurrent(nullptr, &size, 0), 1) << "the cursor starts past the end";
    EXPECT_EQ(enumerator->Reset("*"), 0);
    EXPECT_EQ(enumerator->GetCurrent(nullptr, &size, 0), 0);
    EXPECT_EQ(size, 10);
    char name[32] = {};
    EXPECT_EQ(enumerator->GetCurrent(name, &size, sizeof name), 0);
    EXPECT_STREQ(name, "Capturer2");
    EXPECT_EQ(enumerator->Next(), 0);
    EXPECT_EQ(enumerator->GetCurrent(name, &size, sizeof name), 0);
    EXPECT_EQ(size, 14);
    EXPECT_STREQ(name, "VideoGrabber2");
    EXPECT_EQ(enumerator->Next(), 1);
    EXPECT_EQ(enumerator->GetCurrent(name, &size, sizeof name), 1);
    EXPECT_EQ(enumerator->Next(), 1);
    EXPECT_EQ(enumerator->GetCurrent(name, nullptr, sizeof name), 1);
}

TEST(CaptureFactory, ResetAcceptsOnlyTheStar)
{
    BSimpleEnumerator enumerator("e", "1", {"one", "two"});
    ASSERT_EQ(enumerator.Reset("*"), 0);
    ASSERT_EQ(enumerator.Next(), 0);
    for (const char* filter : {"", "**", "one", "?", "* "}) {
        EXPECT_EQ(enumerator.Reset(filter), 1) << filter;
    }
    EXPECT_EQ(enumerator.Reset(nullptr), 1);
    char name[8] = {};
    int size = 0;
    ASSERT_EQ(enumerator.GetCurrent(name, &size, sizeof name), 0);
    EXPECT_STREQ(name, "two") << "a refused filter leaves the cursor";
}

// The size reports the whole name; the copy stays within the buffer and is terminated.
TEST(CaptureFactory, GetCurrentStaysWithinTheBuffer)
{
    BSimpleEnumerator enumerator("e", "1", {"VideoGrabber2"});
    ASSERT_EQ(enumerator.Reset("*"), 0);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    int size = 0;
    EXPECT_EQ(enumerator.GetCurrent(buffer, &size, 5), 0);
    EXPECT_EQ(size, 14);
    EXPECT_STREQ(buffer, "Vide");
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_EQ(enumerator.GetCurrent(buffer + 6, &size, 0), 0);
    EXPECT_EQ(buffer[6], 'x');
}

TEST(CaptureFactory, EnumeratorsWithoutNamesAndWithDuplicates)
{
    BSimpleEnumerator empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetVersion(), "");
    EXPECT_EQ(empty.Reset("*"), 0);
    int size = 0;
    EXPECT_EQ(empty.GetCurrent(nullptr, &size, 0), 1);
    EXPECT_EQ(empty.Next(), 1);

    BSimpleEnumerator twice;
    twice.AddName("same");
    twice.AddName("same");
    int walked = 0;
    ASSERT_EQ(twice.Reset("*"), 0);
    do {
        ASSERT_EQ(twice.GetCurrent(nullptr, &size, 0), 0);
        ++walked;
    } while (twice.Next() == 0);
    EXPECT_EQ(walked, 2);
}

TEST(CaptureFactory, StandAloneEnumeratorAnswersOnlyEnumerator)
{
    ObjectHolder object = create("Enumerator");
    for (const char* name : {"ICapturer2", "IBCommonObj", "", "Enumerator2"}) {
        EXPECT_EQ(object->QueryInterface(name), nullptr) << name;
    }
    EXPECT_EQ(object->QueryInterface(nullptr), nullptr);
}

// Names are case-sensitive; the capturer's last result code is 0 after a name it
// answers and 3 after any other.
TEST(CaptureFactory, CapturerInterfacesByName)
{
    ObjectHolder object = create("Capturer2");
    auto* capturer = interfaceOf<ICapturer2>(object.get(), "ICapturer2");
    ASSERT_NE(capturer, nullptr);
    struct Case {
        const char* name;
        bool answered;
    };
    const Case cases[] = {
        {"ICapturer2", true},       {"ICapturer2Utilities", true}, {"Enumerator", true},
        {"icapturer2", false},      {"ICAPTURER2", false},         {"ICapturer", false},
        {"IVideoCallback", false},  {"ICameraFrameProcessor", false}, {"IBCommonObj", false},
        {"ICapturer2 ", false},     {"", false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(object->QueryInterface(entry.name) != nullptr, entry.answered) << entry.name;
        EXPECT_EQ(capturer->GetLastError(), entry.answered ? 0 : 3) << entry.name;
    }
    EXPECT_EQ(object->QueryInterface(nullptr), nullptr);
    EXPECT_EQ(capturer->GetLastError(), 3);
    EXPECT_STREQ(capturer->GetLastErrorDescription(), "Requested functionality not implemented");
}

// Every interface of the capturer answers the common operations alike.
TEST(CaptureFactory, CapturerDescribesItself)
{
    ObjectHolder object = create("Capturer2");
    auto* capturer = interfaceOf<ICapturer2>(object.get(), "ICapturer2");
    auto* utilities = interfaceOf<ICapturer2Utilities>(object.get(), "ICapturer2Utilities");
    ASSERT_NE(capturer, nullptr);
    ASSERT_NE(utilities, nullptr);
    for (IBCommon* common : {static_cast<IBCommon*>(capturer), static_cast<IBCommon*>(utilities)}) {
        EXPECT_STREQ(common->GetName(), "ICapturer2");
        EXPECT_STREQ(common->GetVersion(), "2.0");
    }
    object->QueryInterface("unknown");
    EXPECT_EQ(utilities->GetLastError(), 3);

    auto* enumerator = interfaceOf<IBEnumerator>(object.get(), "Enumerator");
    ASSERT_NE(enumerator, nullptr);
    EXPECT_STREQ(enumerator->GetName(), "ICapturer2");
    EXPECT_STREQ(enumerator->GetVersion(), "2.0");
    char name[16] = {};
    int size = 0;
    ASSERT_EQ(enumerator->Reset("*"), 0);
    ASSERT_EQ(enumerator->GetCurrent(name, &size, sizeof name), 0);
    EXPECT_STREQ(name, "ICapturer2");
    EXPECT_EQ(enumerator->Next(), 1);

    EXPECT_EQ(utilities->GetPerformanceFrequency(), 1000000000);
    int64_t first = utilities->GetPerformanceCounter();
    EXPECT_GT(first, 0);
    EXPECT_GE(utilities->GetPerformanceCounter(), first);
}

TEST(CaptureFactory, CapturerResultTexts)
{
    ObjectHolder object = create("Capturer2");
    auto* capturer = interfaceOf<ICapturer2>(object.get(), "ICapturer2");
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-3, "Total failure or a very serious error that requires immediate actions"},
        {-2, "Failed, but can be ignored"},
        {-1, "General failure"},
        {0, "OK"},
        {1, "Memory allocation failed"},
        {2, "Wrong parameter passed to the function"},
        {3, "Requested functionality not implemented"},
        {4, "This functionality cannot be used in this state"},
        {6, "This functionality cannot be used more than once"},
        {7, "Timeout occoured before requested functionality could finish"},
        {8, "Tried to access bad(NULL or not valid) pointer"},
        {1000, "No frames available for retreival"},
        {5, "Unknown error code"},
        {-4, "Unknown error code"},
        {999, "Unknown error code"},
    };
    for (const Case& entry : cases) EXPECT_STREQ(capturer->GetErrorDescription(entry.code), entry.text) << entry.code;
    EXPECT_STREQ(capturer->GetLastErrorDescription(), "OK");
    EXPECT_TRUE(capturer->Reserved1());
    EXPECT_EQ(capturer->GetLastError(), 3);
    object->QueryInterface("ICapturer2");
    EXPECT_TRUE(capturer->Reserved2());
    EXPECT_EQ(capturer->GetLastError(), 3);
}

TEST(CaptureFactory, IsVideoGrabberNeedsBothNames)
{
    EXPECT_FALSE(IsVideoGrabber(nullptr));
    ObjectHolder enumerator = create("Enumerator");
    EXPECT_FALSE(IsVideoGrabber(enumerator.get())) << "answers Enumerator only";
    ObjectHolder capturer = create("Capturer2");
    EXPECT_FALSE(IsVideoGrabber(capturer.get()));

    // An object whose questions raise counts as no grabber.
    struct Raising final : IBCommonObj {
        void Destroy(int) override {}
        IBCommon* QueryInterface(const char*) override { throw 1; }
        int Release() override { return 0; }
    } raising;
    EXPECT_FALSE(IsVideoGrabber(&raising));
}

TEST(CaptureFactory, DestroyWithoutFreeingRunsTheDestructorOnly)
{
    alignas(BSimpleEnumeratorObj) unsigned char storage[sizeof(BSimpleEnumeratorObj)];
    auto* placed = new (storage) BSimpleEnumeratorObj("placed", "1.0", {"a", "b"});
    IBCommonObj* object = placed;
    object->Destroy(0); // the names are freed, the storage stays (AddressSanitizer checks both)
}
