// The template container object: its part slots, the build from saved bytes with its
// read info, saving and the refusals of every add.
#include "biometrics/templates/YTemplate.h"

#include "support/error_assertions.h"
#include "template_parts.h"

#include <memory>

namespace {

using ytest::Bytes;

using ytest::Object;

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

Object newContainer()
{
    HYTemplate hTemplate = nullptr;
    EXPECT_EQ(YTemplateCreate(&hTemplate), 0);
    return Object(hTemplate);
}

// A failed build is recorded but does not stop the test, since gtest's ASSERT macros need a
// function returning void. The result then wraps whatever handle the call left.
Object fromMemory(const Bytes& bytes, YTemplateFlags flags = 0, YTemplateReadInfo* pReadInfo = nullptr)
{
    HYTemplate hTemplate = nullptr;
    EXPECT_EQ(YTemplateCreateFromMemory(bytes.data(), sizeOf(bytes), flags, pReadInfo, &hTemplate), 0);
    return Object(hTemplate);
}

Bytes save(const Object& container, YTemplateFlags flags = 0)
{
    return ytest::savedBytes(container.get(), flags, YTemplateGetSize, YTemplateSaveToMemory);
}

YInt32 recordCountOfFaces(const Object& container)
{
    HYFaceTemplate hFaces = nullptr;
    EXPECT_EQ(YTemplateGetFaces(container.get(), &hFaces), 0);
    // Stays -1 when the container has no face part, which keeps that case apart from a face
    // template holding 0 records.
    YInt32 count = -1;
    if (hFaces != nullptr) {
        EXPECT_EQ(YFaceTemplateGetRecordCount(hFaces, &count), 0);
    }
    return count;
}

TEST(YTemplate, EmptyContainerSavesToTenBytes)
{
    const Object container = newContainer();
    YSizeType size = 0;
    EXPECT_EQ(YTemplateGetSize(container.get(), 0, &size), 0);
    EXPECT_EQ(size, 10u);
    // The magic is two letters and a zero byte, so the header has the same 10-byte layout as a
    // part's: version at 3, size at 4, header size at 8 and count at 9.
    EXPECT_EQ(save(container), (Bytes{'Y', 'T', 0, 0x10, 0x0A, 0, 0, 0, 0x0A, 0}));

    Bytes buffer(9);
    EXPECT_Y_ERROR(YTemplateSaveToMemory(container.get(), buffer.data(), 9, 0, &size), -10,
                   L"bufferSize is less than required");
    // A size of 0 with a real buffer is refused as too small; it is not taken as a request for the
    // required size.
    EXPECT_Y_ERROR(YTemplateSaveToMemory(container.get(), buffer.data(), 0, 0, &size), -10,
                   L"bufferSize is less than required");
    EXPECT_Y_ERROR(YTemplateSaveToMemory(container.get(), nullptr, 10, 0, &size), -11, L"pBuffer is NULL",
                   L"pBuffer");
    EXPECT_Y_ERROR(YTemplateSaveToMemory(container.get(), nullptr, 0, 0, nullptr), -11, L"pSize is NULL", L"pSize");
    EXPECT_Y_ERROR(YTemplateGetSize(nullptr, 0, &size), -11, L"hTemplate is NULL", L"hTemplate");
    HYFaceTemplate hFaces = nullptr;
    ASSERT_EQ(YTemplateAddFaces(container.get(), &hFaces), 0);
    // A handle of the wrong kind gives -10, while a null handle gives -11, so callers can tell the
    // two mistakes apart.
    EXPECT_Y_ERROR(YTemplateGetSize(hFaces, 0, &size), -10, L"hTemplate type is not the one that is expected",
                   L"hTemplate");
    EXPECT_Y_ERROR(YTemplateGetFaces(container.get(), nullptr), -11, L"pValue is NULL", L"pValue");
}

TEST(YTemplate, EveryModalitySavesChecksAndReadsBack)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Object container = newContainer();
    HYObject hPart = nullptr;
    // Added out of the writers' order.
    ASSERT_EQ(YTemplateAddPalmsFromMemory(container.get(), parts.palms.data(), sizeOf(parts.palms), 0, &hPart), 0);
    ASSERT_EQ(YTemplateAddIrisesFromMemory(container.get(), parts.irises.data(), sizeOf(parts.irises), 0, &hPart), 0);
    ASSERT_EQ(YTemplateAddFacesFromMemory(container.get(), parts.faces.data(), sizeOf(parts.faces), 0, &hPart), 0);
    ASSERT_EQ(YTemplateAddFingersFromMemory(container.get(), parts.fingers.data(), sizeOf(parts.fingers), 0, &hPart),
              0);
    HYObject owner = nullptr;
    // hPart was overwritten by each add, so this checks the owner of the fingers, the last part
    // added.
    EXPECT_EQ(YObjectGetOwner(hPart, &owner), 0);
    EXPECT_EQ(owner, container.get());

