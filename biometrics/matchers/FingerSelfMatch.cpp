#include "biometrics/matchers/FingerSelfMatch.h"

#include "biometrics/matchers/FingerMatcherInternal.h"
#include "biometrics/matchers/FingerMatchingDetailsInternal.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"
#include "core/YMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace y::matchers {

namespace {

void clearEntry(YFingerSubRecordMatchingDetails& entry)
{
    entry = {};
    entry.pairCount = -1;
    entry.pairCapacity = -1;
    entry.score = -1;
    entry.consistentPairCount = -1;
}

bool takesPart(const FingerMatcherParams& params, const YFingerRecord& record, int kind)
{
    if (kind == 0) return params.UseSubRecord != 0;
    const YInt32 bit = 1 << (kind - 1);
    return (params.UsedSubRecords & bit) != 0 && (record.subRecordFlags & bit) != 0;
}

// A copy of a working result with a pair list of its own, none when it has no pairs.
YResult copySubRecordMatch(const YFingerSubRecordMatchingDetails& from, YFingerSubRecordMatchingDetails& to)
{
    clearEntry(to);
    YFingerMinutiaPair* pairs = nullptr;
    if (from.pairCount >= 0) {
        void* block = nullptr;
        const YSizeType bytes = YSizeType(std::max<YInt32>(from.pairCount, 1)) * sizeof(YFingerMinutiaPair);
        Y_RETURN_IF_FAILED(YMemAlloc(bytes, &block));
        pairs = static_cast<YFingerMinutiaPair*>(block);
        if (from.pairCount > 0) std::memcpy(pairs, from.pairs, size_t(from.pairCount) * sizeof(YFingerMinutiaPair));
    }
    to = from;
    to.pairs = pairs;
    to.pairCapacity = from.pairCount;
    return Y_OK;
}

struct DetailsFree {
    void operator()(YFingerMatchingDetails* p) const { YFingerMatchingDetailsFree(p); }
};

// Compares probe kind `probe` with every gallery kind that takes part into the working
// results, then copies them into the table's row.
YResult matchSubRecordAgainstAll(FingerMatchWorkspace& workspace, const FingerMatcherParams& params,
                                 YByte maximalRotation, int probe, YFingerMatchingDetails& working,
                                 YFingerSubRecordMatchingDetails* row)
{
    const YFingerRecord& record = *templates::fingerRecordOf(workspace.probeRecord);
    Y_RETURN_IF_FAILED(YFingerMatchingDetailsClear(&working));
    if (takesPart(params, record, probe) && workspace.probe[probe].present) {
        for (int gallery = 0; gallery < selfMatchKinds; ++gallery) {
            if (!takesPart(params, record, gallery)) continue;
            Y_RETURN_IF_FAILED(compareSubRecords(workspace, params, maximalRotation, probe, gallery, true,
                                                 working.subRecords[gallery]));
        }
    }
    for (int gallery = 0; gallery < selfMatchKinds; ++gallery)
        Y_RETURN_IF_FAILED(copySubRecordMatch(working.subRecords[gallery], row[gallery]));
    return Y_OK;
}

YResult selfMatchSubRecords(FingerMatcher& matcher, const void* pBuffer, YSizeType bufferSize, YByte maximalRotation,
                            SelfMatchTable& table)
{
    // The pair lists are the point of the comparison.
    FingerMatcherParams params = matcher.Params;
    params.FillAdvancedMatchDetails = Y_TRUE;
    FingerMatchWorkspace& workspace = *matcher.workspace;
    Y_RETURN_IF_FAILED(loadFingerRecord(workspace, true, pBuffer, bufferSize, params));
    Y_RETURN_IF_FAILED(loadFingerRecord(workspace, false, pBuffer, bufferSize, params));
    Y_RETURN_IF_FAILED(prepareProbe(workspace, params));
    // Each gallery slot has room for the pairs of any probe: at most its own minutiae.
    YInt32 capacities[selfMatchKinds];
    const YInt32 maxPairs = maxPairsOf(matcher.isPalm != 0);
    for (int kind = 0; kind < selfMatchKinds; ++kind)
        capacities[kind] = workspace.probe[kind].present ? std::min(workspace.probe[kind].count, maxPairs) : -1;
    YFingerMatchingDetails* created = nullptr;
    Y_RETURN_IF_FAILED(YFingerMatchingDetailsCreate(matcher.isPalm, capacities, &created));
    const std::unique_ptr<YFingerMatchingDetails, DetailsFree> working(created);
    for (int probe = 0; probe < selfMatchKinds; ++probe)
        Y_RETURN_IF_FAILED(
            matchSubRecordAgainstAll(workspace, params, maximalRotation, probe, *working, table.results[probe]));
    return Y_OK;
}

} // namespace

YResult SelfMatchRecord(HYFingerMatcher hMatcher, const void* pBuffer, YSizeType bufferSize, YByte maximalRotation,
                        SelfMatchTable* pResults)
{
    Y_CHECK_HANDLE(hMatcher, YFingerMatcherTypeDescriptor());
    if (pResults == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    FingerMatcher& matcher = *fingerMatcherOf(hMatcher);
    if (matcher.identifying) return raise(Y_ERROR_INVALID_OPERATION);
    Y_CHECK_NOT_NULL(pBuffer);
    for (auto& row : pResults->results)
        for (auto& entry : row) clearEntry(entry);
    const YResult result = selfMatchSubRecords(matcher, pBuffer, bufferSize, maximalRotation, *pResults);
    if (result < 0) FreeSelfMatchTable(pResults);
    return result;
}

void FreeSelfMatchTable(SelfMatchTable* pTable)
{
    if (pTable == nullptr) return;
    for (auto& row : pTable->results)
        for (auto& entry : row) {
            YMemFree(entry.pairs);
            clearEntry(entry);
        }
}

} // namespace y::matchers
