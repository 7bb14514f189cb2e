// What the command-line tools share around the library's C interface: objects freed on
// scope exit, failed calls turned into exceptions that carry the thread's error message,
// and a template's saved bytes.
#pragma once

#include "biometrics/templates/YFaceTemplate.h"
#include "core/YObject.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace tools {

struct ObjectFree {
    void operator()(HYObject object) const { YObjectFree(object); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

// A failed library call: its name, its result and the thread's error message.
class CallFailed : public std::runtime_error {
public:
    CallFailed(const char* call, YResult result);
};

// Throws CallFailed when result is negative.
void check(YResult result, const char* call);

// The template as YFaceTemplateSaveToMemory writes it.
std::vector<YByte> savedTemplate(HYFaceTemplate hTemplate);

} // namespace tools
