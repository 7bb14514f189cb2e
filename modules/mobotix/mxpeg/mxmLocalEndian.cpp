#include "modules/mobotix/mxpeg/mxmLocalEndian.h"

mxmLocalEndian::mxmLocalEndian() : probe_(new std::uint32_t(1))
{
    littleEndianHost_ = *reinterpret_cast<const std::uint8_t*>(probe_) == 1;
}

mxmLocalEndian::~mxmLocalEndian()
{
    delete probe_;
}

std::uint16_t mxmLocalEndian::bigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t mxmLocalEndian::littleEndian32(const std::uint8_t* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

std::uint64_t mxmLocalEndian::littleEndian64(const std::uint8_t* bytes)
{
    return static_cast<std::uint64_t>(littleEndian32(bytes + 4)) << 32 | littleEndian32(bytes);
}
