// The component framework: construction and its messages, installing the application's
// list, building and resolving requests, singletons, obsoletion, the one instance.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/MxPEGRawFrameDumper.h"

#include <map>

using mx::Framework;
using Texts = std::vector<std::string>;

namespace {

// A component described by the test: its name (empty: anonymous), the interfaces it
// answers to, and capability lists by key (also "_obsoletes").
struct Description {
    std::string id;
    Texts interfaces;
    std::map<std::string, Texts> capabilities;
};

class TestComponent : public mxmObject, public virtual mx::IComponent {
public:
    explicit TestComponent(Description description) : description_(std::move(description)) {}

    mxm::smart<mxmStringList> getInterfaceNames() override
    {
        mxm::smart<mxmStringList> names(new mxmStringList);
        if (!description_.id.empty()) {
            names->addCopy(description_.id);
        }
        names->addCopy("IComponent");
        for (const std::string& name : description_.interfaces) {
            names->addCopy(name);
        }
        return names;
    }

    mxm::smart<mxmStringList> getCapabilities(const mxmString& key) override
    {
        mxm::smart<mxmStringList> list(new mxmStringList);
        if (key.equals("_id")) {
            if (!description_.id.empty()) {
                list->addCopy(description_.id);
            }
            return list;
        }
        for (const std::string& capability : description_.capabilities[key.str()]) {
            list->addCopy(capability);
        }
        return list;
    }

    const Description& description() const { return description_; }

private:
    Description description_;
};

// Makes a new TestComponent of the same description on every invoke.
class TestInvoker : public TestComponent, public virtual mx::IComponentInvoker {
public:
    using TestComponent::TestComponent;
    mx::IComponent* invoke() override { return new TestComponent(description()); }
};

mxmList* listOf(std::initializer_list<mxmObject*> objects)
{
    auto* list = new mxmList;
    for (mxmObject* object : objects) {
        list->add(object);
    }
    return list;
}

std::string idOf(mx::IComponent* component)
{
    return component->getCapabilities("_id")->texts().at(0);
}

class FrameworkTest : public MxpegTest {
protected:
    void TearDown() override
    {
        framework_.reset();
        MxpegTest::TearDown();
    }
    void make(mxmList* components) { framework_ = std::make_unique<Framework>(components); }

    std::unique_ptr<Framework> framework_;
};

} // namespace

TEST_F(FrameworkTest, ConstructionReportsNamesAndAnonymousComponents)
{
    auto log = recordStatus();
    make(listOf({new TestInvoker({"Alpha", {"IAlpha"}, {}}), new TestComponent({"", {"IHidden"}, {}}),
                 new mx::MemoryWriter::Invoker}));
    EXPECT_EQ(log->texts(), (Texts{
                                "MOBOTIX SDK component framework initializing...",
                                "using statically linked components provided by the application context",
                                "framework successfully initialized, with 3 components installed : Alpha, MemoryWriter",
                                "there are 1 anonymous components!",
                            }));
    EXPECT_EQ(log->levelOf("there are 1 anonymous components!"), 60);
    EXPECT_EQ(log->records().at(0).sender, framework_.get());
    EXPECT_EQ(Framework::getFrameworkInstance(), framework_.get());
}

TEST_F(FrameworkTest, WithoutListNothingIsInstalled)
{
    auto log = recordStatus();
    make(nullptr);
    EXPECT_EQ(log->texts(), (Texts{
                                "MOBOTIX SDK component framework initializing...",
                                "framework successfully initialized, with 0 components installed : ",
                            }));
}

TEST_F(FrameworkTest, NonComponentsAreDroppedAndAnEmptyInstallationFails)
{
    auto log = recordStatus();
    expectTerminalFailure([] { Framework framework(listOf({new mxmString("stray")})); },
                          "failed to install any statically linked components!");
    EXPECT_EQ(log->texts(), (Texts{
                                "MOBOTIX SDK component framework initializing...",
                                "using statically linked components provided by the application context",
                                "dropping non-component object of type \"mxmString\" from application-provided list!",
                            }));
    EXPECT_EQ(log->levelOf(log->texts().back()), 60);
    expectTerminalFailure([] { Framework::getFrameworkInstance(); }, "no mx::Framework instance present!");
    make(listOf({new TestInvoker({"Alpha", {}, {}})})) ;
    EXPECT_EQ(Framework::getFrameworkInstance(), framework_.get()) << "the failed framework left no instance behind";
}

TEST_F(FrameworkTest, OneInstanceAtATime)
{
    make(nullptr);
    const std::string line = expectTerminalFailure([] { Framework second(listOf({new mx::MemoryWriter::Invoker})); },
                                                   "framework instance already instantiated!");
    EXPECT_EQ(line, "*** TERMINAL FAILURE (mx::Framework) : framework instance already instantiated!\n");
    EXPECT_EQ(Framework::getFrameworkInstance(), framework_.get());
    framework_.reset();
    make(nullptr);
    EXPECT_EQ(Framework::getFrameworkInstance(), framework_.get());
}

TEST_F(FrameworkTest, CapabilityIdentifiersAreSortedAndCommasRefusedBeforeLookup)
{
    Framework::ComponentDescriptor request;
    request.setCapabilities("IThing", mxmStringList::copyWith(mxmStringList("b", ""), "a").operator*());
    EXPECT_EQ(request.requestText().str(), "IThing=a,b");
    Framework::ComponentDescriptor none;
    none.setCapabilities("IMxPEGParser", mxmStringList(""));
    EXPECT_EQ(none.requestText().str(), "IMxPEGParser=");

    make(listOf({new TestInvoker({"Alpha", {"IThing"}, {}})}));
    auto log = recordStatus();
    expectTerminalFailure([] { Framework::createComponent(mxmStringList("x,y"), "IThing"); },
                          "capability identifiers must not contain comma characters!");
    EXPECT_EQ(log->texts(), Texts{}) << "no lookup took place";
}

