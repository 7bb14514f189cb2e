// The file state of an open TIFF file and the reading of its pages one after another.
#include "core/YCheck.h"
#include "core/YStream.h"
#include "images/formats/tiff/YTiffInternal.h"

#include <new>

namespace y::images::tiff {
namespace {

// A negative byte from the stream means its end and becomes an end-of-stream error, whereas two
// bytes that were read but form no valid mark are a format error. The second byte is not requested
// once the first is missing.
YResult readByteOrderMark(HYStream hStream, YInt32* pByteOrder)
{
    YInt32 first = 0, second = 0;
    Y_RETURN_IF_FAILED(YStreamReadByte(hStream, &first));
    if (first >= 0) Y_RETURN_IF_FAILED(YStreamReadByte(hStream, &second));
    if (first < 0 || second < 0) return raise(Y_ERROR_END_OF_STREAM);
    if (first != second || (first != 'I' && first != 'M')) return raise(Y_ERROR_FORMAT);
    *pByteOrder = first == 'I' ? 0 : 1;
    return Y_OK;
}

YResult readHeader(HYStream hStream, FileState& state)
{
    // Directory offsets count from this position and not from the start of the stream, so a TIFF
    // may lie behind other data.
    Y_RETURN_IF_FAILED(YStreamGetPosition(hStream, &state.start));
    Y_RETURN_IF_FAILED(readByteOrderMark(hStream, &state.byteOrder));
    const YByteOrder order = state.byteOrder == 0 ? yboLittleEndian : yboBigEndian;
    // The reader can be created only now, because it needs the byte order that the mark has just
    // given.
    Y_RETURN_IF_FAILED(YBinaryReaderCreate(hStream, Y_FALSE, order, &state.reader));
    YUInt16 magic = 0;
    YUInt32 offset = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadUInt16(state.reader, &magic));
    if (magic != 42) return raise(Y_ERROR_FORMAT);
    Y_RETURN_IF_FAILED(YBinaryReaderReadUInt32(state.reader, &offset));
    // Offset 0 means that there are no pages. Otherwise a file starting at stream position 100
    // with offset 8 has its first directory at 108.
    state.nextDirectory = offset == 0 ? noDirectory : state.start + offset;
    return Y_OK;
}

YResult createImage(const PageImage& page, const Directory& d, ImageHolder* pImage)
{
    HYObject created = nullptr;
    const void* palette = page.palette.empty() ? nullptr : page.palette.data();
    Y_RETURN_IF_FAILED(YImageCreateEx(page.format, page.minValue.data(), page.maxValue.data(), palette,
                                      page.paletteLength, d.width, d.height, 0, page.horzResolution,
                                      page.vertResolution, &created));
    pImage->reset(created);
    return Y_OK;
}

} // namespace

YResult openFile(HYStream hStream, FileState** ppState)
{
    auto* state = new (std::nothrow) FileState;
    if (state == nullptr) return raise(Y_ERROR_OUT_OF_MEMORY);
    const YResult result = readHeader(hStream, *state);
    if (result < 0) {
        // readHeader may fail before or after it has created the reader; closeFile disposes of the
        // state in both cases, and *ppState is not written.
        closeFile(state);
        return result;
    }
    *ppState = state;
    return Y_OK;
}

// Frees the reader and the state but does not close the stream, which stays with the caller.
void closeFile(FileState* pState)
{
    if (pState == nullptr) return;
    YObjectFree(pState->reader);
    delete pState;
}

YResult readNextPage(FileState& state, YInt32 flags, YTiffInfo* pInfo, HYImage* pHImage)
{
    const YInt64 position = state.nextDirectory;
    if (position == noDirectory) {
        *pHImage = nullptr;
        return Y_OK;
    }
    // A failed page ends the file; so does a directory already read (a cycle).
    state.nextDirectory = noDirectory;
    // Recorded before the next offset is compared, so a directory that names itself as its
    // successor is also caught.
    state.visited.insert(position);
    Directory directory;
    DirectoryReading reading{state.reader, state.start, state.byteOrder == 1, pInfo != nullptr,
                             pInfo != nullptr && (flags & ytlfKeepOtherTags) != 0};
    YUInt32 nextOffset = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderSetPosition(state.reader, position));
    Y_RETURN_IF_FAILED(readDirectory(reading, &directory, &nextOffset));
    const YInt64 next = state.start + nextOffset;
    // The following page is settled here, ahead of the checks and the decoding, so an error
    // further down leaves nextDirectory pointing at it.
    if (nextOffset != 0 && state.visited.count(next) == 0) state.nextDirectory = next;

    // checkStructure changes the directory: it settles the layout and the tile grid, so it has to
    // precede the steps that read them.
    Y_RETURN_IF_FAILED(checkStructure(directory));
    PageImage page;
    Y_RETURN_IF_FAILED(describeImage(directory, flags, &page));
    ImageHolder image;
    Y_RETURN_IF_FAILED(createImage(page, directory, &image));
    Y_RETURN_IF_FAILED(decodeUnits(state.reader, state.start, state.byteOrder == 1, directory, *imageOf(image.get())));
    // Filled last, after everything else that can fail, so the caller never receives info blocks
    // to free for a page that returned an error.
    if (pInfo != nullptr) Y_RETURN_IF_FAILED(fillInfo(directory, pInfo));
    *pHImage = image.release();
    return Y_OK;
}

} // namespace y::images::tiff
