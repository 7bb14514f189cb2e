/*
 * Reads and writes the fixed ten bytes at the start of a saved template, turning them into a
 * TemplateHeader that walkItems can rely on.
 */
#include "biometrics/templates/TemplateHeader.h"

#include "biometrics/templates/TemplateBytes.h"

namespace y::templates {

namespace {

// Header byte offsets after the three-byte magic.
constexpr YSizeType versionOffset = 3;
constexpr YSizeType sizeOffset = 4;
constexpr YSizeType headerSizeOffset = 8;
constexpr YSizeType countOffset = 9;

} // namespace

YResult readTemplateHeader(const YByte* buffer, YSizeType bufferSize, const TemplateHeaderMessages& messages,
                           TemplateHeader* header)
{
    // Must come first: the reads below reach byte 9.
    if (bufferSize < templateHeaderSize) return raise(Y_ERROR_END_OF_STREAM);
    YByte version = buffer[versionOffset];
    if (majorVersionOf(version) != templateMajorVersion) return raise(Y_ERROR_FORMAT, messages.invalidVersion);
    YByte headerSize = buffer[headerSizeOffset];
    if (headerSize < templateHeaderSize) return raise(Y_ERROR_FORMAT, messages.headerSizeTooSmall);
    YUInt32 size = loadU32(buffer + sizeOffset);
    // Keeps the first subtraction in walkItems from wrapping: size 8 with headerSize 10 would give
    // 4294967294 bytes remaining. With size 30, headerSize 12 and a 40-byte buffer, the checks
    // pass and the items occupy bytes 12 to 29.
    if (size < headerSize) return raise(Y_ERROR_FORMAT, messages.sizeTooSmall);
    if (bufferSize < size) return raise(Y_ERROR_END_OF_STREAM);
    header->minorVersion = minorVersionOf(version);
    header->size = size;
    header->headerSize = headerSize;
    header->count = buffer[countOffset];
    return Y_OK;
}

void writeTemplateHeader(YByte* buffer, const char* magic, YUInt32 size, YByte count)
{
    storeMagic(buffer, magic);
    buffer[versionOffset] = templateVersionWritten;
    storeU32(buffer + sizeOffset, size);
    buffer[headerSizeOffset] = static_cast<YByte>(templateHeaderSize);
    buffer[countOffset] = count;
}

} // namespace y::templates
