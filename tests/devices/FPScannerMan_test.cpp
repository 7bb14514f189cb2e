/*
 * Runs the scanner manager on module libraries placed in a test folder, and checks what it loads,
 * which scanners it offers and what reaches the client. A test fills its folder first and then
 * takes a Reference, which starts the manager; locals end in reverse order, so the manager is shut
 * down before the folder goes. Callbacks write text lines into a Calls object, which has to
 * outlive the callbacks' last use of it. The modules keep a log in the folder, so a test can
 * compare what the client saw with what a module was told.
 */
#include "devices/FPScannerMan.h"

#include "core/YMemory.h"
#include "devices/FPScannerInternal.h"
#include "devices/ScannerBridgeState.h"
#include "scanner_bridge_support.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using ytest::ScannerFolder;
using y::devices::ScannerStartStep;

namespace {

// Gives back the reference a test took, also when an assertion ends it early.
struct Reference {
    // Keeps the result instead of checking it, as a constructor can't end the test: the test
    // asserts on it. A null list loads every module in the folder.
    explicit Reference(const wchar_t* modules) { result = FPScannerManInitializeW(modules); }
    ~Reference()
    {
        // A start-up that failed has undone itself and holds no reference, so there is nothing to
        // give back.
        if (result >= 0) FPScannerManUninitialize();
    }
    YResult result;
};

// Needs a running manager: without a reference the call returns -7 and the check in here fails.
// The -1 can't be mistaken for a count.
YInt32 scannerCount()
{
    YInt32 count = -1;
    EXPECT_EQ(FPScannerManGetScannerCount(&count), 0);
    return count;
}

// An unknown id is no error: the call returns 0 and the handle is null. Callers therefore test the
// handle themselves.
HFPScanner scannerWithId(const wchar_t* id)
{
    HFPScanner scanner = nullptr;
    EXPECT_EQ(FPScannerManGetScannerByIdW(id, &scanner), 0);
    return scanner;
}

// The calls that reach the client, one line each, in order.
struct Calls {
    // Guards the lines, as a module may report from a thread of its own while the test reads them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;

    void add(const std::string& line)
    {
        {
            std::lock_guard guard(lock);
            lines.push_back(line);
        }
        // Notified after the lock is released, so a woken waiter doesn't run straight into it.
        changed.notify_all();
    }
    // Searches all the lines so far, so one that came before the wait counts too. For the same
    // reason it can't wait for a second copy of a line. Returns false once the deadline has
    // passed.
    bool waitFor(const std::string& line)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, ytest::changeDeadline,
                                [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
    }
    // Returns a copy taken under the lock, which the caller can compare while callbacks go on
    // adding.
    std::vector<std::string> all()
    {
        std::lock_guard guard(lock);
        return lines;
    }
};

// Converts character by character, which suits the plain ASCII ids and messages used here. The
// text must not be null.
std::string narrowOf(const YWChar* text) { return std::string(text, text + std::wcslen(text)); }

// The id and its terminator have to fit into 64 characters. Also called on a scanner that has just
// been removed, whose id can still be read inside the callback.
std::string idOf(HFPScanner scanner)
{
    char id[64] = {};
    EXPECT_GT(FPScannerGetIdA(scanner, id), 0);
    return id;
}

// Registers the handle, narrow and wide forms for both arrivals and removals, so one event leaves
// up to three lines. A failed ASSERT ends only this function, not the test that called it.
void registerDeviceCallbacks(Calls* calls)
{
    // Callbacks are plain function pointers, so the lambdas capture nothing and get the Calls
    // object through the client pointer.
    ASSERT_EQ(FPScannerManSetScannerAddedCallback(
                  [](HFPScanner s, void* p) { static_cast<Calls*>(p)->add("added " + idOf(s)); }, calls),
              0);
    ASSERT_EQ(FPScannerManSetScannerAddedCallbackA(
                  [](const char* id, void* p) { static_cast<Calls*>(p)->add(std::string("addedA ") + id); }, calls),
              0);
    ASSERT_EQ(FPScannerManSetScannerAddedCallbackW(
                  [](const YWChar* id, void* p) { static_cast<Calls*>(p)->add("addedW " + narrowOf(id)); }, calls),
              0);
    ASSERT_EQ(FPScannerManSetScannerRemovedCallback(
                  [](HFPScanner s, void* p) {
                      auto* calls = static_cast<Calls*>(p);
                      // The scanner is removed: its callbacks and start are refused.
                      YResult set = FPScannerSetImageScannedCallback(s, nullptr, nullptr);
                      YResult start = FPScannerStartCapturing(s);
                      // Both results go into the line, so the test can check them later on its own
                      // thread: "removed dev1 -7 -7" says that both were refused.
                      calls->add("removed " + idOf(s) + " " + std::to_string(set) + " " + std::to_string(start));
                  },
                  calls),
              0);
    ASSERT_EQ(FPScannerManSetScannerRemovedCallbackA(
                  [](const char* id, void* p) { static_cast<Calls*>(p)->add(std::string("removedA ") + id); }, calls),
              0);
    ASSERT_EQ(FPScannerManSetScannerRemovedCallbackW(
                  [](const YWChar* id, void* p) { static_cast<Calls*>(p)->add("removedW " + narrowOf(id)); }, calls),
              0);
}

} // namespace