    const Bytes saved = save(container);
    // The saved order is fixed by the slots and not by the order of the calls: palms were added
    // first and come last.
    EXPECT_EQ(saved, ytest::container({parts.fingers, parts.faces, parts.irises, parts.palms}));
    EXPECT_EQ(YTemplateCheck(saved.data(), sizeOf(saved)), 0);

    const void* located[4] = {};
    YSizeType sizes[4] = {};
    ASSERT_EQ(YTemplateGetPartsMem(saved.data(), sizeOf(saved), nullptr, nullptr, nullptr, nullptr, &located[0],
                                   &sizes[0], &located[1], &sizes[1], &located[2], &sizes[2], &located[3], &sizes[3]),
              0);
    // Starts after the 10-byte header and moves on by each part's size. Every part must begin
    // where the one before it ended, and the last must end at the end of the bytes, so there are
    // no gaps.
    size_t offset = 10;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(located[i], saved.data() + offset);
        offset += sizes[i];
    }
    EXPECT_EQ(offset, saved.size());

    YTemplateReadInfo info{};
    const Object reread = fromMemory(saved, 0, &info);
    EXPECT_EQ(save(reread), saved);
    EXPECT_EQ(info.majorVersion, 1);
    EXPECT_EQ(info.size, saved.size());
    EXPECT_EQ(info.headerSize, 10);
    // Asserted because a null pointer here would crash the reads through it further down.
    ASSERT_NE(info.fingers, nullptr);
    ASSERT_NE(info.palms, nullptr);
    ASSERT_NE(info.irises, nullptr);
    EXPECT_EQ(info.fingers->recordCount, 2);
    EXPECT_EQ(info.palms->records[0].majorVersion, 3);
    EXPECT_EQ(info.faces->size, parts.faces.size());
    // Clears all four part pointers, so everything read through them has to be checked before
    // this. Null is accepted and does nothing.
    EXPECT_EQ(YTemplateReadInfoDispose(&info), 0);
    EXPECT_EQ(info.fingers, nullptr);
    EXPECT_EQ(info.faces, nullptr);
    EXPECT_EQ(info.irises, nullptr);
    EXPECT_EQ(info.palms, nullptr);
    EXPECT_EQ(YTemplateReadInfoDispose(nullptr), 0);

    HYTemplate hClone = nullptr;
    ASSERT_EQ(YTemplateClone(reread.get(), &hClone), 0);
    const Object clone(hClone);
    EXPECT_EQ(save(clone), saved);
    // The flags reach every part: the first record of each.
    EXPECT_EQ(save(clone, ytfFirstRecordOnly).size(), saved.size() - (parts.fingers.size() - 10) / 2);

    ASSERT_EQ(YTemplateRemoveFaces(clone.get()), 0);
    // Removing a part that is already gone succeeds, so callers need not look first.
    ASSERT_EQ(YTemplateRemoveFaces(clone.get()), 0);
    EXPECT_EQ(save(clone), ytest::container({parts.fingers, parts.irises, parts.palms}));
    ASSERT_EQ(YTemplateClear(clone.get()), 0);
    EXPECT_EQ(save(clone).size(), 10u);
}

