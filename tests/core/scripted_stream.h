// A custom stream whose callbacks record each call and answer as the test sets them,
// for the tests of the stream functions, the custom stream and the binary reader.
#pragma once

#include "core/YCustomStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace ytest {

struct ScriptedStream {
    std::vector<std::string> calls;
    YBool canClose = Y_TRUE;
    YResult result = 0;        // returned by every callback with a result
    YInt64 lastValue = 0;      // last offset, length or position handed to a callback
    YSeekOrigin lastOrigin = 0;
    std::vector<YByte> source; // bytes that Read and ReadByte hand out from the start
    size_t next = 0;
    YInt32 extraCount = 0;     // added to the count that Read reports

    static ScriptedStream& of(void* pParam) { return *static_cast<ScriptedStream*>(pParam); }

    YResult record(const char* name)
    {
        calls.emplace_back(name);
        return result;
    }

    // Creates the stream; its callbacks reach this object.
    YResult create(YBool canRead, YBool canWrite, YBool canSeek, HYStream* pHStream)
    {
        return YCustomStreamCreate(
            canRead, canWrite, canSeek, this,
            [](void* p) -> YBool { of(p).calls.emplace_back("canClose"); return of(p).canClose; },
            [](void* p) { of(p).calls.emplace_back("close"); },
            [](void* p) { of(p).calls.emplace_back("free"); },
            [](void* p) { return of(p).record("flush"); },
            [](void* p, YInt64* pValue) { *pValue = 42; return of(p).record("getLength"); },
            [](void* p, YInt64 value) { of(p).lastValue = value; return of(p).record("setLength"); },
            [](void* p, YInt64* pValue) { *pValue = 7; return of(p).record("getPosition"); },
            [](void* p, YInt64 value) { of(p).lastValue = value; return of(p).record("setPosition"); },
            [](void* p, YInt64 offset, YSeekOrigin origin) {
                of(p).lastValue = offset;
                of(p).lastOrigin = origin;
                return of(p).record("seek");
            },
            [](void* p, YInt32* pValue) {
                ScriptedStream& s = of(p);
                *pValue = s.next < s.source.size() ? s.source[s.next++] : -1;
                return s.record("readByte");
            },
            [](void* p, void* pBuffer, YUInt32 count, YUInt32* pCountRead) {
                ScriptedStream& s = of(p);
                size_t n = std::min<size_t>(count, s.source.size() - s.next);
                if (n != 0) std::memcpy(pBuffer, s.source.data() + s.next, n);
                s.next += n;
                *pCountRead = static_cast<YUInt32>(n) + static_cast<YUInt32>(s.extraCount);
                return s.record("read");
            },
            [](void* p, YByte value) { of(p).lastValue = value; return of(p).record("writeByte"); },
            [](void* p, const void*, YUInt32 count) { of(p).lastValue = count; return of(p).record("write"); },
            pHStream);
    }
};

} // namespace ytest
