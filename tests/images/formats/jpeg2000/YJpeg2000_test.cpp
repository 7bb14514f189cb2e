/*
 * Drives the public JPEG 2000 calls from end to end: an image is saved through one of the save
 * forms, the bytes are loaded again, and format, samples and resolution are compared. Where the
 * outcome rests on the header, the saved file is parsed, or recomposed with a changed header
 * around the same codestream. Failure tests also check that output handles and buffers stay as
 * they were. Streams get separate attention, since a load begins at the current position and
 * consumes the rest.
 */
#include "images/formats/jpeg2000/YJpeg2000.h"

#include "core/YCustomStream.h"
#include "core/YFileStream.h"
#include "core/YMemoryStream.h"
#include "images/formats/YImageFormat.h"
#include "images/formats/jpeg2000/jpeg2000_fixtures.h"
#include "images/formats/saved_files.h"
#include "images/pixels/YPixelFormatInternal.h"
#include "support/error_assertions.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

namespace fs = std::filesystem;
namespace jp2 = y::images::jp2;
using namespace ytest::jpeg2000;
using ytest::fieldsOf;
using ytest::Image;
using ytest::makeImage;

fs::path scratchPath(const std::string& name) { return ytest::scratchPath("jpeg2000", name); }

TEST(YJpeg2000, LosslessRoundTripsKeepFormatAndSamples)
{
    // In these formats the loader must give back exactly what was saved, so whole pixel buffers
    // can be compared without conversion.
    const struct {
        YPixelFormat written;
        YPixelFormat loaded;
    } cases[] = {
        {ypfGrayscale, ypfGrayscale},
        {ypfGrayscale16, ypfGrayscale16},
        {ypfPlanarRgb, ypfPlanarRgb},
        {0x10403003, 0x10403003},             // planar RGB of 16 bits
        {0x10304103, 0x10304103},             // planar RGBA: 4 components with a channel definition
        {0x10302101, 0x10302101},             // planar gray with alpha
        {0x311001, 0x311001},                 // signed 8-bit gray
        {0x411001, 0x411001},                 // signed 16-bit gray
        {0x301000, 0x301000},                 // no colour space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.written);
        Image image = randomImage(c.written, 23, 17, 3);
        Image loaded;
        ASSERT_EQ(load(saveEx(image.get(), losslessSettings()), &loaded), 0);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, c.loaded);
        EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
    }
}

TEST(YJpeg2000, SignedSamplesKeepTheirSign)
{
    // -1 must not travel as 255 (and come back clamped).
    Image image = makeImage(0x311001, 4, 1);
    // The samples include both ends of the signed range, where a wrong offset or a clamp would
    // show first.
    const int8_t samples[] = {-1, -128, 127, 0};
    std::memcpy(ytest::rowBytes(image, 0), samples, sizeof samples);
    Image loaded;
    ASSERT_EQ(load(saveEx(image.get(), losslessSettings()), &loaded), 0);
    EXPECT_EQ(std::memcmp(ytest::rowBytes(loaded, 0), samples, sizeof samples), 0);
}

TEST(YJpeg2000, ConvertedWritesAndTheirLoads)
{
    // These formats are not stored as they are: interleaved colour is split into planes, and
    // one-bit, float and indexed pixels are converted before coding. The loaded format therefore
    // differs from the written one.
    const struct {
        YPixelFormat written;
        YPixelFormat loaded;
    } cases[] = {
        {ypfRgb, ypfPlanarRgb},
        {ypfRgba, 0x10304103},
        {ypfMonochrome, ypfGrayscale},
        {0x521001, ypfGrayscale16},   // 32-bit float gray → 16-bit unsigned
        {ypfIndexed8, ypfPlanarRgb},  // the palette's colours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.written);
        Image image = makeImage(c.written, 9, 5);
        Image loaded;
        ASSERT_EQ(load(saveEx(image.get(), losslessSettings()), &loaded), 0);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, c.loaded);
        // The component count is read from the file itself, so the check does not depend on how
        // the loader builds its image.
        const jp2::File file = parsed(saveEx(image.get(), losslessSettings()));
        EXPECT_EQ(file.header.components.size(), y::images::channelCountOf(c.loaded));
    }
    // RGB samples survive the conversion to planes.
    Image rgb = randomImage(ypfRgb, 9, 5, 8);
    Image loaded;
    ASSERT_EQ(load(saveEx(rgb.get(), losslessSettings()), &loaded), 0);
    for (YUInt32 y = 0; y < 5; ++y) {
        for (YUInt32 x = 0; x < 9; ++x) {
            for (YUInt32 k = 0; k < 3; ++k) {
                // The loaded image has one plane per colour while the source interleaves them: x =
                // 2, k = 1 compares byte 2 of plane 1 with byte 7 of the source row.
                EXPECT_EQ(ytest::rowBytes(loaded, y, k)[x], ytest::rowBytes(rgb, y)[3 * x + k]);
            }
        }
    }
}