TEST(FPScannerMan, WithoutReferenceQueriesAndRegistrationsAreRefused)
{
    YInt32 count = 0;
    HFPScanner scanner = nullptr;
    // The -7 comes from the missing reference, as the arguments are otherwise fine. Registering a
    // null callback, which is how one is cleared, is refused in the same way.
    EXPECT_EQ(FPScannerManGetScannerCount(&count), -7);
    EXPECT_EQ(FPScannerManGetScanner(0, &scanner), -7);
    EXPECT_EQ(FPScannerManGetScannerByIdW(L"a", &scanner), -7);
    EXPECT_EQ(FPScannerManGetScannerByIdA("a", &scanner), -7);
    EXPECT_EQ(FPScannerManSetScannerAddedCallback(nullptr, nullptr), -7);
    EXPECT_EQ(FPScannerManSetScannerRemovedCallbackW(nullptr, nullptr), -7);
    FPScannerManUninitialize(); // nothing to give back
}

TEST(FPScannerMan, WithoutModulesFolderStartsWithNoScanner)
{
    ytest::ModuleFolder folder(false, "Scanmod");
    Reference reference(nullptr);
    ASSERT_EQ(reference.result, 0);
    EXPECT_EQ(scannerCount(), 0);
    YWChar* modules = nullptr;
    // An empty list is a success of length 0, and it still hands out a string that has to be freed
    // with YMemFree.
    EXPECT_EQ(FPScannerManGetAvailableModulesW(&modules), 0);
    EXPECT_EQ(std::wstring(modules), L"");
    YMemFree(modules);
}

// Which modules a list loads: names that are empty or could leave the folder load nothing.
TEST(FPScannerMan, LoadsOnlyTheListedModulesOfItsFolder)
{
    const struct {
        const wchar_t* list;
        std::vector<std::string> inits;
    } cases[] = {
        {L";;", {}},
        {L"../x", {}},
        {L"..", {}},
        {L"A;;B", {"ScanmodA init", "ScanmodB init"}},
        {L"B;missing", {"ScanmodB init"}},
        {nullptr, {"ScanmodA init", "ScanmodB init"}},
    };
    for (const auto& c : cases) {
        // The list of the last row is null, meaning every module, and narrowOf would measure a
        // null pointer.
        SCOPED_TRACE(c.list != nullptr ? narrowOf(c.list) : "every module");
        // A new folder for each row, so that its log holds the lines of this start-up alone.
        ScannerFolder folder;
        // One device for each module, so the number of scanners at the end equals the number of
        // modules loaded.
        folder.addScannerModule("ScanmodPolled", "ScanmodA", {"a1"});
        folder.addScannerModule("ScanmodPolled", "ScanmodB", {"b1"});
        // A module one folder up, which "../x" would name.
        std::filesystem::create_directory(folder.modules() + "/Scanmod..");
        // The prefix, the list entry "../x" and the ending put together give exactly this path.
        // The library is there to be found, so only turning the name down keeps it from loading.
        folder.addModule("ScanmodPolled", "Scanmod../x.so");
        Reference reference(c.list);
        // Names that are turned down or not found are skipped: the start-up succeeds even if
        // nothing is loaded.
        ASSERT_EQ(reference.result, 0);
        EXPECT_EQ(folder.logged("init"), c.inits);
        EXPECT_EQ(scannerCount(), static_cast<YInt32>(c.inits.size()));
    }
}

