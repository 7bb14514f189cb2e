// The template container over saved bytes: sizing, composing, locating the parts of a
// container or classifying a bare template or record, and checking.
#include "biometrics/templates/YTemplate.h"

#include "support/error_assertions.h"
#include "template_parts.h"

namespace {

using ytest::Bytes;

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

// The parts located in a copy of the bytes, as offsets into them (-1: absent).
struct Located {
    YResult result;
    YByte majorVersion = 0xEE;
    YByte minorVersion = 0xEE;
    YUInt32 size = 0xEEEE;
    YByte headerSize = 0xEE;
    long offsets[4] = {-2, -2, -2, -2};
    YSizeType sizes[4] = {99, 99, 99, 99};
};

// Offsets are returned instead of pointers because the buffer copy is gone once this function
// returns.
Located locate(const Bytes& bytes)
{
    const ytest::SavedBuffer buffer(bytes);
    Located located;
    // Each pointer starts at the buffer, not at null: one that the call leaves alone comes out as
    // offset 0 and cannot be mistaken for an absent part, which is -1.
    const void* parts[4] = {buffer.data(), buffer.data(), buffer.data(), buffer.data()};
    located.result = YTemplateGetPartsMem(buffer.data(), buffer.size(), &located.majorVersion, &located.minorVersion,
                                          &located.size, &located.headerSize, &parts[0], &located.sizes[0],
                                          &parts[1], &located.sizes[1], &parts[2], &located.sizes[2], &parts[3],
                                          &located.sizes[3]);
    for (int i = 0; i < 4; ++i)
        located.offsets[i] = parts[i] == nullptr ? -1 : static_cast<const YByte*>(parts[i]) - buffer.data();
    return located;
}

TEST(YTemplateMem, CalculateSize)
{
    YSizeType size = 0;
    EXPECT_EQ(YTemplateCalculateSize(0, 0, 0, 0, &size), 0);
    EXPECT_EQ(size, 10u);
    // The container's own 10-byte header is added to the parts: 10 + 10 + 20 + 30 = 70. A size of
    // 0 means no such part, and any other size must be at least the 10 bytes of an empty template.
    EXPECT_EQ(YTemplateCalculateSize(10, 20, 0, 30, &size), 0);
    EXPECT_EQ(size, 70u);
    EXPECT_Y_ERROR(YTemplateCalculateSize(9, 0, 0, 0, &size), -10,
                   L"fingersTemplateSize is less than minimal possible value");
    EXPECT_Y_ERROR(YTemplateCalculateSize(0, 1, 0, 0, &size), -10,
                   L"facesTemplateSize is less than minimal possible value");
    EXPECT_Y_ERROR(YTemplateCalculateSize(0, 0, 9, 0, &size), -10,
                   L"irisesTemplateSize is less than minimal possible value");
    EXPECT_Y_ERROR(YTemplateCalculateSize(0, 0, 0, 5, &size), -10,
                   L"palmsTemplateSize is less than minimal possible value");
    // The sum passes 32 bits only with the last part: 0xFFFFFFF0 + 10 still fits, and 10 more
    // gives 0x100000004. Cut to 32 bits it would be 4.
    EXPECT_Y_ERROR(YTemplateCalculateSize(0xFFFFFFF0u, 0, 0, 10, &size), -8,
                   L"YTemplate size is greater than Y_UINT_MAX");
    // Here no single part is close to the limit. The total is 0x10000001A, which would wrap to 26
    // and look like a plausible size, so the overflow must be noticed while adding.
    EXPECT_Y_ERROR(YTemplateCalculateSize(0x80000000u, 0x7FFFFFF0u, 0x10, 0x10, &size), -8,
                   L"YTemplate size is greater than Y_UINT_MAX");
    EXPECT_Y_ERROR(YTemplateCalculateSize(0, 0, 0, 0, nullptr), -11, L"pSize is NULL", L"pSize");
}

TEST(YTemplateMem, ComposesPartsInTheWritersOrder)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Bytes expected = ytest::container({parts.fingers, parts.faces, parts.irises, parts.palms});
    // Five bytes more than needed, so the reported size has to be the bytes written and not the
    // size of the buffer.
    Bytes buffer(expected.size() + 5, 0x55);
    YSizeType size = 0;
    ASSERT_EQ(YTemplateSaveMem(parts.fingers.data(), sizeOf(parts.fingers), parts.faces.data(), sizeOf(parts.faces),
                               parts.irises.data(), sizeOf(parts.irises), parts.palms.data(), sizeOf(parts.palms),
                               buffer.data(), sizeOf(buffer), &size),
              0);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), expected);

    // Parts already in place are left there; the count is of the parts given.
    Bytes inPlace = ytest::container({parts.faces, parts.irises});
    // Wipes only the header. The parts passed below already lie at their final offsets, faces at
    // 10 and irises right after them, so the call has to rebuild the header around them.
    std::fill(inPlace.begin(), inPlace.begin() + 10, 0);
    ASSERT_EQ(YTemplateSaveMem(nullptr, 0, inPlace.data() + 10, sizeOf(parts.faces),
                               inPlace.data() + 10 + parts.faces.size(), sizeOf(parts.irises), nullptr, 0,
                               inPlace.data(), sizeOf(inPlace), &size),
              0);
    EXPECT_EQ(inPlace, ytest::container({parts.faces, parts.irises}));
    // Byte 9 of the header is the part count. The two parts passed as null with size 0 are not
    // counted.
    EXPECT_EQ(inPlace[9], 2);
}