TEST(YJpeg2000, FaceLosslessOn640x480RgbLoadsBackIdentical)
{
    Image image = randomImage(ypfRgb, 640, 480, 11, 96);
    const Bytes bytes = saveWithProfile(image.get(), yj2kpFaceLossless);
    Image loaded;
    ASSERT_EQ(load(bytes, &loaded), 0);
    ASSERT_EQ(fieldsOf(loaded).pixelFormat, ypfPlanarRgb);
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 96.0f);
    // Each seventh row is enough here and keeps the number of assertions down.
    for (YUInt32 y = 0; y < 480; y += 7) {
        for (YUInt32 x = 0; x < 640; ++x) {
            for (YUInt32 k = 0; k < 3; ++k) ASSERT_EQ(ytest::rowBytes(loaded, y, k)[x], ytest::rowBytes(image, y)[3 * x + k]);
        }
    }
}

TEST(YJpeg2000, ResolutionBoxIsWrittenOnlyForPositiveFiniteResolutions)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The box needs both axes: with 300 and 0 nothing is written, and the 300 is lost as well. The
    // last case uses two different values so that swapped axes would show.
    const struct {
        float horz, vert;
        bool boxed;
    } cases[] = {{0, 0, false}, {300, 0, false}, {inf, 300, false}, {300, inf, false},
                 {std::nanf(""), 300, false}, {300, 500, true}};
    for (const auto& c : cases) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, 8, 8, 0, 0, 0, &handle), 0);
        Image image(handle);
        // The values go straight into the image's fields, so infinity and NaN reach the writer
        // whatever the creation call would make of them.
        fieldsOf(image).horzResolution = c.horz;
        fieldsOf(image).vertResolution = c.vert;
        const Bytes bytes = saveEx(image.get(), losslessSettings());
        EXPECT_EQ(parsed(bytes).header.captureResolution.has_value(), c.boxed) << c.horz << " " << c.vert;
        Image loaded;
        ASSERT_EQ(load(bytes, &loaded), 0);
        EXPECT_EQ(fieldsOf(loaded).horzResolution, c.boxed ? c.horz : 0.0f);
        EXPECT_EQ(fieldsOf(loaded).vertResolution, c.boxed ? c.vert : 0.0f);
    }
}

TEST(YJpeg2000, SettingsTheEncoderCannotTakeAreRefusedBeforeAnythingIsMade)
{
    Image image = makeImage(ypfGrayscale, 8, 8);
    YJpeg2000WriteInfo settings = losslessSettings();
    void* buffer = nullptr;
    YSizeType size = 0;
    const fs::path path = scratchPath("refused.jp2");
    // A file left from an earlier run would make the last check of this test fail.
    fs::remove(path);
    // Zero, a negative count and one above the upper limit are tried, in the memory and in the
    // file form.
    for (YInt32 layers : {0, -1, 17}) {
        settings.layerCount = layers;
        EXPECT_Y_ERROR(YJpeg2000SaveImageToMemoryEx(image.get(), &settings, &buffer, &size), Y_ERROR_ARGUMENT,
                       L"Invalid argument");
        EXPECT_EQ(YJpeg2000SaveImageToFileExA(image.get(), &settings, path.c_str()), Y_ERROR_ARGUMENT);
    }
    settings = losslessSettings();
    settings.layerCount = 2;
    settings.compressionRatios[0] = 20;
    settings.compressionRatios[1] = -1;
    EXPECT_EQ(YJpeg2000SaveImageToMemoryEx(image.get(), &settings, &buffer, &size), Y_ERROR_ARGUMENT);
    // NaN needs its own case, because it compares false with everything and passes a plain test
    // for negative numbers.
    settings.compressionRatios[1] = std::nanf("");
    EXPECT_EQ(YJpeg2000SaveImageToMemoryEx(image.get(), &settings, &buffer, &size), Y_ERROR_ARGUMENT);
    settings.layerCount = 1; // the ratio beyond layerCount is not looked at
    EXPECT_EQ(YJpeg2000SaveImageToMemoryEx(image.get(), &settings, &buffer, &size), 0);
    YMemFree(buffer);
    // The buffer belonged to the caller and has been freed; resetting it lets the check at the end
    // prove that the later refusals allocate nothing.
    buffer = nullptr;
    EXPECT_EQ(YJpeg2000SaveImageToMemory(image.get(), -3, &buffer, &size), Y_ERROR_ARGUMENT);

    // The settings are valid again by now, so the refusal can only come from the five channels.
    Image fiveChannels = makeImage(0x10305000, 4, 4);
    EXPECT_Y_ERROR(YJpeg2000SaveImageToMemoryEx(fiveChannels.get(), &settings, &buffer, &size),
                   Y_ERROR_NOT_SUPPORTED, L"Operation is not supported");
    EXPECT_EQ(buffer, nullptr);
    EXPECT_FALSE(fs::exists(path));
}

