// Cross-checks with OpenJPEG's own programs (Debian's libopenjp2-tools): opj_dump shows
// what our files carry, opj_decompress decodes what we write, opj_compress makes the
// inputs our reader meets elsewhere.
#include "images/formats/jpeg2000/YJpeg2000.h"

#include "images/formats/jpeg/jpeg_tool.h"
#include "images/formats/jpeg2000/YOpenJpeg.h"
#include "images/formats/jpeg2000/jpeg2000_fixtures.h"
#include "images/formats/saved_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ytest::jpeg2000;
using ytest::fieldsOf;
using ytest::Image;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on.
#define SKIP_WITHOUT_OPENJPEG_TOOLS()                                                                     \
    do {                                                                                                  \
        if (!openJpegToolsAvailable()) GTEST_SKIP() << "opj_dump etc. (libopenjp2-tools) are not installed"; \
    } while (0)

// The shell is asked once and the static keeps the answer for the later tests. One program stands
// for the whole package.
bool openJpegToolsAvailable()
{
    static const bool available = std::system("command -v opj_compress >/dev/null 2>&1") == 0;
    return available;
}

// Each test gets a directory with its own name, so names such as out.jp2 can be used by several
// tests. It must be called while a test runs, because current_test_info is null otherwise.
fs::path toolFile(const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ytest::scratchPath(std::string("opj/") + test->name(), name);
}

// Each call overwrites the test's log.txt, and output is filled after a failure too, so that the
// tool's message can be shown.
bool run(const std::string& command, std::string* output = nullptr)
{
    const fs::path log = toolFile("log.txt");
    // 2>&1 has to follow the redirection to the log; placed before it, error messages would still
    // go to the console. The quotes keep a path with spaces in one piece.
    const bool ok = std::system((command + " >'" + log.string() + "' 2>&1").c_str()) == 0;
    if (output != nullptr) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        *output = text.str();
    }
    return ok;
}

// The temporary stream closes at the end of the statement, so a tool started next finds the
// complete file.
void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// opj_decompress writes a comment line into its PNM files; the PNM reader takes none.
fs::path withoutComments(const fs::path& path)
{
    const Bytes bytes = ytest::fileBytes(path);
    Bytes plain;
    size_t at = 0;
    // With the comment, the header has four lines: magic, comment, size and maximum. Only these
    // are searched, because the samples after them may contain '#' or line ends as plain data.
    // "P5", "#...", "33 19", "255" becomes "P5", "33 19", "255".
    for (int line = 0; line < 4 && at < bytes.size(); ++line) {
        const size_t end = static_cast<size_t>(std::find(bytes.begin() + at, bytes.end(), '\n') - bytes.begin()) + 1;
        if (bytes[at] != '#') plain.insert(plain.end(), bytes.begin() + at, bytes.begin() + end);
        at = end;
    }
    plain.insert(plain.end(), bytes.begin() + at, bytes.end());
    const fs::path out = path.string() + ".plain";
    writeFile(out, plain);
    return out;
}

TEST(YJpeg2000Tools, TheFingerprintProfileGivesNineLayersRpclSixResolutionsAndItsResolutionBox)
{
    SKIP_WITHOUT_OPENJPEG_TOOLS();
    Image image = randomImage(ypfGrayscale, 200, 180, 1, 500);
    const Bytes bytes = saveWithProfile(image.get(), yj2kpFingerprint1000ppi);
    const fs::path path = toolFile("fingerprint.jp2");
    writeFile(path, bytes);
    std::string dump;
    ASSERT_TRUE(run("opj_dump -i '" + path.string() + "'", &dump)) << dump;
    EXPECT_NE(dump.find("numlayers=9"), std::string::npos) << dump;
    EXPECT_NE(dump.find("prg=0x2"), std::string::npos) << dump; // RPCL
    EXPECT_NE(dump.find("numresolutions=6"), std::string::npos) << dump;

    // After the type come numerator and denominator for each axis as big-endian 16-bit numbers,
    // then the two exponents: 25 / 127 × 10^5 dots per metre is 500 dpi.
    const Bytes resc = {'r', 'e', 's', 'c', 0, 25, 0, 127, 0, 25, 0, 127, 5, 5};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), resc.begin(), resc.end()), bytes.end());
    Image loaded;
    ASSERT_EQ(load(bytes, &loaded), 0);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, ypfGrayscale);
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 500.0f);
    EXPECT_EQ(fieldsOf(loaded).vertResolution, 500.0f);
}

