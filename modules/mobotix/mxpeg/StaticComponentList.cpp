#include "modules/mobotix/mxpeg/StaticComponentList.h"

#include "modules/mobotix/mxpeg/DiagnosticsMxPEGTileReceiver.h"
#include "modules/mobotix/mxpeg/MemoryWriter.h"
#include "modules/mobotix/mxpeg/MxPEGParser.h"
#include "modules/mobotix/mxpeg/MxPEGRawFrameDumper.h"
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnly.h"
#include "modules/mobotix/mxpeg/MxPEGScanToJPEGConverterSoftwareOnly.h"
#include "modules/mobotix/mxpeg/StreamMemory.h"

namespace mx {

mxmList* getStaticComponentList()
{
    auto* list = new mxmList;
    list->add(new MemoryWriter::Invoker);
    list->add(new StreamMemory::Invoker);
    list->add(new DiagnosticsMxPEGTileReceiver::Invoker);
    list->add(new MxPEGParser::Invoker);
    list->add(new MxPEGRawFrameDumper::Invoker);
    list->add(new MxPEGScanDecoderSoftwareOnly::Invoker);
    list->add(new MxPEGScanToJPEGConverterSoftwareOnly::Invoker);
    return list;
}

} // namespace mx