TEST(YJpeg2000, ResolutionCountsAreBroughtIntoWhatTheImageAllows)
{
    // 0 from the face profiles for small images, and counts beyond the smaller side.
    const struct {
        YUInt32 width, height;
        YInt32 requested;
    } cases[] = {{1, 1, 6}, {64, 3, 0}, {17, 200, 33}, {40, 40, -5}, {2, 9, 6}};
    for (const auto& c : cases) {
        Image image = randomImage(ypfGrayscale, c.width, c.height, 2);
        YJpeg2000WriteInfo settings = losslessSettings();
        // Too large, zero and negative requests must all be adjusted and not refused. As the
        // settings are lossless, the pixels must still match whatever count is used.
        settings.resolutionCount = c.requested;
        Image loaded;
        ASSERT_EQ(load(saveEx(image.get(), settings), &loaded), 0) << c.width << "x" << c.height;
        EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
    }
    Image small = randomImage(ypfRgb, 60, 33, 4);
    Image loaded;
    // At 60 × 33 the profile asks for 0 resolutions, since neither side is above 64. It is lossy,
    // so only the size is compared.
    ASSERT_EQ(load(saveWithProfile(small.get(), yj2kpFaceLossy), &loaded), 0);
    EXPECT_EQ(fieldsOf(loaded).width, 60u);
}