TEST(YJpeg2000Tools, OpenJpegDecodesOurLosslessFilesToTheirSource)
{
    SKIP_WITHOUT_OPENJPEG_TOOLS();
    const struct {
        YPixelFormat format;
        const char* extension;
    } cases[] = {{ypfGrayscale, "pgm"}, {ypfGrayscale16, "pgm"}, {ypfRgb, "ppm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.format);
        Image image = randomImage(c.format, 33, 19, 4);
        const fs::path jp2 = toolFile("ours.jp2");
        const fs::path decoded = toolFile(std::string("theirs.") + c.extension);
        writeFile(jp2, saveWithProfile(image.get(), yj2kpFaceLossless));
        ASSERT_TRUE(run("opj_decompress -i '" + jp2.string() + "' -o '" + decoded.string() + "'"));
        const ytest::jpeg::Samples samples = ytest::jpeg::readPnm(withoutComments(decoded));
        ASSERT_EQ(samples.width, 33);
        ASSERT_EQ(samples.height, 19);
        // Both sides hold interleaved samples, so i and x advance together; only the width of a
        // stored sample differs.
        const YUInt32 bytesPerSample = c.format == ypfGrayscale16 ? 2 : 1;
        size_t i = 0;
        for (YUInt32 y = 0; y < 19; ++y) {
            const YByte* row = ytest::rowBytes(image, y);
            for (YUInt32 x = 0; x < 33u * samples.components; ++x) {
                uint16_t expected = row[x * bytesPerSample];
                // 16-bit rows hold the low byte first: bytes 0x34, 0x12 make 0x1234.
                if (bytesPerSample == 2) expected = static_cast<uint16_t>(expected | row[x * 2 + 1] << 8);
                ASSERT_EQ(samples.values[i++], expected) << x << "," << y;
            }
        }
    }
}

// Raw samples for opj_compress: planes one after another, 16-bit ones big-endian.
Bytes rawBytes(const std::vector<int32_t>& values, int bytesPerSample)
{
    Bytes bytes;
    for (int32_t v : values) {
        // The high byte goes first. A negative value is written in two's complement: -2 gives
        // 0xFF, 0xFE.
        if (bytesPerSample == 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

std::vector<int32_t> randomValues(size_t count, int bits, bool isSigned, unsigned seed)
{
    std::vector<int32_t> values(count);
    // A generator of its own with a fixed seed gives the same samples on each run, so a failure
    // can be repeated. Unsigned arithmetic is used because it may wrap.
    unsigned state = seed * 2654435761u + 3;
    for (int32_t& v : values) {
        state = state * 1103515245u + 12345u;
        v = static_cast<int32_t>((state >> 7) & ((1u << bits) - 1));
        // The upper half of the range becomes negative: with 8 bits, 200 turns into -56 and 128
        // into -128.
        if (isSigned && v >= (1 << (bits - 1))) v -= 1 << bits;
    }
    return values;
}

// The stored value of a sample of `bits` bits in a channel of channelBits.
int64_t stretched(int64_t v, int bits, bool isSigned, int channelBits)
{
    // Equal depths need no scaling and must match exactly. Otherwise the full source range is
    // spread over the full target range: unsigned 12-bit 4095 becomes 65535, not 65520 as a shift
    // by 4 would give.
    if (bits == channelBits) return v;
    const int64_t offset = isSigned ? int64_t{1} << (bits - 1) : 0;
    const int64_t sourceMax = (int64_t{1} << bits) - 1;
    const int64_t targetMax = (int64_t{1} << channelBits) - 1;
    // Adding the offset makes the value non-negative, so that half of sourceMax rounds to nearest
    // for the whole range. Signed 12-bit 0 becomes (2048 × 65535 + 2047) / 4095 = 32776, and 32776
    // - 32768 = 8, so zero does not stay zero.
    const int64_t u = ((v + offset) * targetMax + sourceMax / 2) / sourceMax;
    return isSigned ? u - (int64_t{1} << (channelBits - 1)) : u;
}

int64_t storedSample(const Image& image, YUInt32 plane, YUInt32 x, YUInt32 y)
{
    const YPixelFormat format = fieldsOf(image).pixelFormat;
    const bool isSigned = y::images::channelTypeOf(format) == y::images::channelSigned;
    const YByte* row = ytest::rowBytes(image, y, plane);
    // Whatever is not 8 bits per channel is read as 16 below, so only these two depths may be
    // passed in.
    if (y::images::bitsPerChannelOf(format) == 8) return isSigned ? int8_t(row[x]) : row[x];
    uint16_t value = 0;
    std::memcpy(&value, row + 2 * x, 2);
    return isSigned ? int16_t(value) : value;
}

TEST(YJpeg2000Tools, LosslessFilesOfOpenJpegLoadToTheirSamples)
{
    SKIP_WITHOUT_OPENJPEG_TOOLS();
    const struct {
        int components, bits;
        bool isSigned;
        YPixelFormat loaded;
    } cases[] = {
        {1, 8, false, ypfGrayscale}, {1, 16, false, ypfGrayscale16}, {3, 8, false, ypfPlanarRgb},
        {1, 8, true, 0x311001},      {1, 12, true, 0x411001},        {1, 16, true, 0x411001},
        {1, 12, false, ypfGrayscale16},
    };
    const int width = 41, height = 35;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.components << " x " << c.bits << (c.isSigned ? " signed" : ""));
        const std::vector<int32_t> values = randomValues(size_t{width} * height * c.components, c.bits, c.isSigned, 7);
        const fs::path raw = toolFile("in.raw");
        const fs::path jp2 = toolFile("out.jp2");
        writeFile(raw, rawBytes(values, c.bits > 8 ? 2 : 1));
        const std::string shape = std::to_string(width) + "," + std::to_string(height) + "," +
                                  std::to_string(c.components) + "," + std::to_string(c.bits) + (c.isSigned ? ",s" : ",u");
        // No compression rate is passed, so opj_compress codes without loss and the samples can be
        // compared one by one.
        ASSERT_TRUE(run("opj_compress -i '" + raw.string() + "' -o '" + jp2.string() + "' -F " + shape + " -n 3"));
        Image loaded;
        ASSERT_EQ(load(ytest::fileBytes(jp2), &loaded), 0);
        ASSERT_EQ(fieldsOf(loaded).pixelFormat, c.loaded);
        const int channelBits = static_cast<int>(y::images::bitsPerChannelOf(c.loaded));
        // i runs by plane, row and column, the order in which the raw file was written.
        size_t i = 0;
        for (int k = 0; k < c.components; ++k) {
            for (YUInt32 y = 0; y < height; ++y) {
                for (YUInt32 x = 0; x < width; ++x) {
                    ASSERT_EQ(storedSample(loaded, k, x, y), stretched(values[i++], c.bits, c.isSigned, channelBits))
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(YJpeg2000Tools, SubsampledComponentsWithAnImageOffsetAreWidenedInsideTheirSamples)
{
    SKIP_WITHOUT_OPENJPEG_TOOLS();
    // 4:2:0 with odd sizes at offset (1, 1): the last column's x / dx passes the chroma
    // components' 18 columns.
    const int width = 37, height = 21;
    // Three full-size planes are more than the halved chroma components take from the file.
    std::vector<int32_t> values = randomValues(size_t{width} * height * 3, 8, false, 5);
    const fs::path raw = toolFile("in.raw");
    const fs::path jp2 = toolFile("out.jp2");
    writeFile(raw, rawBytes(values, 1));
    ASSERT_TRUE(run("opj_compress -i '" + raw.string() + "' -o '" + jp2.string() +
                    "' -F 37,21,3,8,u@1x1:2x2:2x2 -d 1,1 -n 3"));
    const Bytes file = ytest::fileBytes(jp2);
    // opj_compress labels it sYCC: it loads as RGB.
    Image rgb;
    ASSERT_EQ(load(file, &rgb), 0);
    EXPECT_EQ(fieldsOf(rgb).pixelFormat, ypfPlanarRgb);
    ASSERT_EQ(fieldsOf(rgb).width, 37u);
    ASSERT_EQ(fieldsOf(rgb).height, 21u);

    // Without a colour space the planes are the widened components.
    y::images::jp2::Header header = parsed(file).header;
    // The codestream stays the same and only the colour label goes, so the loader has no reason to
    // convert and its planes show the widening alone.
    header.enumeratedColourSpace.reset();
    Image loaded;
    ASSERT_EQ(load(composed(header, codestreamOf(file)), &loaded), 0);
    ASSERT_EQ(fieldsOf(loaded).pixelFormat, 0x10303000u);

    const Bytes codestream = codestreamOf(file);
    // The expected values come from decoding the same codestream directly, so coding loss plays no
    // part in the comparison.
    const y::images::openjpeg::Image decoded = y::images::openjpeg::decode(codestream.data(), codestream.size());
    ASSERT_TRUE(decoded);
    // On the reference grid the image covers 1 to 37, so a component halved across has ceil(38 /
    // 2) - ceil(1 / 2) = 18 columns, and down ceil(22 / 2) - 1 = 10 rows.
    ASSERT_EQ(decoded->comps[1].w, 18u);
    ASSERT_EQ(decoded->comps[1].h, 10u);
    for (YUInt32 k = 0; k < 3; ++k) {
        const opj_image_comp_t& comp = decoded->comps[k];
        for (YUInt32 y = 0; y < 21; ++y) {
            for (YUInt32 x = 0; x < 37; ++x) {
                // For x = 36 the quotient is 18 while the last column is 17, and for y = 20 it is
                // 10 while the last row is 9. Without the two limits the lookup would leave the
                // component's samples.
                const size_t at = size_t{std::min(y / comp.dy, comp.h - 1)} * comp.w + std::min(x / comp.dx, comp.w - 1);
                ASSERT_EQ(storedSample(loaded, k, x, y), comp.data[at]) << k << ": " << x << "," << y;
            }
        }
    }
}

} // namespace
