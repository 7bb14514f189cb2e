// The name-list enumerator that every library object embeds to describe itself, and its
// stand-alone form that the library factories hand out.
#pragma once

#include "modules/capture/BCommon.h"

#include <string>
#include <vector>

namespace capture {

class BSimpleEnumerator : public IBEnumerator {
public:
    BSimpleEnumerator() = default;
    BSimpleEnumerator(const char* name, const char* version, std::initializer_list<const char*> names);
    virtual ~BSimpleEnumerator() = default;

    void SetName(const char* name) { name_ = name; }
    void SetVersion(const char* version) { version_ = version; }
    // Appends a name at the end of the list (duplicates are kept).
    void AddName(const char* name) { names_.emplace_back(name); }

    void Destroy(int flags) override;
    const char* GetName() override { return name_.c_str(); }
    const char* GetVersion() override { return version_.c_str(); }
    const char* GetErrorDescription(int) override { return nullptr; }
    const char* GetLastErrorDescription() override { return nullptr; }
    int GetLastError() override { return 0; }

    int Reset(const char* filter) override;
    int Next() override;
    int GetCurrent(char* buffer, int* pSize, int bufferLength) override;

private:
    static constexpr std::size_t pastTheEnd = static_cast<std::size_t>(-1);

    std::vector<std::string> names_;
    std::size_t cursor_ = pastTheEnd; // GetCurrent fails until Reset
    std::string name_;
    std::string version_;
};

// An enumerator that is an object of its own: it answers "Enumerator" with itself.
class BSimpleEnumeratorObj final : public BSimpleEnumerator, public IBCommonObj {
public:
    using BSimpleEnumerator::BSimpleEnumerator;

    void Destroy(int flags) override;
    IBCommon* QueryInterface(const char* name) override;
    int Release() override;
};

} // namespace capture