TEST(YJpeg2000, EveryLoadAndSaveFormAgrees)
{
    Image image = randomImage(ypfGrayscale, 21, 13, 5, 500);
    const Bytes reference = saveWithProfile(image.get(), yj2kpFingerprint1000ppi);
    HYImage h = image.get();
    HYImageFormat format = nullptr;
    ASSERT_EQ(YImageFormatGetJpeg2000(&format), 0);

    const fs::path path = scratchPath("forms.jp2");
    const std::string narrow = path.string();
    const std::wstring wide = path.wstring();
    YJpeg2000WriteInfo settings = {};
    // These are the settings the profile saves use internally, so the Ex forms must produce the
    // same bytes as the reference.
    ASSERT_EQ(YJpeg2000GetProfileWriteInfo(h, yj2kpFingerprint1000ppi, &settings), 0);
    const std::function<YResult()> fileSaves[] = {
        [&] { return YJpeg2000SaveImageToFileWithProfileA(h, yj2kpFingerprint1000ppi, narrow.c_str()); },
        [&] { return YJpeg2000SaveImageToFileWithProfileW(h, yj2kpFingerprint1000ppi, wide.c_str()); },
        [&] { return YJpeg2000SaveImageToFileExA(h, &settings, narrow.c_str()); },
        [&] { return YJpeg2000SaveImageToFileExW(h, &settings, wide.c_str()); },
    };
    for (size_t i = 0; i < std::size(fileSaves); ++i) {
        // The file first holds 50 bytes more than the result needs. A save that overwrote without
        // truncating would leave x's at the end and fail the comparison.
        std::ofstream(path, std::ios::binary) << std::string(reference.size() + 50, 'x');
        ASSERT_EQ(fileSaves[i](), 0) << i;
        EXPECT_EQ(ytest::fileBytes(path), reference) << i;
    }
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreate(&stream), 0);
    ASSERT_EQ(YJpeg2000SaveImageToStreamWithProfile(h, yj2kpFingerprint1000ppi, stream), 0);
    ASSERT_EQ(YJpeg2000SaveImageToStreamEx(h, &settings, stream), 0);
    YInt64 length = 0;
    ASSERT_EQ(YStreamGetLength(stream, &length), 0);
    // Two saves into one stream follow each other: each writes at the current position and leaves
    // it at the end of its data.
    EXPECT_EQ(length, static_cast<YInt64>(2 * reference.size()));
    YObjectFree(stream);

    // The ratio saves and the format object write the library defaults.
    void* buffer = nullptr;
    YSizeType size = 0;
    // Ratio 10 is the default, so it has to match the format object byte for byte.
    ASSERT_EQ(YJpeg2000SaveImageToMemory(h, 10, &buffer, &size), 0);
    const Bytes defaults = ytest::takeBuffer(buffer, size);
    ASSERT_EQ(YImageFormatSaveImageToMemory(format, h, &buffer, &size), 0);
    EXPECT_EQ(ytest::takeBuffer(buffer, size), defaults);
    ASSERT_EQ(YJpeg2000SaveImageToFileA(h, 10, narrow.c_str()), 0);
    EXPECT_EQ(ytest::fileBytes(path), defaults);
    ASSERT_EQ(YJpeg2000SaveImageToFileW(h, 10, wide.c_str()), 0);
    EXPECT_EQ(ytest::fileBytes(path), defaults);

    // Loads of every kind give the same image; the Ex forms the codestream's size.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(reference.data()), reference.size());
    // The order matters: the check below takes entries 2 and 3 to be the Ex forms that fill the
    // info struct.
    const std::function<YResult(YJpeg2000Info*, HYImage*)> loads[] = {
        [&](YJpeg2000Info*, HYImage* p) { return YJpeg2000LoadImageFromFileA(narrow.c_str(), p); },
        [&](YJpeg2000Info*, HYImage* p) { return YJpeg2000LoadImageFromFileW(wide.c_str(), p); },
        [&](YJpeg2000Info* i, HYImage* p) { return YJpeg2000LoadImageFromFileExA(narrow.c_str(), i, p); },
        [&](YJpeg2000Info* i, HYImage* p) { return YJpeg2000LoadImageFromFileExW(wide.c_str(), i, p); },
        [&](YJpeg2000Info*, HYImage* p) {
            return YJpeg2000LoadImageFromMemory(reference.data(), static_cast<YSizeType>(reference.size()), p);
        },
        [&](YJpeg2000Info*, HYImage* p) { return YImageCreateFromFileA(narrow.c_str(), nullptr, p); },
    };
    for (size_t i = 0; i < std::size(loads); ++i) {
        // Starting from zeros shows that the size was really written by the call.
        YJpeg2000Info info = {0, 0};
        HYImage handle = nullptr;
        ASSERT_EQ(loads[i](&info, &handle), 0) << i;
        Image loaded(handle);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, ypfGrayscale);
        EXPECT_EQ(fieldsOf(loaded).horzResolution, 500.0f);
        EXPECT_EQ(fieldsOf(loaded).vertResolution, 500.0f);
        if (i == 2 || i == 3) {
            EXPECT_EQ(info.width, 21u);
            EXPECT_EQ(info.height, 13u);
        }
    }
}