TEST(FPScannerMan, OffersTheScannersOfTheKnownDevices)
{
    ScannerFolder folder;
    folder.addScannerModule("ScanmodPolled", "ScanmodA", {"dev1", "dev2"});
    // A module without devices: it is listed among the modules but adds no scanner to the count.
    folder.addScannerModule("ScanmodPolled", "ScanmodB");
    char* modules = nullptr;
    // Works before the manager is started. The result is the length of "A;B", and the names come
    // without their "Scanmod" prefix.
    EXPECT_EQ(FPScannerManGetAvailableModulesA(&modules), 3);
    EXPECT_EQ(std::string(modules), "A;B");
    YMemFree(modules);

    Reference reference(nullptr);
    ASSERT_EQ(reference.result, 0);
    ASSERT_EQ(scannerCount(), 2);
    HFPScanner first = nullptr, byNarrowId = nullptr;
    ASSERT_EQ(FPScannerManGetScanner(0, &first), 0);
    EXPECT_EQ(idOf(first), "dev1");
    EXPECT_EQ(FPScannerManGetScannerByIdA("dev2", &byNarrowId), 0);
    EXPECT_EQ(idOf(byNarrowId), "dev2");
    EXPECT_EQ(scannerWithId(L"DEV1"), nullptr); // ordinal comparison
    // One past the end: with two scanners the valid indexes are 0 and 1.
    EXPECT_EQ(FPScannerManGetScanner(2, &first), -12);
    EXPECT_EQ(FPScannerManGetScannerCount(nullptr), -11);
    YWChar wide[8] = {};
    // As with cameras, a null buffer asks for the length without the terminator, 4 for "dev2".
    EXPECT_EQ(FPScannerGetIdW(byNarrowId, nullptr), 4);
    EXPECT_EQ(FPScannerGetIdW(byNarrowId, wide), 4);
    EXPECT_EQ(std::wstring(wide), L"dev2");
    EXPECT_Y_ERROR(FPScannerStartCapturing(nullptr), -11, L"hScanner is NULL", L"hScanner");

    // A second reference only counts.
    ASSERT_EQ(FPScannerManInitialize(), 0);
    FPScannerManUninitialize();
    // Giving back the second reference must not shut the manager down while the first is held.
    EXPECT_EQ(scannerCount(), 2);
}

