/*
 * Tests the scanner bridge against fake scanner modules that write what happens to them into a log
 * kept by the test folder. A session object starts the bridge; modules are loaded into it,
 * finishing the initialization starts the device monitor, and the end of the session terminates
 * everything. Most checks compare return codes, the devices known to the monitor and the order of
 * the log lines. Scanners are opened by device id, shared between callers asking for the same
 * device, and looked up by handle for each later operation.
 */
#include "devices/ScannerBridgeInternal.h"

#include "devices/ScannerBridgeState.h"
#include "devices/ScannerDeviceMonitor.h"
#include "fake_scanner.h"
#include "platform/msgtarget.h"
#include "scanner_bridge_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using ytest::ScannerBridgeSession;
using ytest::ScannerFolder;

namespace {

using Log = std::vector<std::string>;

// Needs a session whose initialization is finished. The -1 makes a count that was never written
// stand out.
int32_t knownDeviceCount()
{
    int32_t count = -1;
    EXPECT_EQ(ScannerBridgeGetDeviceCount(&count), 0);
    return count;
}

// Offers room for idCapacity ids, since a smaller array than the number of known devices is
// refused outright. The strings belong to the caller, so each is copied and then freed.
std::vector<std::wstring> knownDeviceIds()
{
    std::vector<ScanBStr> ids(y::devices::CkvxDeviceMonitor::idCapacity);
    int32_t count = -1;
    EXPECT_EQ(ScannerBridgeEnumerateDeviceIds(static_cast<int32_t>(ids.size()), ids.data(), &count), 0);
    std::vector<std::wstring> texts;
    for (int32_t i = 0; i < count; ++i) {
        texts.emplace_back(ids[static_cast<size_t>(i)]);
        ScanBStrFree(ids[static_cast<size_t>(i)]);
    }
    return texts;
}

// Gives an empty string for an empty log, so a missing line fails the comparison instead of
// calling back() on an empty vector.
std::string lastLogged(const ScannerFolder& folder)
{
    Log log = folder.log();
    return log.empty() ? std::string() : log.back();
}

// Records a failure without ending the test, so the result may be null. A null id is replaced in
// the message because it can't be printed as text.
ScannerImpl* opened(const wchar_t* id)
{
    ScannerImpl* handle = nullptr;
    EXPECT_EQ(ScannerBridgeOpenScanner(id, &handle), 0) << (id != nullptr ? id : L"(null)");
    EXPECT_NE(handle, nullptr);
    return handle;
}

} // namespace