TEST(YTemplateMem, ComposeRefusals)
{
    const ytest::SavedParts parts = ytest::savedParts();
    Bytes buffer(4000);
    YSizeType size = 0;
    // Passes a finger part alone, so a refusal can come only from that pointer and size. Null with
    // size 0 would mean an absent part, while null with a size of 20 is an error.
    const auto composeFingers = [&](const void* pFingers, YSizeType fingersSize) {
        return YTemplateSaveMem(pFingers, fingersSize, nullptr, 0, nullptr, 0, nullptr, 0, buffer.data(),
                                sizeOf(buffer), &size);
    };
    EXPECT_Y_ERROR(composeFingers(nullptr, 20), -11, L"pFingersTemplate is NULL", L"pFingersTemplate");
    EXPECT_Y_ERROR(composeFingers(parts.fingers.data(), 9), -10,
                   L"fingersTemplateSize is less than minimal possible value");
    EXPECT_Y_ERROR(composeFingers(parts.palms.data(), sizeOf(parts.palms)), -10,
                   L"pFingersTemplate does not specify a finger YFingerTemplate");
    // The size passed must equal the size stored in the part's own header. One byte less is
    // refused here, and one byte more is refused for irises below.
    EXPECT_Y_ERROR(composeFingers(parts.fingers.data(), sizeOf(parts.fingers) - 1), -10,
                   L"fingersTemplateSize value is not equal to finger YFingerTemplate stored size");
    // A part given with size 0 is refused without its bytes being read.
    EXPECT_Y_ERROR(composeFingers(parts.fingers.data(), 0), -10,
                   L"fingersTemplateSize value is not equal to finger YFingerTemplate stored size");

    // Finger and palm templates are both YFingerTemplate, yet each is accepted only in its own
    // slot. This is the reverse of the palm case above.
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, nullptr, 0, nullptr, 0, parts.fingers.data(), sizeOf(parts.fingers),
                                    buffer.data(), sizeOf(buffer), &size),
                   -10, L"pPalmsTemplate does not specify a palm YFingerTemplate");
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, nullptr, 30, nullptr, 0, nullptr, 0, buffer.data(), sizeOf(buffer),
                                    &size),
                   -11, L"pFacesTemplate is NULL", L"pFacesTemplate");
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, parts.irises.data(), sizeOf(parts.irises), nullptr, 0, nullptr, 0,
                                    buffer.data(), sizeOf(buffer), &size),
                   -10, L"pFacesTemplate does not specify a YFaceTemplate");
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, nullptr, 0, parts.irises.data(), sizeOf(parts.irises) + 1, nullptr, 0,
                                    buffer.data(), sizeOf(buffer), &size),
                   -10, L"irisesTemplateSize value is not equal to YIrisTemplate stored size");
    // Even a container with no parts needs 10 bytes for its header, so 9 are too few.
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, buffer.data(), 9, &size), -10,
                   L"bufferSize is less than required");
    EXPECT_Y_ERROR(YTemplateSaveMem(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 10, &size), -11,
                   L"pBuffer is NULL", L"pBuffer");
}