TEST(FPScanner, StartStopAndWhatTheScannerReports)
{
    ScannerFolder folder;
    folder.addScannerModule("ScanmodPolled", "ScanmodA", {"dev1"});
    Calls calls; // outlives the scanner, whose module may still report
    Reference reference(nullptr);
    ASSERT_EQ(reference.result, 0);
    HFPScanner scanner = scannerWithId(L"dev1");
    ASSERT_NE(scanner, nullptr);

    // Asks the scanner for its state instead of counting calls, which shows that the flag has
    // already changed when the callback runs.
    ASSERT_EQ(FPScannerSetIsCapturingChangedCallback(
                  scanner,
                  [](HFPScanner s, void* p) {
                      YBool capturing = 0;
                      FPScannerIsCapturing(s, &capturing);
                      static_cast<Calls*>(p)->add("capturing " + std::to_string(capturing));
                  },
                  &calls),
              0);
    ASSERT_EQ(FPScannerSetProgressCode3Callback(
                  scanner, [](HFPScanner, void* p) -> YInt32 { static_cast<Calls*>(p)->add("progress 3"); return 0; },
                  &calls),
              0);
    // Puts everything into one line of text inside the callback, so no image handle is kept. The
    // image is 4 wide and 2 high with a stride of 4, which makes 8 bytes, and index 7 is the last
    // pixel.
    ASSERT_EQ(FPScannerSetImageScannedCallback(
                  scanner,
                  [](HFPScanner, HYImage image, void* p) {
                      YPixelFormat format{};
                      YUInt32 width = 0, height = 0, stride = 0;
                      YSingle horizontal = 0, vertical = 0;
                      YImageGetPixelFormat(image, &format);
                      YImageGetWidth(image, &width);
                      YImageGetHeight(image, &height);
                      YImageGetStride(image, &stride);
                      YImageGetHorzResolution(image, &horizontal);
                      YImageGetVertResolution(image, &vertical);
                      void* pixels = nullptr;
                      YImageGetPixels(image, &pixels);
                      const auto* bytes = static_cast<const unsigned char*>(pixels);
                      static_cast<Calls*>(p)->add(
                          "image " + std::to_string(format == ypfGrayscale) + " " + std::to_string(width) + "x" +
                          std::to_string(height) + " stride " + std::to_string(stride) + " " +
                          std::to_string(static_cast<int>(horizontal)) + "x" +
                          std::to_string(static_cast<int>(vertical)) + " last " + std::to_string(bytes[7]));
                  },
                  &calls),
              0);

    EXPECT_EQ(FPScannerStopCapturing(scanner), 0); // not capturing: nothing is called
    ASSERT_EQ(FPScannerStartCapturing(scanner), 0);
    // Both forms of start share one capturing state: after a plain start the Ex form is refused as
    // well.
    EXPECT_EQ(FPScannerStartCapturing(scanner), -7);
    EXPECT_EQ(FPScannerStartCapturingEx(scanner), -7);
    // Makes sure that the first run has delivered before it is stopped.
    EXPECT_TRUE(calls.waitFor("image 1 4x2 stride 4 500x500 last 7"));
    EXPECT_EQ(FPScannerStopCapturing(scanner), 0);
    EXPECT_EQ(FPScannerStopCapturing(scanner), 0);
    // There is no wait in this run, and waitFor would find the first run's line anyway. Its
    // reports are still expected below, so they have to be in by the time the stop returns.
    ASSERT_EQ(FPScannerStartCapturingEx(scanner), 0);
    EXPECT_EQ(FPScannerStopCapturing(scanner), 0);

    // The scanner may report before the start returns to notify the capturing change.
    std::vector<std::string> changes = calls.all(), reports;
    // Splits the lines in two while keeping their order: capturing changes stay, and the rest is
    // copied to reports before it is erased.
    std::erase_if(changes, [&](const std::string& line) {
        if (line.rfind("capturing", 0) == 0) return false;
        reports.push_back(line);
        return true;
    });
    EXPECT_EQ(changes, (std::vector<std::string>{"capturing 1", "capturing 0", "capturing 1", "capturing 0"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"progress 3", "image 1 4x2 stride 4 500x500 last 7", "progress 3",
                                                 "image 1 4x2 stride 4 500x500 last 7"}));
    // The two ways of starting leave different lines: the plain start comes first, and the Ex form
    // is the one with the 0. The refused starts left none.
    EXPECT_EQ(folder.logged("start"), (std::vector<std::string>{"ScanmodA start", "ScanmodA start 0"}));
    // Stop was called four times, but the two calls on an idle scanner never reached the module.
    EXPECT_EQ(folder.logged("stop").size(), 2u);
}