// What the bridge loads: complete modules right in the program's Scanmod folder that
// nobody else may change, and only those whose _Init succeeds.
TEST(ScannerBridge, LoadsOnlyCompleteModulesFromItsFolder)
{
    // The path is a function because it can be worked out only once the case's own folder exists,
    // and some cases first change that folder. Cases that differ from "complete module" only in
    // path or permissions show that this difference alone keeps the module out.
    const struct {
        const char* name;
        const char* builtModule;
        std::function<std::string(const ScannerFolder&)> path; // what is handed to the bridge
        Log log;                                               // after terminating
    } cases[] = {
        {"complete module", "ScanmodPolled", [](const ScannerFolder& f) { return f.modules() + "/ScanmodA.so"; },
         {"ScanmodA init", "ScanmodA terminate"}},
        {"no _GetErrDescr", "ScanmodNoErrDescr", [](const ScannerFolder& f) { return f.modules() + "/ScanmodA.so"; },
         {}},
        {"_Init fails", "ScanmodInitFails", [](const ScannerFolder& f) { return f.modules() + "/ScanmodA.so"; },
         {"ScanmodA init"}},
        {"relative path", "ScanmodPolled", [](const ScannerFolder&) { return std::string("Scanmod/ScanmodA.so"); },
         {}},
        {"outside the folder", "ScanmodPolled",
         [](const ScannerFolder& f) {
             // Copies a module that would load from the folder, so only its place is wrong.
             fs::copy_file(f.modules() + "/ScanmodA.so", f.root() + "/ScanmodA.so");
             return f.root() + "/ScanmodA.so";
         },
         {}},
        {"through ..", "ScanmodPolled",
         [](const ScannerFolder& f) { return f.modules() + "/../Scanmod/ScanmodA.so"; }, {}},
        {"group-writable module", "ScanmodPolled",
         [](const ScannerFolder& f) {
             // 0775 adds write permission for the group; owner and others keep what a normal
             // module may have.
             fs::permissions(f.modules() + "/ScanmodA.so", fs::perms(0775));
             return f.modules() + "/ScanmodA.so";
         },
         {}},
        {"world-writable folder", "ScanmodPolled",
         [](const ScannerFolder& f) {
             // Here the module file is left alone and only its directory is opened to everybody,
             // which is enough to refuse it.
             fs::permissions(f.modules(), fs::perms::all);
             return f.modules() + "/ScanmodA.so";
         },
         {}},
        {"no library", "ScanmodPolled",
         [](const ScannerFolder& f) {
             // The good ScanmodA.so lies beside this file but is never handed to the bridge, so it
             // must not appear in the log either.
             f.addFile("ScanmodBroken.so");
             return f.modules() + "/ScanmodBroken.so";
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerFolder folder;
        folder.addScannerModule(c.builtModule, "ScanmodA", {"dev-a"});
        // Two log lines, init and terminate, mean that the module was kept. A failed _Init leaves
        // one line and a refused module none, and in both cases no device is known.
        bool loaded = c.log.size() == 2;
        {
            // The inner block ends the session before the log is compared, because the terminate
            // line is written only then.
            ScannerBridgeSession session;
            // Returns 0 for refused modules too, so a refusal can be seen only in the device count
            // and the log.
            EXPECT_EQ(ScannerBridgeLoadModule(ytest::wide(c.path(folder)).c_str()), 0);
            ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
            EXPECT_EQ(knownDeviceCount(), loaded ? 1 : 0);
        }
        // Restores the folder that one case made writable for everybody, before it is read and
        // cleaned up.
        fs::permissions(folder.modules(), fs::perms(0755));
        EXPECT_EQ(folder.log(), c.log);
    }
    EXPECT_EQ(ScannerBridgeLoadModule(nullptr), 0);
}

// Without any module the monitor still runs, knows no device and opens nothing.
TEST(ScannerBridge, RunsWithoutModules)
{
    ScannerBridgeSession session;
    ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
    // A default-constructed id stands for no thread, so a different one shows that the monitor's
    // thread is running.
    EXPECT_NE(y::devices::deviceMonitor().threadId(), std::thread::id());
    EXPECT_EQ(knownDeviceCount(), 0);
    EXPECT_TRUE(knownDeviceIds().empty());
    // A non-null start value that is never dereferenced; it shows that a failed open sets the
    // handle to null.
    ScannerImpl* handle = reinterpret_cast<ScannerImpl*>(1);
    // An empty or null id asks for the first known device, so the error says that there is none. A
    // named id that isn't known gets a different code.
    EXPECT_EQ(ScannerBridgeOpenScanner(L"", &handle), SCAN_E_NO_DEVICE);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(ScannerBridgeOpenScanner(nullptr, &handle), SCAN_E_NO_DEVICE);
    EXPECT_EQ(ScannerBridgeOpenScanner(L"dev-a", &handle), SCAN_E_DEVICE_NOT_PRESENT);
    EXPECT_EQ(ScannerBridgeFindScanner(nullptr), nullptr);
    EXPECT_EQ(ScannerBridgeStartCapturing(nullptr), SCAN_E_HANDLE);
}

// One device, in whatever letter case it is asked for, is one scanner; each new scanner
// sets notification mode 1 on all open ones.
TEST(ScannerBridge, OpensOneScannerPerDevice)
{
    ytest::BridgeOverOneModule bridge({"Dev-A", "dev-b"});
    const ScannerFolder& folder = bridge.folder;

    ScannerImpl* first = opened(L"DEV-A");
    EXPECT_EQ(opened(L"dev-a"), first);
    EXPECT_EQ(opened(L""), first); // the first known device
    ScannerImpl* second = opened(L"dev-b");
    EXPECT_NE(second, first);
    EXPECT_EQ(ScannerBridgeFindScanner(first), first);
    EXPECT_EQ(folder.logged("create"), (Log{"ScanmodA create", "ScanmodA create"}));
    // Four requests led to two opens. The module receives the id as the caller spelled it,
    // "DEV-A", although it lists the device as "Dev-A".
    EXPECT_EQ(folder.logged("open"), (Log{"ScanmodA open DEV-A", "ScanmodA open dev-b"}));
    // The first scanner causes one mode line and the second causes two, as both are open by then:
    // 1 + 2 = 3. Requests for a scanner that is already open add none.
    EXPECT_EQ(folder.logged("mode").size(), 3u); // one scanner, then both
}

TEST(ScannerBridge, OpeningFailures)
{
    ytest::BridgeOverOneModule bridge({"dev-a", "unserved-b", "unopenable-c"});
    const ScannerFolder& folder = bridge.folder;

    // The cases fail at successive stages: at the monitor's list, at finding a module to make the
    // scanner, and at the scanner's own open. Only the last gets as far as a create line, which is
    // why one is expected below.
    const struct {
        const wchar_t* id;
        ScanHResult result;
    } cases[] = {
        {L"dev-x", SCAN_E_DEVICE_NOT_PRESENT}, // not known to the monitor
        {L"unserved-b", SCAN_E_UNEXPECTED},    // known, but no module takes it
        {L"unopenable-c", fake::openFailure},  // the scanner cannot open it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.id)));
        ScannerImpl* handle = reinterpret_cast<ScannerImpl*>(1);
        EXPECT_EQ(ScannerBridgeOpenScanner(c.id, &handle), c.result);
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(ScannerBridgeOpenScanner(L"dev-a", nullptr), SCAN_E_INVALIDARG);
    // The scanner that failed to open was made and destroyed; nothing stays open.
    EXPECT_EQ(folder.logged("create"), Log{"ScanmodA create"});
    EXPECT_EQ(folder.logged("destroy"), Log{"ScanmodA destroy"});
    EXPECT_EQ(ScannerBridgeReleaseScanner(nullptr), SCAN_E_HANDLE);
}

// Per-scanner operations reach open scanners only; NULL is the default scanner, opened
// on first use.
TEST(ScannerBridge, ScannerHandles)
{
    ytest::BridgeOverOneModule bridge({"dev-a", "dev-b"});
    const ScannerFolder& folder = bridge.folder;

    // Releasing null does not open a default scanner, unlike the lookup that follows.
    EXPECT_EQ(ScannerBridgeReleaseScanner(nullptr), SCAN_E_HANDLE); // no default scanner yet
    // Opens the first known device, dev-a, as the default. Asking for that id later gives the same
    // handle instead of a second scanner.
    ScannerImpl* byDefault = ScannerBridgeFindScanner(nullptr);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(ScannerBridgeFindScanner(nullptr), byDefault);
    EXPECT_EQ(opened(L"dev-a"), byDefault);
    ScannerImpl* other = opened(L"dev-b");

    EXPECT_EQ(ScannerBridgeStartCapturingEx(other, 7), 0);
    EXPECT_EQ(ScannerBridgeStopCapturing(other), 0);
    EXPECT_EQ(ScannerBridgeSetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Reaches both open scanners, the default and the other, hence two "mode 0" lines below.
    EXPECT_EQ(ScannerBridgeSetValue(0), 0);
    EXPECT_EQ(folder.logged("start"), Log{"ScanmodA start 7"});
    EXPECT_EQ(folder.logged("mode 0").size(), 2u);

    // The address of an unrelated object. It must be compared with the open scanners and never
    // used as one, so a null or an error code has to come back from each call.
    ScannerImpl* unknown = reinterpret_cast<ScannerImpl*>(&bridge);
    EXPECT_EQ(ScannerBridgeFindScanner(unknown), nullptr);
    EXPECT_EQ(ScannerBridgeStartCapturing(unknown), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeStartCapturingEx(unknown, 0), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeStopCapturing(unknown), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeSetCallbacks(unknown, nullptr, nullptr, nullptr, nullptr), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeReleaseScanner(unknown), SCAN_E_HANDLE);

    EXPECT_EQ(ScannerBridgeReleaseScanner(other), 0);
    EXPECT_EQ(lastLogged(folder), "ScanmodA destroy dev-b");
    // The handle now points to a destroyed scanner. It is refused because it is no longer among
    // the open ones, without being dereferenced.
    EXPECT_EQ(ScannerBridgeReleaseScanner(other), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeStartCapturing(other), SCAN_E_HANDLE);
    EXPECT_EQ(ScannerBridgeReleaseScanner(nullptr), 0); // the default one
    EXPECT_EQ(lastLogged(folder), "ScanmodA destroy dev-a");
}

TEST(ScannerBridge, IdQueries)
{
    ytest::BridgeOverOneModule bridge({"dev-a", "dev-b"});

    EXPECT_EQ(knownDeviceIds(), (std::vector<std::wstring>{L"dev-a", L"dev-b"}));
    EXPECT_EQ(ScannerBridgeGetDeviceCount(nullptr), SCAN_E_INVALIDARG);
    // The nulls and the -1 show below that refused calls leave both the array and the count
    // untouched.
    ScanBStr ids[2] = {};
    int32_t count = -1;
    EXPECT_EQ(ScannerBridgeEnumerateDeviceIds(2, nullptr, &count), SCAN_E_INVALIDARG);
    EXPECT_EQ(ScannerBridgeEnumerateDeviceIds(2, ids, nullptr), SCAN_E_INVALIDARG);
    // Room for one id with two devices known: the call is refused as a whole rather than filled in
    // part.
    EXPECT_EQ(ScannerBridgeEnumerateDeviceIds(1, ids, &count), SCAN_E_INVALIDARG);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(ids[0], nullptr);
}

// Each module is asked for at most the room that is left, and a module's claim beyond
// what it was asked for, or a failed call, adds nothing (AddressSanitizer watches the
// arrays).
TEST(ScannerBridge, EnumerationTakesOnlyWhatItAskedFor)
{
    // For "room left for one of B", A puts three ids into an array of 4, so B is asked for one and
    // only b1 follows. The monitor asks with room for 256 and so knows 3 + 3 = 6. The entries
    // "+300" and "!fail" are no device ids but make the fake module claim too many or fail. The
    // flag is 1 for ids from the polled module A and 0 for those from the notifying module B.
    const struct {
        const char* name;
        std::vector<std::string> idsOfA;
        int32_t capacity;
        std::vector<std::wstring> ids;
        std::vector<int32_t> flags;
        int32_t knownByTheMonitor; // asked with room for 256
    } cases[] = {
        {"room for all", {"a1", "a2"}, 8, {L"a1", L"a2", L"b1", L"b2", L"b3"}, {1, 1, 0, 0, 0}, 5},
        {"room left for one of B", {"a1", "a2", "a3"}, 4, {L"a1", L"a2", L"a3", L"b1"}, {1, 1, 1, 0}, 6},
        {"A claims more than it was asked", {"a1", "a2", "a3", "+300"}, 4, {L"a1", L"a2", L"a3", L"b1"},
         {1, 1, 1, 0}, 6},
        {"A fills it all", {"a1", "a2", "a3", "a4", "a5"}, 4, {L"a1", L"a2", L"a3", L"a4"}, {1, 1, 1, 1}, 8},
        {"A fails", {"a1", "a2", "!fail"}, 4, {L"b1", L"b2", L"b3"}, {0, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerFolder folder;
        folder.addScannerModule("ScanmodPolled", "ScanmodA", c.idsOfA);
        folder.addScannerModule("ScanmodNotifying", "ScanmodB", {"b1", "b2", "b3"});
        ScannerBridgeSession session;
        ScannerBridgeSession::load(folder, "ScanmodA.so");
        ScannerBridgeSession::load(folder, "ScanmodB.so");

        // Exactly as long as the capacity, with nothing to spare, so that a write past it is a
        // heap error AddressSanitizer can report. The flags start at -1, which is neither of the
        // expected values.
        std::vector<ScanBStr> ids(static_cast<size_t>(c.capacity));
        std::vector<int32_t> flags(static_cast<size_t>(c.capacity), -1);
        int32_t count = -1;
        // Asks the loaded modules directly, before the monitor has been started.
        ASSERT_EQ(y::devices::CkvxDeviceMonitor::Enumerate(c.capacity, ids.data(), &count, flags.data()), 0);
        // Has to stop the test on a mismatch, since the loop uses count to index the expected ids
        // and flags.
        ASSERT_EQ(count, static_cast<int32_t>(c.ids.size()));
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::wstring(ids[static_cast<size_t>(i)]), c.ids[static_cast<size_t>(i)]);
            EXPECT_EQ(flags[static_cast<size_t>(i)], c.flags[static_cast<size_t>(i)]) << i;
            ScanBStrFree(ids[static_cast<size_t>(i)]);
        }
        // The monitor's own arrays hold what was asked for, too.
        ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
        EXPECT_EQ(knownDeviceCount(), c.knownByTheMonitor);
    }
    // A capacity of zero, a missing id array and a missing count all give the same code.
    int32_t count = 0;
    ScanBStr id = nullptr;
    EXPECT_EQ(y::devices::CkvxDeviceMonitor::Enumerate(0, &id, &count, nullptr), SCAN_E_INVALIDARG);
    EXPECT_EQ(y::devices::CkvxDeviceMonitor::Enumerate(1, nullptr, &count, nullptr), SCAN_E_INVALIDARG);
    EXPECT_EQ(y::devices::CkvxDeviceMonitor::Enumerate(1, &id, nullptr, nullptr), SCAN_E_INVALIDARG);
}

// Terminating stops the monitor, destroys every scanner before any module goes, ends the
// modules in load order and unregisters both classes.
TEST(ScannerBridge, TerminateTakesEverythingDownInOrder)
{
    // Declared outside the block so that its log can still be read once the session is over.
    ScannerFolder folder;
    folder.addScannerModule("ScanmodPolled", "ScanmodA", {"a1"});
    folder.addScannerModule("ScanmodNotifying", "ScanmodB", {"b1"});
    {
        ScannerBridgeSession session;
        // B is loaded before A, against the order of their names, while a1 is opened before b1.
        // The expected tail can therefore tell load order, seen in the terminate lines, from the
        // order in which the scanners are destroyed.
        ScannerBridgeSession::load(folder, "ScanmodB.so");
        ScannerBridgeSession::load(folder, "ScanmodA.so");
        ASSERT_EQ(ScannerBridgeFinishInitialization(), 0);
        opened(L"a1");
        opened(L"b1");
    }
    // Back to the default id: no monitor thread is left.
    EXPECT_EQ(y::devices::deviceMonitor().threadId(), std::thread::id());
    Log log = folder.log();
    // Has to stop the test when it fails, because log.end() - 5 is valid only with at least five
    // lines.
    ASSERT_GE(log.size(), 5u);
    Log tail(log.end() - 5, log.end());
    // The line about the target comes first since the monitor stops before the scanners go. Only
    // the notifying module B writes it.
    EXPECT_EQ(tail, (Log{"ScanmodB target taken back", "ScanmodA destroy a1", "ScanmodB destroy b1",
                         "ScanmodB terminate", "ScanmodA terminate"}));
    // With the classes unregistered no target can be created from them, so null is the proof.
    EXPECT_EQ(platform::createTarget(SCAN_MONITOR_CLASS, ""), nullptr);
    EXPECT_EQ(platform::createTarget(SCAN_CALL_WINDOW_CLASS, ""), nullptr);
}
