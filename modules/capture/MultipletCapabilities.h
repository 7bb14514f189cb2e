// What a set ("multiplet") of video sources can deliver: one row per source with its
// name, whether it is open, its current format and its list of formats. A grabber makes
// one, fills its rows and hands it out; the caller reads it and releases it. It is a
// snapshot: it does not follow the device afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// Not an IBCommon interface: it carries only these operations.
class IMultipletCapabilities {
public:
    virtual int GetRowCount() = 0;
    // Length of the multiplet's name + 1; with a buffer, the name converted to narrow
    // text (that many bytes, terminator included).
    virtual int GetNameA(char* buffer) = 0;
    virtual int GetNameW(wchar_t* buffer) = 0;
    // The same for a row's name; -1 for a row outside 0 .. row count − 1.
    virtual int GetRowNameA(int row, char* buffer) = 0;
    virtual int GetRowNameW(int row, wchar_t* buffer) = 0;
    // The row's format count; -1 for a bad row.
    virtual int GetFormatCount(int row) = 0;
    // False for a bad row.
    virtual bool IsRowInUse(int row) = 0;
    // False for a bad row or format; else whether the format is the row's current one.
    virtual bool IsCurrentFormat(int row, int format) = 0;
    // -1 for a bad row or format or a NULL output; else the values and 0.
    virtual int GetFormatSize(int row, int format, int* width, int* height) = 0;
    virtual int GetFormatFrameRate(int row, int format, float* rate) = 0;
    virtual int GetFormatPixelFormat(int row, int format, int* bitCount, int* planes, uint32_t* compression) = 0;
    virtual void Release() = 0;
    virtual void Destroy(int flags) = 0;

protected:
    ~IMultipletCapabilities() = default;
};

// One format of a source.
struct MultipletFormat {
    int32_t width = 0;        // pixels
    int32_t height = 0;       // rows (the absolute value of the bitmap height)
    float frameRate = 0;      // frames per second, 0 when unknown
    int32_t bitCount = 0;     // bits per pixel
    uint32_t compression = 0; // bitmap compression code: a FOURCC, or 0 for uncompressed RGB
    int32_t planes = 0;       // bitmap plane count
};

// One source; the grabber that makes the multiplet fills it.
struct MultipletRow {
    std::vector<MultipletFormat> formats;
    int32_t current = -1; // index of the current format, -1 when none
    bool inUse = false;   // the source is open and its current format is among the formats
    std::wstring name;    // the source's name (a device's friendly name)
};

class MultipletCapabilities final : public IMultipletCapabilities {
public:
    // The longest name, terminator included; longer names are cut.
    static constexpr std::size_t nameCapacity = 64;

    // A negative row count gives no rows.
    MultipletCapabilities(int rowCount, const wchar_t* name);

    // The row to fill, NULL for a bad row.
    MultipletRow* Row(int row);

    int GetRowCount() override { return static_cast<int>(rows_.size()); }
    int GetNameA(char* buffer) override;
    int GetNameW(wchar_t* buffer) override;
    int GetRowNameA(int row, char* buffer) override;
    int GetRowNameW(int row, wchar_t* buffer) override;
    int GetFormatCount(int row) override;
    bool IsRowInUse(int row) override;
    bool IsCurrentFormat(int row, int format) override;
    int GetFormatSize(int row, int format, int* width, int* height) override;
    int GetFormatFrameRate(int row, int format, float* rate) override;
    int GetFormatPixelFormat(int row, int format, int* bitCount, int* planes, uint32_t* compression) override;
    void Release() override;
    void Destroy(int flags) override;

private:
    // The format, NULL for a bad row or format.
    const MultipletFormat* formatAt(int row, int format);

    std::vector<MultipletRow> rows_;
    std::wstring name_;
};

} // namespace capture