TEST(YTemplate, BarePartsBuildContainersOfOnePart)
{
    YTemplateReadInfo info{};
    // A single face record is wrapped twice, in a face template and then in a container. Neither
    // had a header in the input, so both report major version 0.
    const Object faces = fromMemory(ytest::faceRecordOfBlocks(1), 0, &info);
    EXPECT_EQ(recordCountOfFaces(faces), 1);
    EXPECT_EQ(info.majorVersion, 0);
    ASSERT_NE(info.faces, nullptr);
    EXPECT_EQ(info.faces->majorVersion, 0);
    EXPECT_EQ(info.fingers, nullptr);
    YTemplateReadInfoDispose(&info);

    const Bytes palmRecord = ytest::syntheticFingerRecord(true, 35);
    const Object palms = fromMemory(palmRecord);
    HYFingerTemplate hPalms = nullptr, hFingers = nullptr;
    ASSERT_EQ(YTemplateGetPalms(palms.get(), &hPalms), 0);
    ASSERT_EQ(YTemplateGetFingers(palms.get(), &hFingers), 0);
    // An absent part is not an error: the getter returns 0 and sets the handle to null, so callers
    // must test the handle and not only the result.
    EXPECT_EQ(hFingers, nullptr);
    ASSERT_NE(hPalms, nullptr);
    YInt32 isPalm = 0;
    EXPECT_EQ(YFingerTemplateIsPalm(hPalms, &isPalm), 0);
    EXPECT_EQ(isPalm, 1);
    // Saving adds the headers the bare record did not have, one for the palm template and one for
    // the container.
    EXPECT_EQ(save(palms), ytest::container({ytest::palmTemplate({palmRecord})}));
}

TEST(YTemplate, RefusedBuildLeavesNothing)
{
    const ytest::SavedParts parts = ytest::savedParts();
    // The bad part is third, so fingers and faces with their read info come before the failure.
    // Both pointers must be null again afterwards, or the caller would be left with a half-filled
    // result.
    Bytes badIris = parts.irises;
    badIris[10 + 11] = 3; // eye position
    const Bytes saved = ytest::container({parts.fingers, parts.faces, badIris});
    YTemplateReadInfo info{};
    HYTemplate hTemplate = reinterpret_cast<HYTemplate>(1);
    EXPECT_Y_ERROR(YTemplateCreateFromMemory(saved.data(), sizeOf(saved), 0, &info, &hTemplate), -13,
                   L"Invalid eye position stored in YIrisRecord");
    EXPECT_EQ(hTemplate, nullptr);
    EXPECT_EQ(info.fingers, nullptr);
    EXPECT_EQ(info.faces, nullptr);
    EXPECT_EQ(info.irises, nullptr);
    // This message names no argument, unlike the pointer checks of most other calls here.
    EXPECT_Y_ERROR(YTemplateCreateFromMemory(nullptr, 10, 0, &info, &hTemplate), -11, L"Argument is NULL");
}

