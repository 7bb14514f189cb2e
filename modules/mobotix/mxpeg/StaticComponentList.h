// The components linked into the Mobotix module, as the list the framework installs.
#pragma once

#include "modules/mobotix/mxpeg/mxmList.h"

namespace mx {

// A new list (the caller's) holding one new invoker of each linked component, in
// installation order: MemoryWriter, StreamMemory, DiagnosticsMxPEGTileReceiver,
// MxPEGParser, MxPEGRawFrameDumper, MxPEGScanDecoderSoftwareOnly,
// MxPEGScanToJPEGConverterSoftwareOnly.
mxmList* getStaticComponentList();

} // namespace mx
