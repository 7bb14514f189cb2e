/*
 * Checks the saved form of matching details: a version byte, a 4-byte score, then for fingers,
 * faces, irises and palms a presence byte, followed by the sub-record if there is one. Details
 * come from a real verify or from hand-written bytes, pass through save and read, and are compared
 * both as fields and as bytes. Versions 1 and 2 lack the later parts, while saving writes version
 * 3. The refusal tests break single fields or cut the input and expect an error.
 */
#include "biometrics/matchers/MatchingDetailsInternal.h"
#include "biometrics/matchers/YMatcher.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"
#include "core/YParameters.h"
#include "fusion_templates.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ytest;

namespace {

struct DetailsFree {
    void operator()(YMatchingDetails* pDetails) const { YMatchingDetailsFree(pDetails); }
};
using DetailsHolder = std::unique_ptr<YMatchingDetails, DetailsFree>;

// Saves a record that is expected to be valid. The caller owns the returned buffer, so the bytes
// are copied out before YMemFree releases it.
Bytes save(const YMatchingDetails* pDetails)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YMatchingDetailsSaveToMemory(pDetails, &buffer, &size), 0);
    Bytes bytes(static_cast<const YByte*>(buffer), static_cast<const YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

// Leaves the result code to the caller, since some tests want the read to fail. On success the
// caller owns the record.
YResult read(const Bytes& bytes, YMatchingDetails** ppDetails)
{
    return YMatchingDetailsCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), ppDetails);
}

// The details of a verify of probe against gallery, with the threshold at 0.
DetailsHolder detailsOf(const Bytes& probe, const Bytes& gallery)
{
    HYMatcher matcher = nullptr;
    EXPECT_EQ(YMatcherCreate(&matcher), 0);
    const YInt32 threshold = 0;
    EXPECT_EQ(YObjectSetParameterW(matcher, Y_PARAMETER_ID(YM_PARAMETER_MATCHING_THRESHOLD, 0, 0), &threshold), 0);
    YMatchingDetails* pDetails = nullptr;
    YInt32 score = -1;
    EXPECT_EQ(YMatcherVerify(matcher, probe.data(), savedSize(probe), gallery.data(), savedSize(gallery), &pDetails,
                             &score),
              0);
    // The matcher is freed before the details are used; they are a separate object, owned by the
    // returned holder.
    YObjectFree(matcher);
    return DetailsHolder(pDetails);
}

// A saved face sub-record of no items: version, double score 0.25, probe index 0,
// item count 0.
const Bytes savedFaces = {1, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0};
// A saved iris template sub-record of no items, score 7.
const Bytes savedIrises = {1, 7, 0, 0, 0, 0};