TEST(YTemplate, AddRefusals)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Object container = newContainer();
    // hSecond starts non-null so that the refused add can be seen to write null.
    HYFaceTemplate hFirst = nullptr, hSecond = reinterpret_cast<HYFaceTemplate>(1);
    ASSERT_EQ(YTemplateAddFacesEx(container.get(), ytfReusable, &hFirst), 0);
    EXPECT_Y_ERROR(YTemplateAddFaces(container.get(), &hSecond), -7, L"YTemplate already contains faces");
    EXPECT_EQ(hSecond, nullptr);
    HYFaceTemplate hFaces = nullptr;
    ASSERT_EQ(YTemplateGetFaces(container.get(), &hFaces), 0);
    // The refused second add left the first face template in its slot.
    EXPECT_EQ(hFaces, hFirst);

    HYFingerTemplate hPart = reinterpret_cast<HYFingerTemplate>(1);
    // The slot is still empty here, so the refusal is about the kind of template and not about an
    // occupied slot. The add of fingers just below succeeds, which shows that nothing was left
    // behind.
    EXPECT_Y_ERROR(YTemplateAddFingersFromMemory(container.get(), parts.palms.data(), sizeOf(parts.palms), 0, &hPart),
                   -10, L"Can not add palm YFingerTemplate as fingers to the YTemplate");
    EXPECT_EQ(hPart, nullptr);
    HYFingerTemplate hFingers = nullptr, hPalms = nullptr;
    ASSERT_EQ(YTemplateAddFingers(container.get(), &hFingers), 0);
    EXPECT_Y_ERROR(YTemplateAddPalmsCopy(container.get(), hFingers, &hPart), -10,
                   L"Can not add finger YFingerTemplate as palms to the YTemplate");
    EXPECT_Y_ERROR(YTemplateAddFingers(container.get(), &hPart), -7, L"YTemplate already contains fingers");
    ASSERT_EQ(YTemplateAddPalms(container.get(), &hPalms), 0);
    EXPECT_Y_ERROR(YTemplateAddPalms(container.get(), &hPart), -7, L"YTemplate already contains palms");
    HYIrisTemplate hIrises = nullptr;
    ASSERT_EQ(YTemplateAddIrises(container.get(), &hIrises), 0);
    // The bytes are valid, so only the occupied slot can be the reason. A part has to be removed
    // before another can take its place.
    EXPECT_Y_ERROR(YTemplateAddIrisesFromMemory(container.get(), parts.irises.data(), sizeOf(parts.irises), 0,
                                                &hPart),
                   -7, L"YTemplate already contains irises");

    // A palm template copied into another container's palms slot.
    const Object other = newContainer();
    ASSERT_EQ(YTemplateAddPalmsCopy(other.get(), hPalms, &hPart), 0);
    // The copy is a new object, so each container has a palm template of its own.
    EXPECT_NE(hPart, hPalms);

    // Both pointers are null, and the source is the one reported, so it is checked first.
    EXPECT_Y_ERROR(YTemplateAddFacesCopy(other.get(), nullptr, nullptr), -11, L"hSrcFaces is NULL", L"hSrcFaces");
    EXPECT_Y_ERROR(YTemplateAddIrises(other.get(), nullptr), -11, L"pHIrises is NULL", L"pHIrises");
    EXPECT_Y_ERROR(YTemplateAddFingersCopy(other.get(), hFingers, nullptr), -11, L"pHFingers is NULL", L"pHFingers");
    EXPECT_Y_ERROR(YTemplateAddPalmsCopy(nullptr, hPalms, &hPart), -11, L"hTemplate is NULL", L"hTemplate");
}

TEST(YTemplate, SaveReportsThePartThatRunsOutOfRoom)
{
    const ytest::SavedParts parts = ytest::savedParts();
    const Object container = newContainer();
    HYFaceTemplate hFaces = nullptr;
    ASSERT_EQ(YTemplateAddFacesFromMemory(container.get(), parts.faces.data(), sizeOf(parts.faces), 0, &hFaces), 0);
    // One byte short: the container needs its 10-byte header plus the faces, and this has room for
    // 9 plus the faces. The header fits, so the refusal comes from saving the face part, with a
    // message that differs from the "less than required" given for a buffer of 9 bytes.
    Bytes buffer(parts.faces.size() + 9);
    YSizeType size = 0;
    EXPECT_Y_ERROR(YTemplateSaveToMemory(container.get(), buffer.data(), sizeOf(buffer), 0, &size), -10,
                   L"bufferSize is invalid", L"bufferSize");
}

} // namespace