TEST(YTemplateMem, LocatesPartsInAnyOrder)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Bytes unknown = ytest::savedTemplate("YQT", {});
    // Stored in an order the writer would not use, with a 12-byte header and a part of unknown
    // magic in the middle. The walk must start at the stored header size and step over the unknown
    // part by its stored size.
    const Bytes saved = ytest::container({parts.palms, parts.faces, unknown, parts.fingers}, 12);
    Located located = locate(saved);
    ASSERT_EQ(located.result, 0);
    EXPECT_EQ(located.majorVersion, 1);
    EXPECT_EQ(located.size, saved.size());
    EXPECT_EQ(located.headerSize, 12);
    const long facesAt = 12 + static_cast<long>(parts.palms.size());
    const long fingersAt = facesAt + static_cast<long>(parts.faces.size() + unknown.size());
    // The slots are fixed as fingers, faces, irises, palms, whatever the stored order: fingers are
    // stored last here but still come back in slot 0.
    EXPECT_EQ(located.offsets[0], fingersAt);
    EXPECT_EQ(located.sizes[0], parts.fingers.size());
    EXPECT_EQ(located.offsets[1], facesAt);
    EXPECT_EQ(located.offsets[2], -1);
    EXPECT_EQ(located.sizes[2], 0u);
    EXPECT_EQ(located.offsets[3], 12);
    EXPECT_EQ(located.sizes[3], parts.palms.size());

    Bytes minor5 = saved;
    // The high half of the version byte is the major version and the low half the minor, so 0x15
    // is 1.5. Another minor version is accepted, while major version 2 is refused in the next
    // test.
    minor5[3] = 0x15;
    minor5.push_back(0xAB); // bytes after the stored size are ignored
    EXPECT_EQ(locate(minor5).result, 0);
    EXPECT_EQ(locate(minor5).minorVersion, 5);
    EXPECT_EQ(YTemplateCheck(saved.data(), sizeOf(saved)), 0);

    // Without part out-arguments the parts are not walked.
    Bytes twoFaces = ytest::container({parts.faces, parts.faces});
    YUInt32 size = 0;
    EXPECT_EQ(YTemplateGetPartsMem(twoFaces.data(), sizeOf(twoFaces), nullptr, nullptr, &size, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(size, twoFaces.size());
}

TEST(YTemplateMem, RefusesMalformedContainers)
{
    const ytest::SavedParts parts = ytest::savedParts();
    Bytes countZero = ytest::container({parts.faces});
    // The face part's bytes are still there, so the stored size is larger than zero parts can
    // account for.
    countZero[9] = 0;
    Bytes partTooLong = ytest::container({parts.faces});
    // Offset 14 is the container's 10-byte header plus 4, the face part's own size field. The part
    // now claims one byte more than the container has left.
    ytest::putU32(partTooLong, 14, static_cast<uint32_t>(parts.faces.size() + 1));
    Bytes noRoomForHeader = ytest::container({});
    // The bytes are extended to match the stored size of 19, otherwise the end-of-stream check
    // would fire first. One part is announced, but only 9 bytes follow the header and a part
    // header needs 10.
    noRoomForHeader.resize(19, 0);
    noRoomForHeader[4] = 19;
    noRoomForHeader[9] = 1;
    Bytes badVersion = ytest::container({});
    badVersion[3] = 0x20;
    Bytes smallHeader = ytest::container({});
    smallHeader[8] = 9;
    Bytes sizeBelowHeader = ytest::container({}, 12);
    // The header says it is 12 bytes long while the whole container claims 11.
    sizeBelowHeader[4] = 11;
    Bytes truncated = ytest::container({parts.irises});
    truncated.pop_back();
    // -13 marks content that contradicts itself or is not supported, and -15 marks input that ends
    // before the bytes it promises or before a full header.
    const ytest::RefusalCase cases[] = {
        {"second face template", ytest::container({parts.faces, parts.irises, parts.faces}), -13,
         L"More than one YFaceTemplate in a YTemplate"},
        {"second finger template", ytest::container({parts.fingers, parts.fingers}), -13,
         L"More than one finger YFingerTemplate in a YTemplate"},
        {"second iris template", ytest::container({parts.irises, parts.irises}), -13,
         L"More than one YIrisTemplate in a YTemplate"},
        {"second palm template", ytest::container({parts.palms, parts.palms}), -13,
         L"More than one palm YFingerTemplate in a YTemplate"},
        {"count 0 with parts", countZero, -13, L"YTemplate size is greater than expected"},
        {"part longer than the rest", partTooLong, -13, L"Invalid stored YTemplate size: no space for sub template"},
        {"no room for a part header", noRoomForHeader, -13,
         L"Invalid stored YTemplate size: no space for sub template header"},
        {"major version 2", badVersion, -13, L"Invalid YTemplate version"},
        {"header size 9", smallHeader, -13, L"YTemplate stored header size is less than minimal possible value"},
        {"size below the header", sizeBelowHeader, -13, L"YTemplate stored size is less than expected"},
        {"shorter than its size", truncated, -15, L"Unexpected end of stream"},
        {"nine bytes", {'Y', 'T', 0, 0x10, 9, 0, 0, 0, 9}, -15, L"Unexpected end of stream"},
        {"two bytes", {'Y', 'T'}, -15, L"Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Located located = locate(c.bytes);
        EXPECT_EQ(located.result, c.code);
        EXPECT_TRUE(ytest::hasError(c.code, c.message));
        // Past the first checks every part out-argument is cleared.
        if (c.bytes.size() >= 3) {
            // locate() seeds each pointer with the buffer start, so -1 here means the call really
            // wrote null.
            EXPECT_EQ(located.offsets[0], -1);
            EXPECT_EQ(located.sizes[3], 0u);
        }
    }

    // A part refused by its own check fails the container's.
    Bytes badFace = parts.faces;
    badFace[10 + 3] = 0x22; // the face record's major version
    const Bytes saved = ytest::container({parts.fingers, badFace});
    EXPECT_EQ(locate(saved).result, 0);
    EXPECT_EQ(YTemplateCheck(saved.data(), sizeOf(saved)), -13);
}

TEST(YTemplateMem, ClassifiesBarePartsByTheirMagic)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Bytes v3Palm = ytest::syntheticFingerRecord(true, 34);
    ytest::V2Layout v2Layout;
    v2Layout.impressionType = 12;
    const struct {
        const char* name;
        Bytes bytes;
        // The expected slot, in the order of the out-arguments. Templates and single records of
        // the same kind go to the same slot.
        int part; // 0 fingers, 1 faces, 2 irises, 3 palms; -1 refused
    } cases[] = {
        {"finger template", parts.fingers, 0},
        {"version-2 record", ytest::v2Record(v2Layout), 0},
        {"short version-3 record", {'Y', 'F', 'R', 0x30, 0, 0, 0, 0, 0, 0}, 0},
        {"three bytes of a record", {'Y', 'F', 'R'}, 0},
        {"face template", parts.faces, 1},
        {"face record", ytest::faceRecordOfBlocks(1), 1},
        {"iris template", parts.irises, 2},
        {"iris record", ytest::irisRecordOfCodes(), 2},
        {"palm template", parts.palms, 3},
        {"version-3 palm record", v3Palm, 3},
        {"other magic", {'Y', 'Q', 'T', 0x10}, -1},
        {"no Y", {'X', 'F', 'T', 0x10}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Located located = locate(c.bytes);
        if (c.part < 0) {
            EXPECT_EQ(located.result, -13);
            EXPECT_TRUE(ytest::hasError(-13, L"Invalid YTemplate format identifier"));
            continue;
        }
        ASSERT_EQ(located.result, 0);
        // There is no container header, so the version, size and header size are reported as 0.
        // That is how a caller can tell a bare part from a container.
        EXPECT_EQ(located.majorVersion, 0);
        EXPECT_EQ(located.size, 0u);
        EXPECT_EQ(located.headerSize, 0);
        for (int i = 0; i < 4; ++i) {
            // The matching slot covers the whole input from offset 0, and the other three are
            // cleared.
            EXPECT_EQ(located.offsets[i], i == c.part ? 0 : -1);
            EXPECT_EQ(located.sizes[i], i == c.part ? c.bytes.size() : 0u);
        }
    }
}

} // namespace
