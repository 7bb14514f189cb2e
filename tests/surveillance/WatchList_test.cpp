/*
 * Exercises the watch list directly, partly through its public fields, so the tests depend on its
 * layout as well as its functions. The first two tests edit a list and check order, ids and
 * refusals. The fixture tests enrol templates built to reach a chosen score against one probe, run
 * an identification and compare the scores and ids that come back. The last test runs an
 * identification on a second thread and uses the list's lock to time an add against it.
 */
#include "surveillance/WatchList.h"

#include "biometrics/matchers/YMatcher.h"
#include "core/YObject.h"
#include "core/YParameters.h"
#include "support/error_assertions.h"
#include "track_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace ytest;

// The tests only compare ids, so small integers cast to pointers are enough. Nothing lies behind
// them and they must not be dereferenced.
void* idOf(uintptr_t value) { return reinterpret_cast<void*>(value); }

// The call without a buffer gives the count that sizes the vector, so the list must not change
// between the two calls.
std::vector<void*> idsOf(WatchList& list)
{
    std::vector<void*> ids(static_cast<size_t>(WatchListGetTemplateIds(&list, nullptr)));
    EXPECT_EQ(WatchListGetTemplateIds(&list, ids.data()), static_cast<YResult>(ids.size()));
    return ids;
}

TEST(WatchListTest, KeepsTemplatesInInsertionOrderUnderDistinctIds)
{
    WatchList list;
    const YByte bytes[3] = {1, 2, 3};
    // The ids are out of numeric order, so a list that sorted them would give 3, 5, 7 and fail the
    // next check.
    for (uintptr_t id : {7u, 3u, 5u}) ASSERT_EQ(WatchListAdd(&list, bytes, 3, idOf(id)), 0);
    EXPECT_EQ(idsOf(list), (std::vector<void*>{idOf(7), idOf(3), idOf(5)}));
    EXPECT_EQ(list.nodes.back().size, 3);
    EXPECT_NE(list.nodes.back().bytes, bytes); // a copy

    // Id 3 sits in the middle of the list, so comparing with the first or last entry alone would
    // miss the duplicate.
    EXPECT_Y_ERROR(WatchListAdd(&list, bytes, 3, idOf(3)), Y_ERROR_INVALID_OPERATION,
                   L"Template with the specified templateId already exists", nullptr);
    EXPECT_EQ(WatchListGetTemplateIds(&list, nullptr), 3);

    EXPECT_EQ(WatchListRemove(&list, idOf(3)), 0);
    EXPECT_EQ(WatchListRemove(&list, idOf(3)), Y_ERROR_ARGUMENT);
    EXPECT_EQ(WatchListRemove(&list, nullptr), Y_ERROR_ARGUMENT);
    EXPECT_EQ(idsOf(list), (std::vector<void*>{idOf(7), idOf(5)}));
    // A removed id may come back, at the end.
    EXPECT_EQ(WatchListAdd(&list, bytes, 3, idOf(3)), 0);
    EXPECT_EQ(idsOf(list), (std::vector<void*>{idOf(7), idOf(5), idOf(3)}));

    EXPECT_EQ(WatchListRemoveAll(&list), 0);
    EXPECT_EQ(WatchListGetTemplateIds(&list, nullptr), 0);
    EXPECT_EQ(WatchListAdd(&list, bytes, 3, idOf(7)), 0);
}

TEST(WatchListTest, RefusesTemplatesThatDoNotDescribeTheirBytes)
{
    WatchList list;
    const YByte bytes[4] = {};
    struct Case {
        const void* bytes;
        YInt32 size;
        void* id;
        YResult code;
        const wchar_t* message;
        const wchar_t* parameter;
    };
    // The second row has two faults, a null pointer and a negative size, and expects the size
    // error: the size is checked before the pointer. The third row needs its size of 4, because
    // null with size 0 is accepted below.
    const Case cases[] = {
        {bytes, -1, idOf(1), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"size is less than zero", L"size"},
        {nullptr, -12, idOf(1), Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"size is less than zero", L"size"},
        {nullptr, 4, idOf(1), Y_ERROR_ARGUMENT_NULL, L"pTemplate is NULL", L"pTemplate"},
        {bytes, 4, nullptr, Y_ERROR_ARGUMENT_NULL, L"templateId cannot be NULL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_Y_ERROR(WatchListAdd(&list, c.bytes, c.size, c.id), c.code, c.message, c.parameter);
    }
    EXPECT_EQ(WatchListGetTemplateIds(&list, nullptr), 0);
    // No bytes at all is a template that will simply never match.
    EXPECT_EQ(WatchListAdd(&list, nullptr, 0, idOf(1)), 0);
    EXPECT_EQ(list.nodes.front().size, 0);
}

class WatchListIdentifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(YMatcherCreate(&matcher), 0);
        probe = makeFaceTemplate(probeBlock);
    }
    void TearDown() override
    {
        YObjectFree(probe);
        YObjectFree(matcher);
    }

    // The saved bytes die when this helper returns, so later identifications rely on the list's
    // own copy. A failed ASSERT leaves only this helper, not the test that called it.
    void add(YInt32 score, uintptr_t id)
    {
        const Bytes saved = galleryTemplateScoring(probeBlock, score);
        ASSERT_EQ(WatchListAdd(&list, saved.data(), savedSize(saved), idOf(id)), 0);
    }

    // The array starts with score -1 and id 99 so that untouched entries show. With two matches
    // and room for ten, entries 2 to 9 must read score 0, which means the call writes past the
    // count. The result is then cut to the count, with max guarding the resize if count is still
    // -1.
    std::vector<YsedMatch> identify(YInt32 maxMatches)
    {
        std::vector<YsedMatch> matches(static_cast<size_t>(maxMatches), YsedMatch{-1, idOf(99)});
        YInt32 count = -1;
        EXPECT_EQ(WatchListIdentify(&list, matcher, probe, maxMatches, matches.data(), &count), 0);
        for (YInt32 index = count; index < maxMatches; ++index) EXPECT_EQ(matches[index].Score, 0);
        matches.resize(static_cast<size_t>(std::max(count, 0)));
        return matches;
    }

    const Bytes probeBlock = randomBlock(extractorBlockSize, 11);
    WatchList list;
    HYMatcher matcher = nullptr;
    HYFaceTemplate probe = nullptr;
};


