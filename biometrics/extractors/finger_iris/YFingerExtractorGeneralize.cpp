// The extractor's generalisation entry points: three to ten records of one finger
// saved, compared pair by pair with a private finger record matcher and merged into one
// record.
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/finger/Generalization.h"
#include "biometrics/matchers/YFingerMatcher.h"
#include "core/YCheck.h"
#include "core/YParameters.h"

#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace {

// The public status macros are cast once here, so that the values written through pStatus and the
// comparison in YFingerExtractorGeneralize use the same YExtractionStatus type.
constexpr YExtractionStatus statusGeneralized = YExtractionStatus(YFINGEREX_STATUS_EXTRACTED);
constexpr YExtractionStatus statusTooFewMinutiae = YExtractionStatus(YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
constexpr YExtractionStatus statusNotGeneralized = YExtractionStatus(YFINGEREX_STATUS_NOT_GENERALIZED);

// A unique_ptr does not call its deleter for a null pointer, so an empty holder needs no test
// here.
struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};
using ObjectHolder = std::unique_ptr<YObject, ObjectFree>;

struct DetailsFree {
    void operator()(YFingerMatchingDetails* p) const { YFingerMatchingDetailsFree(p); }
};
using DetailsHolder = std::unique_ptr<YFingerMatchingDetails, DetailsFree>;

// The records in their saved form: the matcher compares saved records, and the merge
// rebuilds its own copies, so the caller's records stay as they are.
YResult saveRecords(YInt32 count, const HYFingerRecord* arHRecords, std::vector<std::vector<YByte>>& saved)
{
    // The saved buffers keep the order of arHRecords, so a position in saved is also the probe or
    // gallery index used for the comparison table.
    for (YInt32 i = 0; i < count; ++i) {
        YSizeType size = 0;
        Y_RETURN_IF_FAILED(YFingerRecordGetSize(arHRecords[i], 0, &size));
        // The matcher takes buffer sizes as YInt32. This bound is what lets compareAllPairs narrow
        // the sizes without losing digits.
        if (size > YSizeType(INT32_MAX)) return y::raiseGreaterThanIntMax(L"record size");
        saved.emplace_back(size);
        Y_RETURN_IF_FAILED(YFingerRecordSaveToMemory(arHRecords[i], saved.back().data(), size, 0, &size));
    }
    return Y_OK;
}

// The value travels as a bare pointer, so T has to match the parameter's own type exactly. Callers
// therefore spell T out instead of leaving it to deduction.
template <typename T>
YResult setMatcherParameter(HYFingerMatcher hMatcher, YUInt32 id, T value)
{
    return YObjectSetParameterW(hMatcher, id, &value);
}

// A matcher of the extractor's kind with the generalisation's threshold and rotation,
// every sub-record compared whatever its score.
YResult createMatcher(const FingerExtractor& extractor, ObjectHolder& matcher)
{
    HYFingerMatcher hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YFingerMatcherCreateEx(extractor.isPalm, &hMatcher));
    // The holder takes the matcher before any parameter is set, so a setting that fails below
    // still frees it.
    matcher.reset(hMatcher);
    // The extractor takes scanner profiles the matcher does not know: the matcher then
    // keeps its own.
    if (setMatcherParameter<YUInt32>(hMatcher, YFINGERM_PARAMETER_MODE, extractor.Mode) < 0) YErrorClear();
    Y_RETURN_IF_FAILED(
        setMatcherParameter<YInt32>(hMatcher, YFINGERM_PARAMETER_MATCHING_THRESHOLD, extractor.GeneralizationThreshold));
    Y_RETURN_IF_FAILED(setMatcherParameter<YByte>(hMatcher, YFINGERM_PARAMETER_MAXIMAL_ROTATION,
                                                  extractor.GeneralizationMaximalRotation));
    // The two bounds 0 and INT32_MAX leave no non-negative score outside the range.
    Y_RETURN_IF_FAILED(setMatcherParameter<YInt32>(hMatcher, YFINGERM_PARAMETER_SUB_RECORD_USE_MIN_SCORE, 0));
    return setMatcherParameter<YInt32>(hMatcher, YFINGERM_PARAMETER_SUB_RECORD_USE_MAX_SCORE, INT32_MAX);
}

// Ends an identification but does not free the matcher, which stays with generalize and is started
// again for the next probe.
struct IdentificationEnd {
    void operator()(YObject* h) const { YFingerMatcherIdentifyEnd(h); }
};

