// The MxPEG base library: strings, string lists, the key/value hash, shared handles,
// status messages and terminal failures.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/mxmLocalEndian.h"
#include "modules/mobotix/mxpeg/mxmPerlStyleHash.h"
#include "modules/mobotix/mxpeg/mxmSmartHandle.h"

#include <atomic>
#include <thread>

namespace {

// Counts its own deletions.
class Tracked : public mxmObject, public virtual mx::IInterface {
public:
    // The counter is held by reference, so it must outlive the object; the cases declare it before
    // the handles that delete the target.
    explicit Tracked(int& deletions) : deletions_(deletions) {}
    ~Tracked() override { ++deletions_; }

private:
    int& deletions_;
};

// A handle core that takes a target and never releases it, as a typed handle that
// forgot to would.
class UnreleasedHandle : public mxmSmartHandleCore {
public:
    explicit UnreleasedHandle(Tracked* target)
    {
        // The core sees the target only as a void pointer, so the deleter casts it back to
        // Tracked. Without the exact type the destructor that counts would not run properly.
        adopt(target, [](void* object) { delete static_cast<Tracked*>(object); });
    }
};

std::vector<std::string> textsOf(const mxmStringList& list)
{
    return list.texts();
}

// The name labels the failures of one check, and the check takes no arguments, so a case has to
// build what it needs itself.
struct Case {
    const char* name;
    std::function<void()> check;
};

} // namespace

using Texts = std::vector<std::string>;

class MxmBaseLibrary : public MxpegTest {};

