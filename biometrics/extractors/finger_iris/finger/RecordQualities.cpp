#include "biometrics/extractors/finger_iris/finger/RecordQualities.h"

#include "biometrics/matchers/FingerSelfMatch.h"
#include "biometrics/matchers/YFingerMatcher.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"
#include "core/YParameters.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace y::finger {

namespace {

struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};

struct TableFree {
    void operator()(matchers::SelfMatchTable* table) const
    {
        matchers::FreeSelfMatchTable(table);
        delete table;
    }
};

YByte cappedByte(int64_t value) { return YByte(std::min<int64_t>(255, value)); }

// Halves a matcher tolerance in place: bytes by a shift, integers toward zero.
template <typename T>
YResult halveParameter(HYObject hMatcher, YParameterId id)
{
    T value{};
    Y_RETURN_IF_FAILED(YObjectGetParameterW(hMatcher, id, &value));
    value = T(value / 2);
    return YObjectSetParameterW(hMatcher, id, &value);
}

YResult setBool(HYObject hMatcher, YParameterId id, bool value)
{
    const YBool stored = value ? Y_TRUE : Y_FALSE;
    return YObjectSetParameterW(hMatcher, id, &stored);
}

YResult createSelfMatcher(const QualitySettings& settings, HYFingerMatcher* pMatcher)
{
    Y_RETURN_IF_FAILED(YFingerMatcherCreateEx(settings.palm ? Y_TRUE : Y_FALSE, pMatcher));
    const HYObject m = *pMatcher;
    // A profile the matcher does not know leaves it at its general one.
    (void)YObjectSetParameterW(m, YFINGERM_PARAMETER_MODE, &settings.mode);
    YErrorClear();
    Y_RETURN_IF_FAILED(halveParameter<YByte>(m, YFINGERM_PARAMETER_MAX_NEIGHBOR_ANGLE_DIFF));
    Y_RETURN_IF_FAILED(halveParameter<YInt32>(m, YFINGERM_PARAMETER_MAX_NEIGHBOR_DIST_DIFF));
    Y_RETURN_IF_FAILED(halveParameter<YByte>(m, YFINGERM_PARAMETER_MAX_ANGLE_DIFF));
    Y_RETURN_IF_FAILED(halveParameter<YInt32>(m, YFINGERM_PARAMETER_MAX_DIST_DIFF));
    Y_RETURN_IF_FAILED(setBool(m, YFINGERM_PARAMETER_USE_NEIGHBOR_RIDGE_COUNTS, settings.useNeighborRidgeCounts));
    Y_RETURN_IF_FAILED(setBool(m, YFINGERM_PARAMETER_USE_CURVATURES, settings.useCurvatures));
    return setBool(m, YFINGERM_PARAMETER_USE_GS, settings.useGs);
}

YResult saveRecord(HYFingerRecord hRecord, std::unique_ptr<YByte[]>& buffer, YSizeType* pSize)
{
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(YFingerRecordGetSize(hRecord, 0, &size));
    buffer.reset(new (std::nothrow) YByte[size != 0 ? size : 1]);
    if (!buffer) return raise(Y_ERROR_OUT_OF_MEMORY);
    YSizeType written = 0;
    Y_RETURN_IF_FAILED(YFingerRecordSaveToMemory(hRecord, buffer.get(), size, 0, &written));
    if (written != size) return raise(Y_ERROR_FAILED);
    *pSize = size;
    return Y_OK;
}

} // namespace

