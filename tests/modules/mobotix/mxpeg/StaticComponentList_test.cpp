// The seven linked components installed in the framework: what it reports, what each
// answers to, and the module's pipeline built from them by interface name.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/DiagnosticsMxPEGTileReceiver.h"
#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/MxPEGScanToJPEGConverterSoftwareOnly.h"
#include "modules/mobotix/mxpeg/StaticComponentList.h"
#include "modules/mobotix/mxpeg/StreamMemory.h"
#include "support/mxpeg_pipeline.h"

#include <memory>

namespace {

using mx::Framework;
using Texts = std::vector<std::string>;

template <class Interface>
Interface* create(const char* name)
{
    mx::IComponent* component = Framework::createComponent("", name);
    auto* typed = dynamic_cast<Interface*>(component);
    EXPECT_NE(typed, nullptr) << name;
    return typed;
}

class MxpegStaticComponents : public MxpegTest {
protected:
    void TearDown() override
    {
        framework_.reset();
        MxpegTest::TearDown();
    }

    std::unique_ptr<Framework> framework_;
};

TEST_F(MxpegStaticComponents, FrameworkInstallsAllSeven)
{
    const auto log = recordStatus();
    framework_ = std::make_unique<Framework>(mx::getStaticComponentList());
    EXPECT_EQ(log->levelOf("framework successfully initialized, with 7 components installed : MemoryWriter, "
                           "StreamMemory, DiagnosticsMxPEGTileReceiver, MxPEGParser, MxPEGRawFrameDumper, "
                           "MxPEGScanDecoderSoftwareOnly, MxPEGScanToJPEGConverterSoftwareOnly"),
              40);
    for (const std::string& text : log->texts()) {
        EXPECT_EQ(text.find("anonymous"), std::string::npos) << text;
    }
}

TEST_F(MxpegStaticComponents, EachAnswersToItsNames)
{
    framework_ = std::make_unique<Framework>(mx::getStaticComponentList());
    const struct {
        const char* id;
        Texts names;
    } table[] = {
        {"MemoryWriter", {"IMemoryWriter", "ISupportsMemorySpecification", "ISegmentedStreamReceiver", "IStreamReceiver", "IErrorState"}},
        {"StreamMemory", {"IStreamSourceMemory", "ISupportsMemorySpecification", "IStreamSource", "IRequiresActivation", "IStreamReceiver", "ISupportsShuttingDown", "IErrorState"}},
        {"DiagnosticsMxPEGTileReceiver", {"IMxPEGTileReceiver", "IErrorState"}},
        {"MxPEGParser", {"IMxPEGParser", "IProcessesStream", "ISendsUndecodedMxPEGFrames", "IErrorState"}},
        {"MxPEGRawFrameDumper", {"IMxPEGRawFrameDumper", "IMxPEGTileReceiver", "ISendsSegmentedStream", "IErrorState"}},
        {"MxPEGScanDecoderSoftwareOnly", {"IMxPEGScanDecoder", "IUndecodedMxPEGFrameReceiver", "ISendsMxPEGTiles", "IErrorState"}},
        {"MxPEGScanToJPEGConverterSoftwareOnly", {"IMxPEGScanToJPEGConverter", "IUndecodedMxPEGFrameReceiver", "ISendsSegmentedStream", "IErrorState"}},
    };
    for (const auto& row : table) {
        std::unique_ptr<mx::IComponent> component(Framework::createComponent("", row.id));
        Texts expected{row.id, "IComponent"};
        expected.insert(expected.end(), row.names.begin(), row.names.end());
        EXPECT_EQ(component->getInterfaceNames()->texts(), expected) << row.id;
        EXPECT_EQ(component->getCapabilities("_id")->texts(), Texts{row.id});
        EXPECT_TRUE(component->getCapabilities("_obsoletes")->texts().empty());
        // The first interface of the row names this component alone.
        std::unique_ptr<mx::IComponent> byInterface(Framework::createComponent("", row.names.front().c_str()));
        EXPECT_EQ(byInterface->getCapabilities("_id")->texts(), Texts{row.id});
    }
    std::unique_ptr<mx::IComponent> converter(Framework::createComponent("", "IMxPEGScanToJPEGConverter"));
    EXPECT_NE(dynamic_cast<mx::MxPEGScanToJPEGConverterSoftwareOnly*>(converter.get()), nullptr);
    std::unique_ptr<mx::IComponent> diagnostics(Framework::createComponent("", "DiagnosticsMxPEGTileReceiver"));
    EXPECT_NE(dynamic_cast<mx::DiagnosticsMxPEGTileReceiver*>(diagnostics.get()), nullptr);
}

TEST_F(MxpegStaticComponents, EveryParserRequestMakesANewParser)
{
    framework_ = std::make_unique<Framework>(mx::getStaticComponentList());
    std::unique_ptr<mx::IMxPEGParser> first(create<mx::IMxPEGParser>("IMxPEGParser"));
    std::unique_ptr<mx::IMxPEGParser> second(create<mx::IMxPEGParser>("IMxPEGParser"));
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(dynamic_cast<mx::MxPEGParser*>(first.get()), nullptr);
}

// The module's five components, wired by interface name, decode a frame; deleting the
// parser frees them all (the leak checker of the sanitizer build watches).
TEST_F(MxpegStaticComponents, ModulePipelineDecodesAndGoesWithItsParser)
{
    framework_ = std::make_unique<Framework>(mx::getStaticComponentList());
    auto* source = create<mx::IStreamSourceMemory>("IStreamSourceMemory");
    auto* parser = create<mx::IMxPEGParser>("IMxPEGParser");
    auto* decoder = create<mx::IMxPEGScanDecoder>("IMxPEGScanDecoder");
    auto* dumper = create<mx::IMxPEGRawFrameDumper>("IMxPEGRawFrameDumper");
    auto* writer = create<mx::IMemoryWriter>("IMemoryWriter");
    ASSERT_TRUE(source && parser && decoder && dumper && writer);
    source->setQueueMode(true);
    source->setNonBlocking(0, true);
    writer->setQueueMode(true);
    writer->setNonBlocking(0, true);
    dumper->setSegmentedStreamReceiver(writer);
    decoder->setTileReceiver(dumper);
    parser->setUndecodedFrameReceiver(decoder);
    parser->setStreamSource(source);

    mxpegtest::MxpegStreamWriter streamWriter;
    const mxpegtest::Bytes frame = streamWriter.frame(mxpegtest::syntheticPicture(48, 32, 2));
    source->pushBlock(frame.data(), frame.size());
    const mxpegtest::Bytes soi = mxpegtest::MxpegStreamWriter::startOfImage();
    source->pushBlock(soi.data(), soi.size());
    source->pushBlock(nullptr, 0);
    while (parser->processStreamBytes(1 << 12) > 0) {
    }
    auto* memoryWriter = dynamic_cast<mx::MemoryWriter*>(writer);
    ASSERT_NE(memoryWriter, nullptr);
    const auto segments = mxpegtest::takeSegments(*memoryWriter);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].width, 48);
    EXPECT_EQ(segments[0].height, 32);
    delete parser;
}

} // namespace