// The cases share one gtest run. An ASSERT that fails inside a lambda leaves only that lambda, so
// the later cases still run.
TEST_F(MxmBaseLibrary, Cases)
{
    const std::vector<Case> cases = {
        {"ten handlers are accepted, an eleventh is a terminal failure",
         [] {
             // Ownership of each raw pointer passes to the handler table, so nothing here deletes
             // them.
             for (int i = 0; i < 10; ++i) {
                 mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler);
             }
             const std::string line = expectTerminalFailure(
                 [] { mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler); },
                 "no more status message handler slots!");
             // The helper looks only for the end of the line. This compares the whole output,
             // including the "<null>" that stands for a missing sender, and shows that nothing
             // else was printed.
             EXPECT_EQ(line, "*** TERMINAL FAILURE (<null>) : no more status message handler slots!\n");
             // The failure removed every handler: ten fit again.
             for (int i = 0; i < 10; ++i) {
                 mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler);
             }
         }},
        {"the do-nothing handler wants no detail; levels filter messages",
         [] {
             mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler);
             EXPECT_FALSE(mxm::wantsDetailedStatus());
             // This second handler listens at the information level, which still does not count as
             // wanting detail: of the two messages below, 20 is dropped and 40 arrives.
             auto log = recordStatus();
             EXPECT_FALSE(mxm::wantsDetailedStatus());
             mxm::sendStatusMessage(nullptr, 20, "detail");
             mxm::sendStatusMessage(nullptr, 40, "information");
             EXPECT_EQ(log->texts(), Texts{"information"});
             mxm::removeStatusMessageHandlers();
             EXPECT_FALSE(mxm::wantsDetailedStatus());
             // A message at exactly the handler's level passes: 20 reaches a handler set to 20.
             auto detailed = recordStatus(20);
             EXPECT_TRUE(mxm::wantsDetailedStatus());
             mxm::sendStatusMessage(nullptr, 20, "detail");
             EXPECT_EQ(detailed->texts(), Texts{"detail"});
         }},
        {"a registered handler's level becomes 40",
         [] {
             auto log = std::make_shared<StatusLog>();
             auto* handler = new RecordingHandler(log);
             // Registration overwrites the 70 set here. That is why recordStatus() sets its level
             // only after it has registered the handler.
             handler->setStatusMessageLevel(70);
             mxm::registerStatusMessageHandler(handler);
             EXPECT_EQ(handler->statusMessageLevel(), 40);
         }},
        {"NULL and the empty text are equal",
         [] {
             // The cast selects the constructor from a C string. The NULL state it gives stays
             // visible through isNull(), although equals() treats it like the empty text in both
             // directions.
             const mxmString none(static_cast<const char*>(nullptr));
             EXPECT_TRUE(none.isNull());
             EXPECT_TRUE(none.equals(mxmString("")));
             EXPECT_TRUE(mxmString("").equals(none));
             EXPECT_FALSE(none.equals(mxmString("a")));
             EXPECT_EQ(none.length(), 0);
             EXPECT_TRUE(mxmString(none).isNull()) << "a copy of NULL stays NULL";
             mxmString appended(none);
             appended.append(mxmString("x"));
             EXPECT_STREQ(appended.text(), "x");
         }},
        {"splitAtFirstOf",
         [] {
             mxmString head;
             mxmString tail;
             // The split falls at the earliest character found in the set, not at the first one
             // listed: the comma at index 1 wins over the semicolon. The separator itself goes
             // into neither part.
             EXPECT_TRUE(mxmString("a,b;c").splitAtFirstOf(";,", head, tail));
             EXPECT_STREQ(head.text(), "a");
             EXPECT_STREQ(tail.text(), "b;c");
             // With no separator the whole text goes to head and tail is overwritten with the
             // empty text, so the "b;c" of the call before does not linger.
             EXPECT_FALSE(mxmString("abc").splitAtFirstOf(";,", head, tail));
             EXPECT_STREQ(head.text(), "abc");
             EXPECT_STREQ(tail.text(), "");
         }},
        {"split trims and drops empty pieces",
         [] {
             // The pieces are " x ", " y ", "" and " z "; trimming takes the blanks and the empty
             // third piece is left out.
             EXPECT_EQ(textsOf(*mxmStringList::split(" x , y ,, z ", ",", " ")), (Texts{"x", "y", "z"}));
             EXPECT_EQ(textsOf(*mxmStringList::split("", ",", " ")), Texts{});
         }},
        {"string helpers",
         [] {
             EXPECT_STREQ(mxmString(-42).text(), "-42");
             EXPECT_STREQ(mxmString::concat("ab", static_cast<const char*>(nullptr)).text(), "ab");
             // The object is the text searched for and the argument is the text searched in; the
             // empty text is found in any text.
             EXPECT_TRUE(mxmString("").isContainedIn("x"));
             EXPECT_TRUE(mxmString("bc").isContainedIn("abcd"));
             EXPECT_FALSE(mxmString("cb").isContainedIn("abcd"));
             mxmString padded("--a-b--");
             // Only the ends are trimmed, so the hyphen between a and b stays.
             padded.trim("-");
             EXPECT_STREQ(padded.text(), "a-b");
             // The leading zero byte shows that neither a zero digit nor a zero byte is lost: four
             // bytes give eight digits.
             const std::uint8_t bytes[4] = {0x00, 0xab, 0x10, 0xff};
             EXPECT_STREQ(mxmString::hexOf(bytes).text(), "00ab10ff");
         }},
        {"string lists",
         [] {
             mxmStringList list("b", "a");
             list.addCopy("b");
             EXPECT_EQ(list.join(", ").str(), "b, a, b");
             EXPECT_EQ(list.join("").str(), "bab");
             EXPECT_TRUE(list.contains("a"));
             EXPECT_FALSE(list.contains("c"));
             // The count runs over the items of this list, duplicates included: both "b" entries
             // match the single "b" of the argument, which gives 2.
             EXPECT_EQ(list.countCommon(mxmStringList("b")), 2);
             // The first of equal items is kept and the order stays, so b, a, b becomes b, a.
             list.removeDuplicates();
             EXPECT_EQ(textsOf(list), (Texts{"b", "a"}));
             // The result is a separate list; the source still has two items when it is copied
             // below.
             EXPECT_EQ(textsOf(*mxmStringList::copyWith(list, "c")), (Texts{"b", "a", "c"}));
             mxmStringList copy("old");
             mxmStringList::copyInto(list, copy);
             EXPECT_EQ(textsOf(copy), (Texts{"b", "a"}));
             // Copying replaces the old content, so a list copied into itself must not be emptied
             // before it is read.
             mxmStringList::copyInto(copy, copy);
             EXPECT_EQ(textsOf(copy), (Texts{"b", "a"}));
             mxmStringList empty;
             // Asking an empty list for its first item adds an empty string to it, hence the count
             // of 1 afterwards.
             EXPECT_STREQ(empty.first().text(), "");
             EXPECT_EQ(empty.count(), 1);
         }},
        {"lists refuse NULL and mistyped items",
         [] {
             mxmList list;
             expectTerminalFailure([&] { list.add(nullptr); }, "can't add null-item!");
             mxmStringList strings;
             // The message ends with the type name of the refused item. The refusal comes before
             // the list changes, so its count stays 0.
             expectTerminalFailure([&] { strings.add(new mxmList); }, "type mismatch while adding to list.mxmList");
             EXPECT_EQ(strings.count(), 0);
         }},
        {"list iteration both ways and removal",
         [] {
             mxmStringList list("a", "b");
             list.addCopy("c");
             // A new iterator already stands on the first item, so one next() reaches "b".
             mxmList::Iterator it(list);
             ASSERT_TRUE(it.next());
             // Removal hands the item to the caller, who must delete it, and moves the iterator on
             // to the item that followed, here "c".
             mxmObject* b = it.remove();
             EXPECT_STREQ(static_cast<mxmString*>(b)->text(), "b");
             delete b;
             EXPECT_STREQ(static_cast<mxmString*>(it.current())->text(), "c");
             EXPECT_TRUE(it.previous());
             EXPECT_STREQ(static_cast<mxmString*>(it.current())->text(), "a");
             // At the first item there is nothing before it, so the step back reports false.
             EXPECT_FALSE(it.previous());
             EXPECT_EQ(textsOf(list), (Texts{"a", "c"}));
             // Like remove(), this gives up ownership of the item it takes out.
             mxmObject* first = list.takeFirst();
             delete first;
             EXPECT_EQ(list.count(), 1);
         }},
        {"a case-insensitive hash finds KEY under key",
         [] {
             mxmPerlStyleHash hash(true);
             // value() returns a reference that can be assigned, which is how a key gets its
             // value; the true passed above makes both spellings reach the same one.
             hash.value("key") = "v";
             EXPECT_STREQ(hash.value("KEY").text(), "v");
             EXPECT_EQ(hash.count(), 1);
             mxmPerlStyleHash exact;
             exact.value("key") = "v";
             EXPECT_TRUE(exact.value("KEY").isNull());
             EXPECT_EQ(exact.count(), 1) << "a key looked up but never set has no value";
         }},
        {"hash pairs, removal and join",
         [] {
             mxmPerlStyleHash hash;
             hash.value("a") = "1";
             hash.value("b") = "";
             // Adding a pair whose key exists replaces the old pair and puts the new one at the
             // end, which is why the join starts with b and not with a.
             hash.add(new mxmPerlStyleHash::KeyValuePair("a", "3"));
             (void)hash.value("absent");
             // The empty text counts as a value, so "b=" appears, while the key that was only
             // looked up has none and is neither joined nor counted.
             EXPECT_EQ(hash.join(",", "=").str(), "b=,a=3");
             EXPECT_EQ(hash.count(), 2);
             hash.remove("b");
             EXPECT_EQ(hash.join(",", "=").str(), "a=3");
             expectTerminalFailure([&] { hash.add(new mxmString("x")); }, "type mismatch while adding.");
         }},
        {"the last handle deletes the target; one of two leaves it alive",
         [] {
             int deletions = 0;
             mxm::smart<Tracked> first(new Tracked(deletions));
             {
                 mxm::smart<Tracked> second(first);
                 EXPECT_TRUE(first.isShared());
                 // Releasing one handle of a group only takes it out of the group. The target goes
                 // with the last one, so the counter is still 0 here.
                 second.release();
                 EXPECT_TRUE(second.isEmpty());
                 EXPECT_EQ(deletions, 0);
             }
             EXPECT_FALSE(first.isShared());
             first.release();
             EXPECT_EQ(deletions, 1);
             mxm::smart<Tracked> third(new Tracked(deletions));
             mxm::smart<Tracked> fourth;
             // Assignment joins the group of the right-hand side, so the target outlives the
             // release of third.
             fourth = third;
             third.release();
             EXPECT_EQ(deletions, 1);
             // Assigning an empty handle lets go of the old target. Fourth was its last holder, so
             // the counter goes from 1 to 2.
             fourth = mxm::smart<Tracked>();
             EXPECT_EQ(deletions, 2);
         }},
        {"a handle of another interface joins the group when the object has it",
         [] {
             mxm::smart<mx::IComponent> component(new mx::MemoryWriter);
             mxm::smart<mx::IMemoryWriter> writer(component);
             ASSERT_TRUE(writer);
             // The two interface pointers may differ in address although they belong to one
             // object, so one is cast across before they are compared.
             EXPECT_EQ(dynamic_cast<mx::IComponent*>(writer.get()), component.get());
             mxm::smart<mx::IMxPEGParser> parser(component);
             EXPECT_FALSE(parser) << "a memory writer is no parser";
             component.release();
             EXPECT_NO_THROW(writer->setQueueMode(true)) << "the writer still holds the object";
             mxm::smart<mx::IMemoryWriter> occupied(new mx::MemoryWriter);
             // Only an empty handle may join a group; this one already holds another writer, which
             // would otherwise lose its holder.
             expectTerminalFailure([&] { occupied.assign(writer); },
                                   "non-default-state handle attempted to join handle group!");
         }},
        {"a handle destroyed unreleased is reported, released, and does not throw",
         [] {
             int deletions = 0;
             // Output is captured by hand because expectTerminalFailure() insists on an exception.
             // A destructor is noexcept by default, so throwing from it would end the program.
             testing::internal::CaptureStdout();
             // By then only the core is left of the handle, so the line names the core.
             EXPECT_NO_THROW({ UnreleasedHandle handle(new Tracked(deletions)); });
             EXPECT_EQ(testing::internal::GetCapturedStdout(),
                       "*** TERMINAL FAILURE (mxmSmartHandleCore) : subclass implementation missing or incomplete.\n");
             EXPECT_EQ(deletions, 1);
         }},
        {"exceptions name their sender",
         [] {
             mxmList sender;
             const mxmException withSender(&sender, "went wrong");
             // The sender's type name is added in parentheses when the exception is built; a null
             // sender adds nothing, as "alone" shows below.
             EXPECT_EQ(withSender.messages().texts(), Texts{"went wrong (mxmList)"});
             const mxmException copy(withSender);
             EXPECT_STREQ(copy.what(), "went wrong (mxmList)");
             EXPECT_EQ(mxmException(nullptr, "alone").messages().texts(), Texts{"alone"});
             EXPECT_STREQ(mxm::typeNameOf(nullptr).text(), "<null>");
         }},
        {"terminal failures remove the handlers",
         [] {
             auto log = recordStatus();
             expectTerminalFailure([] { mxm::terminalFailure(nullptr, "stop"); }, "stop");
             // Level 70 would pass the recorder's filter, so its absence shows that the handler is
             // gone. The log can still be read because the test shares it.
             mxm::sendStatusMessage(nullptr, 70, "after");
             EXPECT_FALSE(log->contains("after"));
         }},
        {"byte order",
         [] {
             // All bytes differ, so a wrong order or width changes the result: the first two read
             // big-endian give 0x0102.
             const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             EXPECT_EQ(mxmLocalEndian::bigEndian16(bytes), 0x0102);
             EXPECT_EQ(mxmLocalEndian::littleEndian32(bytes), 0x04030201u);
             EXPECT_EQ(mxmLocalEndian::littleEndian64(bytes), 0x0807060504030201ull);
             // This ties the test to a little-endian host; it fails on any other.
             EXPECT_TRUE(mxmLocalEndian().hostIsLittleEndian());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture empties the table once for the whole test, not for each case. The first case
        // leaves ten handlers behind, so without this the next registration would find no free
        // slot.
        mxm::removeStatusMessageHandlers();
        c.check();
    }
}