namespace {

// The sums of one pass over the table; the sub-record qualities on the way.
struct SelfMatchSums {
    int64_t selfSum = 0;
    int64_t selfCount = 0;
    int64_t crossCount = 0;
    int64_t crossSum = 0;
};

SelfMatchSums sumSelfMatch(const SelfMatchFigures& f, const QualitySettings& settings,
                           YByte subRecordQualities[subRecordKinds])
{
    int64_t selfSum = 0, selfCount = 0, crossCount = 0, crossSum = 0;
    YByte ignored[subRecordKinds];
    if (subRecordQualities == nullptr) subRecordQualities = ignored;
    for (int i = 0; i < subRecordKinds; ++i) {
        int64_t compared = 0, matchedSum = 0;
        for (int j = 0; j < subRecordKinds; ++j) {
            if (f.scores[i][j] == -1) continue;
            ++compared;
            matchedSum += f.counts[i][j];
            if (j != i) {
                ++crossCount;
                crossSum += f.scores[i][j];
            }
        }
        subRecordQualities[i] = 255;
        if (!settings.useSubRecordQualities || f.scores[i][i] == -1) continue;
        const int64_t self = int64_t{f.counts[i][i]} * compared;
        subRecordQualities[i] = self == 0 ? 0 : cappedByte((matchedSum * 1020 + self) / (2 * self));
        selfSum += f.scores[i][i];
        ++selfCount;
    }
    return {selfSum, selfCount, crossCount, crossSum};
}

int64_t uncappedRecordQuality(const SelfMatchSums& s)
{
    const int64_t q = s.selfSum * s.crossCount;
    return q == 0 ? 0 : (s.crossSum * s.selfCount * 5100 + q) / (2 * q);
}

} // namespace

int64_t UncappedRecordQuality(const SelfMatchFigures& figures, const QualitySettings& settings)
{
    return uncappedRecordQuality(sumSelfMatch(figures, settings, nullptr));
}

void QualitiesFromSelfMatch(const SelfMatchFigures& f, const QualitySettings& settings,
                            YByte subRecordQualities[subRecordKinds], YByte* pRecordQuality)
{
    const SelfMatchSums sums = sumSelfMatch(f, settings, subRecordQualities);
    *pRecordQuality = settings.useQuality ? cappedByte(uncappedRecordQuality(sums)) : 255;
}

YInt32 SubRecordMaskOfTemplateSize(YInt32 templateSize)
{
    switch (templateSize) {
    case 0: return 0;
    case 64: return yfsrfInvertedSubRecord;
    case 128: return yfsrfInvertedSubRecord | yfsrfExtraSubRecord | yfsrfExtraInvertedSubRecord;
    default: return 31;
    }
}

YResult SelfMatchFiguresOf(HYFingerRecord hRecord, const QualitySettings& settings, SelfMatchFigures* pFigures)
{
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pFigures);
    std::unique_ptr<YByte[]> buffer;
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(saveRecord(hRecord, buffer, &size));
    HYFingerMatcher created = nullptr;
    const YResult made = createSelfMatcher(settings, &created);
    const std::unique_ptr<YObject, ObjectFree> matcher(created);
    Y_RETURN_IF_FAILED(made);
    const std::unique_ptr<matchers::SelfMatchTable, TableFree> table(new (std::nothrow) matchers::SelfMatchTable{});
    if (!table) return raise(Y_ERROR_OUT_OF_MEMORY);
    Y_RETURN_IF_FAILED(
        matchers::SelfMatchRecord(matcher.get(), buffer.get(), size, settings.selfMatchMaximalRotation, table.get()));

    for (int i = 0; i < subRecordKinds; ++i)
        for (int j = 0; j < subRecordKinds; ++j) {
            pFigures->scores[i][j] = table->results[i][j].score;
            pFigures->counts[i][j] = table->results[i][j].pairCount;
        }
    return Y_OK;
}

YResult ComputeRecordQualities(HYFingerRecord hRecord, const QualitySettings& settings)
{
    SelfMatchFigures figures{};
    Y_RETURN_IF_FAILED(SelfMatchFiguresOf(hRecord, settings, &figures));
    YFingerRecord& record = *templates::fingerRecordOf(hRecord);
    YByte subQualities[subRecordKinds];
    QualitiesFromSelfMatch(figures, settings, subQualities, &record.quality);
    for (int i = 0; i < subRecordKinds; ++i) record.subRecords[i].quality = subQualities[i];
    record.subRecordFlags &= SubRecordMaskOfTemplateSize(settings.templateSize);
    return Y_OK;
}

} // namespace y::finger