// Devices plugged in and out while the manager runs, through a module that notifies.
TEST(FPScannerMan, FollowsDevicesArrivingAndLeaving)
{
    ScannerFolder folder;
    folder.addScannerModule("ScanmodNotifying", "ScanmodN");
    Calls calls; // outlives the reference, whose end waits for a running notification
    Reference reference(L"N");
    ASSERT_EQ(reference.result, 0);
    EXPECT_EQ(scannerCount(), 0);
    // The handle forms outlive the reference: they go before it.
    struct Unregister {
        // Declared after the reference and so destroyed before it, also when an assertion ends the
        // test early. Registering null needs a running manager, or it would be refused with -7.
        ~Unregister()
        {
            FPScannerManSetScannerAddedCallback(nullptr, nullptr);
            FPScannerManSetScannerRemovedCallback(nullptr, nullptr);
        }
    } unregister;
    // Comes after the guard above, so whatever gets registered is also cleared again.
    registerDeviceCallbacks(&calls);

    folder.writeIds("ScanmodN", {"dev1"});
    // Rewriting the module's id list plays the part of plugging in a device. The wide form is the
    // last of the three to be called, so once its line is there the other two are as well.
    ASSERT_TRUE(calls.waitFor("addedW dev1"));
    EXPECT_EQ(scannerCount(), 1);
    EXPECT_NE(scannerWithId(L"dev1"), nullptr);

    folder.writeIds("ScanmodN", {});
    ASSERT_TRUE(calls.waitFor("removedW dev1"));
    EXPECT_EQ(scannerCount(), 0);

    // A removal of a device without scanner still reaches the id forms.
    FPScannerManDeviceStatusCallback(nullptr, SCAN_DEVICE_REMOVED, const_cast<wchar_t*>(L"unknown"));
    FPScannerManDeviceStatusCallback(nullptr, 7, const_cast<wchar_t*>(L"dev1")); // ignored

    // The unknown device left no "removed" line from the handle form, as there is no scanner to
    // pass to it.
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"added dev1", "addedA dev1", "addedW dev1", "removed dev1 -7 -7",
                                                     "removedA dev1", "removedW dev1", "removedA unknown",
                                                     "removedW unknown"}));
    // Logged while the reference is still held: a removed scanner is destroyed at once and not
    // kept until the manager ends.
    EXPECT_EQ(folder.logged("destroy"), (std::vector<std::string>{"ScanmodN destroy dev1"}));
}

// A failure at any bridge step of the start-up undoes it; the next start-up succeeds.
TEST(FPScannerMan, FailedStartUpUndoesItself)
{
    const struct {
        ScannerStartStep step;
        const wchar_t* message;
    } cases[] = {
        {ScannerStartStep::startInitialization, L"Failed to start initialization"},
        {ScannerStartStep::finishInitialization, L"Failed to finish initialization"},
        {ScannerStartStep::deviceCount, L"Failed to retrieve device count"},
        {ScannerStartStep::deviceIds, L"Failed to enumerate device ids"},
        {ScannerStartStep::systemCallback, L"Failed to set system callback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrowOf(c.message));
        ScannerFolder folder;
        folder.addScannerModule("ScanmodPolled", "ScanmodA", {"dev1"});
        // Set before the start-up it should break. It has to be cleared again before the second
        // start-up, which is expected to succeed.
        y::devices::failScannerStartStepForTesting(c.step);
        EXPECT_Y_ERROR(FPScannerManInitialize(), -1, c.message);
        y::devices::failScannerStartStepForTesting(ScannerStartStep::none);
        YInt32 count = 0;
        // The failed start-up must not have counted as a reference, so queries are refused as if
        // none had been tried.
        EXPECT_EQ(FPScannerManGetScannerCount(&count), -7);
        {
            // Looks at the shared state itself, since the public calls are refused at this point.
            // The block gives the lock back before the next start-up.
            y::devices::ScannerBridgeState& bridge = y::devices::scannerBridge();
            std::lock_guard guard(bridge.lock);
            EXPECT_TRUE(bridge.modules.empty());
            EXPECT_TRUE(bridge.scanners.empty());
            EXPECT_EQ(bridge.callback, nullptr);
        }
        // Every module that was initialized has been terminated again. The counts also match if
        // the step failed before any module was reached.
        EXPECT_EQ(folder.logged("init").size(), folder.logged("terminate").size());

        Reference reference(nullptr);
        ASSERT_EQ(reference.result, 0);
        // Exactly one: a scanner left over from the failed attempt would make it two.
        EXPECT_EQ(scannerCount(), 1);
    }
}
