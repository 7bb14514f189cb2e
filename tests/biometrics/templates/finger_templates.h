// Saved finger and palm records made from synthetic minutiae by the library's writer,
// and saved finger and palm templates of them, for the finger template and container
// tests.
#pragma once

#include "finger_record_saved.h"

#include <vector>

namespace ytest {

constexpr YTemplateFlags savedAsVersion3 = 3u << YTF_VERSION_SHIFT;

// A small record (six minutiae, a core and a delta): a finger record is saved in
// version 2 unless the flags ask for version 3, a palm record always in version 3.
inline Bytes syntheticFingerRecord(bool palm, uint64_t seed, YTemplateFlags flags = 0)
{
    const FingerRecordHolder record = newSyntheticRecord(palm);
    SyntheticContents contents;
    contents.minutiaCount = 6;
    contents.subRecordFlags = 0;
    contents.coreCount = 1;
    contents.deltaCount = 1;
    contents.doubleCoreCount = 0;
    fillSyntheticRecord(record, seed, contents);
    return savedRecord(record, flags);
}

inline Bytes fingerTemplate(const std::vector<Bytes>& records, YByte headerSize = 10)
{
    return savedTemplate("YFT", records, headerSize);
}

inline Bytes palmTemplate(const std::vector<Bytes>& records, YByte headerSize = 10)
{
    return savedTemplate("YPT", records, headerSize);
}

} // namespace ytest