Bytes concat(std::initializer_list<Bytes> pieces)
{
    Bytes bytes;
    for (const Bytes& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

TEST(YMatchingDetailsStream, RecordsOfEveryModalitySaveAndReadBackToTheSameBytes)
{
    const Bytes block = randomBlock(extractorBlockSize, 5);
    const Bytes fingers = savedTemplate(false, {fingerRecordAt(1, 21), fingerRecordAt(2, 22)});
    const IrisCodes eye = randomIrisCodes(4);
    // The container's slots follow the order fingers, faces, irises, palms. The last slot is empty
    // on both sides, which is why palms is null below.
    const Bytes probe = containerOf({fingers, faceTemplateOf(block), irisTemplate({irisRecordOf(eye)}), {}});
    const Bytes gallery = containerOf({fingers, faceTemplateAgreeingOn(block, faceBits080),
                                       irisTemplate({irisRecordOf(genuineCodes(eye, 1, 0.2, 9))}), {}});
    const DetailsHolder details = detailsOf(probe, gallery);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(details->fingers, nullptr);
    ASSERT_NE(details->faces, nullptr);
    ASSERT_NE(details->irises, nullptr);
    EXPECT_EQ(details->palms, nullptr);
    const Bytes saved = save(details.get());
    EXPECT_EQ(saved[0], 3);
    YMatchingDetails* pRead = nullptr;
    ASSERT_EQ(read(saved, &pRead), 0);
    DetailsHolder readBack(pRead);
    EXPECT_EQ(readBack->score, details->score);
    EXPECT_EQ(readBack->fingers->score, details->fingers->score);
    EXPECT_EQ(readBack->faces->score, details->faces->score);
    EXPECT_EQ(readBack->irises->items[0].score, details->irises->items[0].score);
    // Saving again and comparing bytes also covers the fields that are not compared one by one
    // above.
    EXPECT_EQ(save(readBack.get()), saved);

    const Bytes palms = savedTemplate(true, {palmRecordAt(21, palmMinutiae(31, 120, 2400))});
    const DetailsHolder palmDetails = detailsOf(palms, palms);
    ASSERT_NE(palmDetails->palms, nullptr);
    // An absent part takes one byte, so with the score in bytes 1 to 4 the presence bytes sit at
    // 5, 6, 7 and 8.
    const Bytes savedPalms = save(palmDetails.get());
    // Version, score, then no fingers, faces or irises, and the palms.
    EXPECT_EQ(Bytes(savedPalms.begin() + 5, savedPalms.begin() + 9), (Bytes{0, 0, 0, 1}));
    ASSERT_EQ(read(savedPalms, &pRead), 0);
    readBack.reset(pRead);
    EXPECT_EQ(readBack->palms->isPalm, Y_TRUE);
    EXPECT_EQ(save(readBack.get()), savedPalms);

    // Clearing keeps the sub-records and zeroes them.
    y::matchers::YMatchingDetailsClear(readBack.get());
    EXPECT_EQ(readBack->score, 0);
    EXPECT_EQ(readBack->palms->score, 0);
    // The index goes to -1, not 0, because 0 would name the first gallery record.
    EXPECT_EQ(readBack->palms->items[0].galleryRecordIndex, -1);
}

TEST(YMatchingDetailsStream, OlderVersionsReadWithoutIrisesAndPalms)
{
    YMatchingDetails* pRead = nullptr;
    // Version 1 ends after the faces.
    ASSERT_EQ(read(concat({{1, 20, 0, 0, 0, 0, 1}, savedFaces}), &pRead), 0);
    DetailsHolder v1(pRead);
    EXPECT_EQ(v1->score, 20);
    EXPECT_EQ(v1->fingers, nullptr);
    ASSERT_NE(v1->faces, nullptr);
    EXPECT_EQ(v1->faces->score, 0.25);
    EXPECT_EQ(v1->irises, nullptr);
    EXPECT_EQ(v1->palms, nullptr);
    // Version 2 after the irises.
    ASSERT_EQ(read(concat({{2, 20, 0, 0, 0, 0, 1}, savedFaces, {1}, savedIrises}), &pRead), 0);
    DetailsHolder v2(pRead);
    ASSERT_NE(v2->irises, nullptr);
    EXPECT_EQ(v2->irises->score, 7);
    // Palms are null here, and the save below turns that into a single added 0 byte. Apart from it
    // and the version byte, the output equals the version 2 input.
    EXPECT_EQ(v2->palms, nullptr);
    // Written back, both are version 3 with the absent parts marked.
    EXPECT_EQ(save(v2.get()), concat({{3, 20, 0, 0, 0, 0, 1}, savedFaces, {1}, savedIrises, {0}}));

    // On a stream the reader stops after its record.
    const Bytes twice = concat({{1, 1, 0, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0, 0, 0, 0}});
    // The records are 7 and 9 bytes long. If the version 1 read looked for iris and palm presence
    // bytes, it would eat into the second record, whose first byte is 3.
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(twice.data(), twice.size(), &stream), 0);
    for (YInt32 score : {1, 2}) {
        ASSERT_EQ(YMatchingDetailsReadFromStream(stream, &pRead), 0);
        EXPECT_EQ(pRead->score, score);
        YMatchingDetailsFree(pRead);
    }
    YObjectFree(stream);
}

TEST(YMatchingDetailsStream, RefusesFieldsOutOfRange)
{
    // A palm sub-record of no items, and a finger one.
    const Bytes savedPalmsPart = {2, 1, 0, 0, 0, 0, 0};
    // Differs from the palm one in the second byte alone, 0 in place of 1, so the two swapped
    // cases below must be refused on that flag.
    const Bytes savedFingersPart = {2, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The negative score puts 0x80 in the top byte of a little-endian int32, giving -2147483648. A
    // presence byte is 0 or 1, so 2 is the nearest bad value. In the last case the outer version 2
    // is accepted and the iris sub-record's own version 2 is refused, where savedIrises carries 1.
    const Case cases[] = {
        {"version 0", {0, 0, 0, 0, 0, 0, 0}},
        {"version 4", {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative score", {3, 0, 0, 0, 0x80, 0, 0, 0, 0}},
        {"fingers presence 2", {3, 0, 0, 0, 0, 2, 0, 0, 0}},
        {"faces presence 2", {3, 0, 0, 0, 0, 0, 2, 0, 0}},
        {"irises presence 2", {3, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"palms presence 2", {3, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"palm record as fingers", concat({{3, 0, 0, 0, 0, 1}, savedPalmsPart, {0, 0, 0}})},
        {"finger record as palms", concat({{3, 0, 0, 0, 0, 0, 0, 0, 1}, savedFingersPart})},
        {"bad nested version", concat({{2, 0, 0, 0, 0, 0, 0, 1}, {2, 7, 0, 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable's own address serves as a non-null marker that is never dereferenced. It
        // shows that a failed read leaves the output alone, which a null start could not tell from
        // setting it to null.
        YMatchingDetails* pRead = reinterpret_cast<YMatchingDetails*>(&pRead);
        YMatchingDetails* const untouched = pRead;
        EXPECT_Y_ERROR(read(c.bytes, &pRead), Y_ERROR_FORMAT, L"Argument is of invalid format");
        EXPECT_EQ(pRead, untouched);
    }
    const Bytes whole = concat({{3, 0, 0, 0, 0, 0, 1}, savedFaces, {1}, savedIrises, {1}, savedPalmsPart});
    // Tries every cut from 0 to 33 of the 34 bytes. Version 3 needs the palms part too, so no
    // shorter prefix is a complete record.
    for (size_t size = 0; size < whole.size(); ++size) {
        YMatchingDetails* pRead = nullptr;
        EXPECT_LT(read(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)), &pRead), 0) << size;
        EXPECT_EQ(pRead, nullptr);
    }
    YMatchingDetails* pRead = nullptr;
    ASSERT_EQ(read(whole, &pRead), 0);
    YMatchingDetailsFree(pRead);
    EXPECT_EQ(YMatchingDetailsReadFromStream(nullptr, &pRead), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YMatchingDetailsCreateFromMemory(whole.data(), whole.size(), nullptr), Y_ERROR_ARGUMENT_NULL);
}

TEST(YMatchingDetailsStream, WritingRefusesBadFields)
{
    YMatchingDetails* pDetails = nullptr;
    const Bytes palmsAsFingers = {3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(read(palmsAsFingers, &pDetails), 0);
    DetailsHolder details(pDetails);
    void* buffer = nullptr;
    YSizeType size = 0;
    // Moves the palm sub-record into the fingers slot and leaves palms null. The reader refuses
    // such bytes, so the state has to be made in memory. It is swapped back afterwards so that the
    // next refusal is due to the score alone.
    std::swap(details->fingers, details->palms);
    EXPECT_EQ(YMatchingDetailsSaveToMemory(details.get(), &buffer, &size), Y_ERROR_ARGUMENT);
    std::swap(details->fingers, details->palms);
    details->score = -1;
    EXPECT_EQ(YMatchingDetailsSaveToMemory(details.get(), &buffer, &size), Y_ERROR_ARGUMENT);
    // Valid again, so the two saves below can fail only on their null arguments.
    details->score = 0;
    EXPECT_EQ(YMatchingDetailsSaveToMemory(details.get(), nullptr, &size), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YMatchingDetailsSaveToMemory(details.get(), &buffer, nullptr), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(YMatchingDetailsWriteToStream(nullptr, nullptr), Y_ERROR_ARGUMENT_NULL);
    YMatchingDetailsFree(nullptr);
}

} // namespace