// The template scoring 0 is left out even when there is room for ten. The 70 is added last yet
// comes first, and with room for two it pushes out the 55.
TEST_F(WatchListIdentifyTest, KeepsTheBestNonZeroScoresHighestFirst)
{
    add(60, 1);
    add(0, 2);
    add(55, 3);
    EXPECT_EQ(scoresAndIds(identify(10)), (Matches{{60, 1}, {55, 3}}));
    EXPECT_EQ(scoresAndIds(identify(1)), (Matches{{60, 1}}));
    add(70, 4);
    EXPECT_EQ(scoresAndIds(identify(2)), (Matches{{70, 4}, {60, 1}}));
}

TEST_F(WatchListIdentifyTest, EmptyListGivesNoMatchAndNoTemplateAFailure)
{
    EXPECT_TRUE(identify(10).empty());

    add(60, 1);
    // Recognisable values in the array and the count show that a refused call writes to neither.
    YsedMatch matches[2] = {{5, idOf(5)}, {6, idOf(6)}};
    YInt32 count = 7;
    EXPECT_Y_ERROR(WatchListIdentify(&list, matcher, nullptr, 2, matches, &count), Y_ERROR_ARGUMENT_NULL,
                   L"hTemplate is NULL", L"hTemplate");
    EXPECT_EQ(count, 7);
    EXPECT_EQ(matches[0].Score, 5);
    // A template that the matcher cannot read scores 0.
    const YByte garbage[16] = {'Y', 'A', 'T'};
    ASSERT_EQ(WatchListAdd(&list, garbage, 16, idOf(2)), 0);
    EXPECT_EQ(scoresAndIds(identify(10)), (Matches{{60, 1}}));
}

// An identification holds the list for its whole run: adding waits until it is over.
TEST_F(WatchListIdentifyTest, AddingDuringAnIdentificationReturnsAfterIt)
{
    // Enough impostors that an identification lasts long enough to be caught running.
    const Bytes impostor = galleryTemplateScoring(probeBlock, 0);
    for (uintptr_t id = 1; id <= 2000; ++id) ASSERT_EQ(WatchListAdd(&list, impostor.data(), savedSize(impostor), idOf(id)), 0);
    const Bytes genuine = galleryTemplateScoring(probeBlock, 60);

    // The identification may finish before this thread sees the lock taken, so the race is tried
    // up to 50 times. The final check on caught keeps the test from passing without having met it.
    bool caught = false;
    for (int attempt = 0; attempt < 50 && !caught; ++attempt) {
        std::atomic<bool> done{false};
        YInt32 count = -1;
        YsedMatch best{};
        std::thread identification([&] {
            WatchListIdentify(&list, matcher, probe, 1, &best, &count);
            done = true;
        });
        while (!done && list.lock.try_lock()) list.lock.unlock();
        // The polling loop ends either because the run is over or because the lock was taken. Only
        // the second case, with done still false, is worth testing.
        if (!done) {
            caught = true;
            ASSERT_EQ(WatchListAdd(&list, genuine.data(), savedSize(genuine), idOf(5000)), 0);
            // The identification has ended its matcher's run before the add got the list:
            // the matcher takes parameters again (it refuses them while identifying), and
            // this thread may touch it since the list's lock ordered the two.
            const YInt32 threshold = 48;
            EXPECT_EQ(YObjectSetParameterWithPartW(matcher, 0, Y_PARAMETER_ID(YM_PARAMETER_MATCHING_THRESHOLD, 0, 0),
                                                   &threshold),
                      0);
        }
        // The thread writes count and best, which are locals of this loop pass, so it must be
        // joined before count is read and before they go out of scope. A count of 1 would mean
        // that the late template scoring 60 had been seen.
        identification.join();
        // The identification saw the list as it was when it began.
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(caught);
}

} // namespace