TEST_F(FrameworkTest, RequestsByInterfaceClassNameAndCapability)
{
    make(listOf({new mx::MemoryWriter::Invoker, new mx::MxPEGRawFrameDumper::Invoker,
                 new TestInvoker({"Plain", {"IThing"}, {}}), new TestInvoker({"Fast", {"IThing"}, {{"IThing", {"fast", "small"}}}})}));
    auto log = recordStatus();

    std::unique_ptr<mx::IComponent> first(Framework::createComponent("", "IMemoryWriter"));
    std::unique_ptr<mx::IComponent> second(Framework::createComponent("", "IMemoryWriter"));
    EXPECT_NE(dynamic_cast<mx::MemoryWriter*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get()) << "each request makes a new instance";
    EXPECT_TRUE(log->contains("delivered component for request <IMemoryWriter=>"));

    mxm::smart<mx::IComponent> dumper = Framework::getComponent("", "MxPEGRawFrameDumper");
    EXPECT_NE(dynamic_cast<mx::MxPEGRawFrameDumper*>(dumper.get()), nullptr);

    std::unique_ptr<mx::IComponent> fast(Framework::createComponent(mxmStringList("small", "fast"), "IThing"));
    EXPECT_EQ(idOf(fast.get()), "Fast");
    std::unique_ptr<mx::IComponent> any(Framework::createComponent("", "IThing"));
    EXPECT_EQ(idOf(any.get()), "Plain") << "the first candidate in installation order";
    EXPECT_TRUE(log->contains("2 candidate components for request <IThing=>"));

    Framework::ComponentDescriptor unconstrained;
    mxm::smart<mx::IComponent> handle;
    bool created = false;
    EXPECT_EQ(framework_->resolveRequest(unconstrained, handle, created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(idOf(handle.get()), "MemoryWriter");
}

TEST_F(FrameworkTest, UnsatisfiedRequests)
{
    make(listOf({new mx::MemoryWriter::Invoker}));
    auto log = recordStatus();
    Framework::ComponentDescriptor request;
    request.setCapabilities("IMissing", mxmStringList(""));
    mxm::smart<mx::IComponent> handle;
    bool created = true;
    EXPECT_EQ(framework_->resolveRequest(request, handle, created), 13);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(created);
    EXPECT_EQ(log->levelOf("failed to satisfy component request for <IMissing=>"), 60);

    const std::string line = expectTerminalFailure([] { Framework::getComponent("", "IMissing"); },
                                                   "failed to satisfy component request for <IMissing=>");
    EXPECT_EQ(line, "*** TERMINAL FAILURE (mx::Framework) : failed to satisfy component request for <IMissing=>\n");
    expectTerminalFailure([] { Framework::createComponent("wanted", "IMemoryWriter"); },
                          "failed to satisfy component request for <IMemoryWriter=wanted>");
}

TEST_F(FrameworkTest, InstalledSingletonsAreSharedNeverCreated)
{
    auto* solo = new TestComponent({"Solo", {"ISolo"}, {}});
    make(listOf({solo}));
    mxm::smart<mx::IComponent> first = Framework::getComponent("", "ISolo");
    mxm::smart<mx::IComponent> second;
    bool created = true;
    ASSERT_EQ(framework_->resolveRequest(Framework::ComponentDescriptor(), second, created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.get(), solo);
    EXPECT_EQ(second.get(), solo);
    expectTerminalFailure([] { Framework::createComponent("", "ISolo"); },
                          "can't create another instance of a singleton-type component!");
    framework_.reset();
    EXPECT_EQ(idOf(first.get()), "Solo") << "a handle keeps the singleton past the framework";
}

TEST_F(FrameworkTest, ObsoletedComponentsAreSkipped)
{
    make(listOf({new TestInvoker({"Old", {"IThing"}, {}}),
                 new TestInvoker({"New", {"IThing"}, {{"_obsoletes", {"Old"}}}}),
                 new TestInvoker({"", {"IOther"}, {{"_obsoletes", {"Self"}}}}),
                 new TestInvoker({"Self", {"IOther"}, {{"_obsoletes", {"Self"}}}})}));
    auto log = recordStatus();
    std::unique_ptr<mx::IComponent> thing(Framework::createComponent("", "IThing"));
    EXPECT_EQ(idOf(thing.get()), "New");
    EXPECT_EQ(log->texts(), (Texts{
                                "2 candidate components for request <IThing=>",
                                "component \"Old\" is obsoleted by component \"New\"",
                                "delivered component for request <IThing=>",
                            }));

    Framework::ComponentDescriptor request;
    request.setCapabilities("IOther", mxmStringList(""));
    mxm::smart<mx::IComponent> other;
    bool created = false;
    ASSERT_EQ(framework_->resolveRequest(request, other, created), 0);
    EXPECT_TRUE(log->contains("component \"Self\" is obsoleted by component \"<anonymous>\""));
    EXPECT_TRUE(log->contains("component \"Self\" is obsoleted by component \"Self\""));
    EXPECT_EQ(other->getCapabilities("_id")->count(), 0) << "the anonymous one is left";

    // The flags belong to one request: Old is delivered when New is not a candidate.
    Framework::ComponentDescriptor byName;
    byName.setCapabilities("Old", mxmStringList(""));
    ASSERT_EQ(framework_->resolveRequest(byName, other, created), 0);
    EXPECT_EQ(idOf(other.get()), "Old");
}