// Compares every ordered pair (probe k, gallery l), k outer, into table[k * n + l].
// Once a pair scores 0 the records cannot be merged and the rest is left uncompared.
YResult compareAllPairs(HYFingerMatcher hMatcher, const std::vector<std::vector<YByte>>& saved,
                        std::vector<DetailsHolder>& table)
{
    const YInt32 n = YInt32(saved.size());
    for (YInt32 k = 0; k < n; ++k) {
        YFingerMatchingDetails* started = nullptr;
        Y_RETURN_IF_FAILED(
            YFingerMatcherIdentifyStart(hMatcher, saved[size_t(k)].data(), YInt32(saved[size_t(k)].size()), &started));
        // Declared before the identification holder and therefore destroyed after it: the
        // identification ends first, then its details are freed, on normal and early returns
        // alike.
        const DetailsHolder room(started);
        const std::unique_ptr<YObject, IdentificationEnd> identification(hMatcher);
        YInt32 capacities[YFINGERMD_SUB_RECORD_COUNT];
        // Each gallery's details are created with the capacities that the start call chose for
        // this probe.
        for (YInt32 s = 0; s < YFINGERMD_SUB_RECORD_COUNT; ++s) capacities[s] = started->subRecords[s].pairCapacity;
        for (YInt32 l = 0; l < n; ++l) {
            // A record is not compared with itself, so the diagonal slots stay null. With n = 3
            // these are slots 0, 4 and 8.
            if (l == k) continue;
            YFingerMatchingDetails* details = nullptr;
            // Each pair gets its own details because the merge reads all the comparisons together
            // after the loops. One shared object would hold only the last pair.
            Y_RETURN_IF_FAILED(YFingerMatchingDetailsCreate(started->isPalm, capacities, &details));
            // The slot owns the details before the comparison runs, so a failure cannot leak them.
            // With n = 3, probe 1 and gallery 2 go to slot 1 * 3 + 2 = 5.
            DetailsHolder& slot = table[size_t(k * n + l)];
            slot.reset(details);
            YInt32 score = 0;
            Y_RETURN_IF_FAILED(YFingerMatcherIdentifyNext(hMatcher, saved[size_t(l)].data(),
                                                          YInt32(saved[size_t(l)].size()), details, &score));
            // A zero score is a result and not an error, hence Y_OK. The slots after this one stay
            // null.
            if (score == 0) return Y_OK;
        }
    }
    return Y_OK;
}

YResult generalize(const FingerExtractor& extractor, YInt32 recordCount, const HYFingerRecord* arHRecords,
                   YExtractionStatus* pStatus, YInt32* pBaseIndex, HYFingerRecord* pHRecord)
{
    std::vector<std::vector<YByte>> saved;
    Y_RETURN_IF_FAILED(saveRecords(recordCount, arHRecords, saved));
    ObjectHolder matcher;
    Y_RETURN_IF_FAILED(createMatcher(extractor, matcher));
    // Starts with n * n null holders, which is 9 slots for three records and 100 for ten.
    std::vector<DetailsHolder> table(size_t(recordCount) * size_t(recordCount));
    Y_RETURN_IF_FAILED(compareAllPairs(matcher.get(), saved, table));

    std::vector<y::finger::SavedRecord> buffers;
    // These entries only point into saved, which must stay alive and unchanged until the merge has
    // returned.
    for (const std::vector<YByte>& bytes : saved) buffers.push_back({bytes.data(), YSizeType(bytes.size())});
    std::vector<const YFingerMatchingDetails*> comparisons;
    for (const DetailsHolder& details : table) comparisons.push_back(details.get());
    HYFingerRecord hMade = nullptr;
    Y_RETURN_IF_FAILED(
        y::finger::GeneralizeFingerRecords(buffers.data(), {recordCount, comparisons.data()}, &hMade, pBaseIndex));
    // Taking ownership at once means that a merged record with too few minutiae is freed on return
    // instead of reaching the caller.
    ObjectHolder made(hMade);
    if (hMade == nullptr) {
        *pStatus = statusNotGeneralized;
        return Y_OK;
    }
    // The minimum applies to the main sub-record alone; a count equal to the minimum is accepted.
    if (y::instanceOf<YFingerRecord>(hMade)->subRecords[yfsrSubRecord].Minutiae.Count <
        extractor.GeneralizationMinMinutiaCount) {
        *pStatus = statusTooFewMinutiae;
        return Y_OK;
    }
    *pStatus = statusGeneralized;
    *pHRecord = made.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFingerExtractorGeneralizeEx(HYFingerExtractor hExtractor, YInt32 recordCount,
                                     const HYFingerRecord* arHRecords, YExtractionStatus* pStatus,
                                     YInt32* pBaseTemplateIndex, HYFingerRecord* pHRecord)
{
    YErrorClear();
    // The arguments are checked before the outputs are written, because the assignments below
    // dereference all three output pointers.
    Y_RETURN_IF_FAILED(
        CheckGeneralizeArguments(hExtractor, recordCount, arHRecords, pStatus, pBaseTemplateIndex, pHRecord));
    *pHRecord = nullptr;
    *pBaseTemplateIndex = -1;
    *pStatus = statusNotGeneralized;
    // The vectors above can throw, and an exception must not cross the C interface. The holders
    // have released their objects by the time the handler runs.
    try {
        return generalize(*fingerExtractorOf(hExtractor), recordCount, arHRecords, pStatus, pBaseTemplateIndex,
                          pHRecord);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}

YResult YFingerExtractorGeneralize(HYFingerExtractor hExtractor, YInt32 recordCount, const HYFingerRecord* arHRecords,
                                   HYFingerRecord* pHRecord, YInt32* pBaseTemplateIndex)
{
    // This variant has no status parameter, so the outcome is kept locally and shows only as a
    // null record.
    YExtractionStatus status = yesNone;
    Y_RETURN_IF_FAILED(
        YFingerExtractorGeneralizeEx(hExtractor, recordCount, arHRecords, &status, pBaseTemplateIndex, pHRecord));
    // Both unsuccessful outcomes give -1 here, so the index agrees with the absent record.
    if (status != statusGeneralized) *pBaseTemplateIndex = -1;
    return Y_OK;
}

} // extern "C"