// Messages sent from four threads while handlers are registered and removed: no
// handler is called while it is being deleted.
TEST_F(MxmBaseLibrary, HandlersComeAndGoWhileThreadsSend)
{
    // One log serves the handlers of all 300 rounds; each handler shares it, so it survives their
    // deletion.
    auto log = std::make_shared<StatusLog>();
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // The flag is captured by reference and must outlive the threads, which the joins below
        // ensure. It is atomic because the test thread writes it while four others read it.
        senders.emplace_back([&stop] {
            while (!stop) {
                mxm::sendStatusMessage(nullptr, 40, "tick");
                (void)mxm::wantsDetailedStatus();
            }
        });
    }
    for (int round = 0; round < 300; ++round) {
        mxm::registerStatusMessageHandler(new RecordingHandler(log));
        mxm::registerStatusMessageHandler(new mxmNopStatusMessageHandler);
        std::this_thread::yield();
        // Each round ends with an empty table, so at most two of the ten slots are in use.
        mxm::removeStatusMessageHandlers();
    }
    stop = true;
    // The joins come before the log is read, so the records are complete, and before the vector
    // goes: destroying a thread that is still joinable ends the program.
    for (std::thread& sender : senders) {
        sender.join();
    }
    // How many ticks arrive depends on scheduling, and none is allowed, so only their text is
    // checked.
    for (const StatusRecord& record : log->records()) {
        ASSERT_EQ(record.text, "tick");
    }
}
