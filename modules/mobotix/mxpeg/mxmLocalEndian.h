// Reads multi-byte values of a given byte order into host order.
#pragma once

#include "modules/mobotix/mxpeg/mxmObject.h"

#include <cstdint>

class mxmLocalEndian : public mxmObject {
public:
    mxmLocalEndian();
    mxmLocalEndian(const mxmLocalEndian&) = delete;
    mxmLocalEndian& operator=(const mxmLocalEndian&) = delete;
    ~mxmLocalEndian() override;

    // True when the host stores the least significant byte first.
    bool hostIsLittleEndian() const { return littleEndianHost_; }

    static std::uint16_t bigEndian16(const std::uint8_t* bytes);
    static std::uint32_t littleEndian32(const std::uint8_t* bytes);
    static std::uint64_t littleEndian64(const std::uint8_t* bytes);

private:
    // A probe word whose first stored byte tells the host's byte order.
    std::uint32_t* probe_;
    bool littleEndianHost_;
};