TEST(YJpeg2000, NullArgumentsAreRefused)
{
    Image image = makeImage(ypfGrayscale, 4, 4);
    HYImage h = image.get();
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    const YJpeg2000WriteInfo settings = losslessSettings();
    HYImage out = nullptr;
    void* buffer = nullptr;
    YSizeType size = 0;
    // Most calls leave out a single argument, with valid values for the others. "a.jp2" need not
    // exist, because the arguments are checked before the file is opened.
    const std::function<YResult()> calls[] = {
        [&] { return YJpeg2000LoadImageFromStream(nullptr, &out); },
        [&] { return YJpeg2000LoadImageFromStream(stream, nullptr); },
        [&] { return YJpeg2000LoadImageFromFileA(nullptr, &out); },
        [&] { return YJpeg2000LoadImageFromFileExW(L"a.jp2", nullptr, nullptr); },
        [&] { return YJpeg2000LoadImageFromMemory(nullptr, 3, &out); },
        [&] { return YJpeg2000SaveImageToStream(h, 10, nullptr); },
        [&] { return YJpeg2000SaveImageToStreamEx(nullptr, &settings, stream); },
        [&] { return YJpeg2000SaveImageToStreamEx(h, nullptr, stream); },
        [&] { return YJpeg2000SaveImageToFileWithProfileW(h, 0, nullptr); },
        [&] { return YJpeg2000SaveImageToMemoryEx(h, &settings, &buffer, nullptr); },
        [&] { return YJpeg2000SaveImageToMemoryWithProfile(h, 0, nullptr, &size); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_Y_ERROR(calls[i](), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    }
    // The ratio and profile saves build their settings first.
    EXPECT_Y_ERROR(YJpeg2000SaveImageToMemory(nullptr, 10, &buffer, &size), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL",
                   L"hImage");
}

TEST(YJpeg2000, BytesThatAreNoJp2ImageFailWithoutAnImage)
{
    Image image = randomImage(ypfGrayscale, 16, 16, 9);
    const Bytes jp2 = saveEx(image.get(), losslessSettings());
    const Bytes codestream = codestreamOf(jp2);
    Bytes truncatedCodestream = jp2;
    // The header boxes stay whole, but the codestream box now claims more bytes than remain.
    truncatedCodestream.resize(jp2.size() - codestream.size() / 2);
    Bytes noSignature = jp2;
    // Byte 4 is the first letter of the first box's type, right after its 4-byte length.
    noSignature[4] = 'X';
    // The bare codestream has no boxes around it, and 40 bytes end 8 bytes after the signature and
    // file type boxes.
    const Bytes cases[] = {codestream, truncatedCodestream, noSignature, Bytes(jp2.begin(), jp2.begin() + 40),
                           Bytes{0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        HYImage sentinel = reinterpret_cast<HYImage>(0x44);
        EXPECT_Y_ERROR(YJpeg2000LoadImageFromMemory(cases[i].data(), static_cast<YSizeType>(cases[i].size()), &sentinel),
                       Y_ERROR_FAILED, L"Operation failed");
        EXPECT_EQ(sentinel, reinterpret_cast<HYImage>(0x44)) << i;
    }
}

// A stream of a few bytes then a JP2 file, for every stream kind.
TEST(YJpeg2000, StreamsAreReadFromTheirPositionToTheirEnd)
{
    Image image = randomImage(ypfGrayscale, 12, 7, 6, 300);
    const Bytes jp2 = saveEx(image.get(), losslessSettings());
    Bytes prefixed = {'a', 'b', 'c'};
    prefixed.insert(prefixed.end(), jp2.begin(), jp2.end());

    // A memory stream is decoded from its own buffer, which must be visible.
    HYStream hidden = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(prefixed.data(), static_cast<YUInt32>(prefixed.size()), &hidden), 0);
    HYImage none = nullptr;
    EXPECT_EQ(YJpeg2000LoadImageFromStream(hidden, &none), Y_ERROR_INVALID_OPERATION);
    YObjectFree(hidden);
    HYStream memory = nullptr;
    ASSERT_EQ(YMemoryStreamCreateOnBuffer(prefixed.data(), static_cast<YUInt32>(prefixed.size()), Y_FALSE, Y_FALSE,
                                          Y_TRUE, &memory),
              0);
    const fs::path path = scratchPath("prefixed.jp2");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(prefixed.data()), prefixed.size());
    HYStream file = nullptr;
    ASSERT_EQ(YFileStreamOpenReadA(path.c_str(), &file), 0);
    // Both kinds must behave alike. The position is set before each attempt because a failed load
    // may have moved it.
    for (HYStream stream : {memory, file}) {
        HYImage handle = nullptr;
        // At the first byte there is no JP2 file.
        ASSERT_EQ(YStreamSetPosition(stream, 0), 0);
        EXPECT_EQ(YJpeg2000LoadImageFromStream(stream, &handle), Y_ERROR_FAILED);
        // After the JP2 file's first byte neither: no signature box there.
        ASSERT_EQ(YStreamSetPosition(stream, 4), 0);
        EXPECT_Y_ERROR(YJpeg2000LoadImageFromStream(stream, &handle), Y_ERROR_FAILED, L"Operation failed");
        // Three bytes of prefix stand before the JP2 file, so this is where it begins.
        ASSERT_EQ(YStreamSetPosition(stream, 3), 0);
        ASSERT_EQ(YJpeg2000LoadImageFromStream(stream, &handle), 0);
        Image loaded(handle);
        EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
        YInt64 position = 0;
        ASSERT_EQ(YStreamGetPosition(stream, &position), 0);
        // The load consumes the stream to its end, and the position counts from the start of the
        // stream, prefix included.
        EXPECT_EQ(position, static_cast<YInt64>(prefixed.size()));
        YObjectFree(stream);
    }
}

// A custom stream that claims more bytes than it delivers.
namespace shortStream {
YBool canClose(void*) { return Y_TRUE; }
void nothing(void*) {}
YResult ok(void*) { return 0; }
// Together with the position, which stays 0, this promises the loader 1000 bytes.
YResult length(void*, YInt64* value)
{
    *value = 1000;
    return 0;
}
YResult setInt64(void*, YInt64) { return 0; }
YResult position(void*, YInt64* value)
{
    *value = 0;
    return 0;
}
YResult seek(void*, YInt64, YSeekOrigin) { return 0; }
YResult readByte(void*, YInt32* value)
{
    *value = -1;
    return 0;
}
// Reports success but delivers half of what was asked. Even repeated reads never complete: what is
// left of 1000 shrinks to 500, 250, 125, 63 and finally 1, and a request for one byte yields 0.
YResult read(void*, void* buffer, YUInt32 count, YUInt32* countRead)
{
    std::memset(buffer, 0, count);
    *countRead = count / 2;
    return 0;
}
YResult writeByte(void*, YByte) { return 0; }
YResult write(void*, const void*, YUInt32) { return 0; }
} // namespace shortStream

TEST(YJpeg2000, AStreamDeliveringFewerBytesThanItsLengthIsAnIoError)
{
    using namespace shortStream;
    HYStream stream = nullptr;
    // The callbacks keep no state, so the context can be null.
    ASSERT_EQ(YCustomStreamCreate(Y_TRUE, Y_FALSE, Y_TRUE, nullptr, canClose, nothing, nothing, ok, length, setInt64,
                                  position, setInt64, seek, readByte, read, writeByte, write, &stream),
              0);
    HYImage handle = nullptr;
    // The shortfall is reported as an IO error and not as the general failure that bytes of no JP2
    // file give, so it must be noticed before the zeros are parsed.
    EXPECT_Y_ERROR(YJpeg2000LoadImageFromStream(stream, &handle), Y_ERROR_IO, L"IO error occured");
    EXPECT_EQ(handle, nullptr);
    YObjectFree(stream);
}

} // namespace

namespace {

TEST(YJpeg2000, SyccSamplesBecomeRgb)
{
    // Y, Cb, Cr planes of a colour-space-none image, relabelled sYCC.
    Image ycc = ytest::makeImage(0x10303000, 2, 1);
    // Rows are the planes and columns the two pixels. 128 is the neutral chroma value, so the
    // first pixel is grey, and the second takes Cb and Cr to opposite ends.
    const YByte planes[3][2] = {{100, 200}, {128, 255}, {128, 0}};
    for (int k = 0; k < 3; ++k) std::memcpy(ytest::rowBytes(ycc, 0, k), planes[k], 2);
    const Bytes file = saveEx(ycc.get(), losslessSettings());
    jp2::Header header = parsed(file).header;
    // Only the label changes and the codestream is reused, so any difference in the samples comes
    // from the loader's conversion.
    header.enumeratedColourSpace = jp2::enumeratedSycc;
    Image rgb;
    ASSERT_EQ(load(composed(header, codestreamOf(file)), &rgb), 0);
    ASSERT_EQ(fieldsOf(rgb).pixelFormat, ypfPlanarRgb);
    // Grey stays grey; (200, 255, 0): R = 200 - 1.402 × 128, G = 200 - 0.34413 × 127 + 0.71414 × 128,
    // B = 200 + 1.772 × 127 clamped.
    const YByte expected[3][2] = {{100, 21}, {100, 248}, {100, 255}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ytest::rowBytes(rgb, 0, k)[0], expected[k][0]) << k;
        EXPECT_EQ(ytest::rowBytes(rgb, 0, k)[1], expected[k][1]) << k;
    }
    // Fewer than three components cannot be sYCC.
    Image gray = ytest::makeImage(ypfGrayscale, 2, 1);
    const Bytes grayFile = saveEx(gray.get(), losslessSettings());
    jp2::Header grayHeader = parsed(grayFile).header;
    grayHeader.enumeratedColourSpace = jp2::enumeratedSycc;
    Image none;
    EXPECT_EQ(load(composed(grayHeader, codestreamOf(grayFile)), &none), Y_ERROR_NOT_SUPPORTED);
}

} // namespace
