#include "biometrics/extractors/face/generalization/GeneralizeFaceRecords.h"

#include "biometrics/extractors/face/features/CountAgreeingBits.h"
#include "biometrics/extractors/face/generalization/ClusterTreeCut.h"
#include "biometrics/extractors/face/generalization/HeldFloatingPointExceptions.h"
#include "biometrics/extractors/face/generalization/LinkageCluster.h"
#include "biometrics/extractors/face/generalization/MergeFaceRecords.h"
#include "biometrics/templates/FaceRecordInternal.h"
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObject.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

using y::templates::faceRecordBlocks;
using y::templates::faceRecordOf;

bool isFaceRecord(HYFaceRecord hRecord)
{
    return hRecord != nullptr && YTypeIsInstance(YFaceRecordTypeDescriptor(), hRecord);
}

YResult checkRecords(YInt32 recordCount, const HYFaceRecord* ppRecords)
{
    if (!isFaceRecord(ppRecords[0]) || faceRecordOf(ppRecords[0])->Subrecords.Count <= 0) {
        return y::raiseInvalid(L"ppRecords[0]");
    }
    const YFaceRecord* pFirst = faceRecordOf(ppRecords[0]);
    for (YInt32 r = 1; r < recordCount; ++r) {
        if (!isFaceRecord(ppRecords[r]) || faceRecordOf(ppRecords[r])->Subrecords.Count != pFirst->Subrecords.Count ||
            faceRecordOf(ppRecords[r])->blockSize != pFirst->blockSize) {
            return y::raiseInvalid(L"ppRecords[i]");
        }
    }
    return Y_OK;
}

// The number of bit positions in which two records of equal shape differ.
YSingle bitDistance(const YFaceRecord* pFirst, const YFaceRecord* pSecond)
{
    const YInt32 blockCount = pFirst->Subrecords.Count;
    const YInt32 blockSize = pFirst->blockSize;
    YInt64 agreeing = 0;
    for (YInt32 k = 0; k < blockCount; ++k) {
        agreeing += CountAgreeingBits(faceRecordBlocks(pFirst)[k], faceRecordBlocks(pSecond)[k], blockSize);
    }
    return static_cast<YSingle>(8 * static_cast<YInt64>(blockSize) * blockCount - agreeing);
}

// The pairwise distances, row by row over the pairs i < j.
std::vector<YSingle> distanceVector(YInt32 recordCount, const HYFaceRecord* ppRecords)
{
    std::vector<YSingle> distances;
    distances.reserve(static_cast<size_t>(recordCount) * static_cast<size_t>(recordCount - 1) / 2);
    for (YInt32 i = 0; i < recordCount; ++i) {
        for (YInt32 j = i + 1; j < recordCount; ++j) {
            distances.push_back(bitDistance(faceRecordOf(ppRecords[i]), faceRecordOf(ppRecords[j])));
        }
    }
    return distances;
}

YResult appendMerged(HYFaceTemplate hTemplate, const HYFaceRecord* ppRecords, YInt32 recordCount)
{
    HYFaceRecord hMerged = nullptr;
    Y_RETURN_IF_FAILED(YFaceTemplateAddRecord(hTemplate, 0, &hMerged));
    return MergeFaceRecords(ppRecords, hMerged, recordCount);
}

// The cluster number of every record from Ward's tree cut into at most maxRecords.
YResult clusterNumbers(YInt32 maxRecords, YInt32 recordCount, const HYFaceRecord* ppRecords,
                       std::vector<YInt32>& numbers)
{
    std::vector<YSingle> distances = distanceVector(recordCount, ppRecords);
    YSingle* pZ = nullptr;
    YInt32 zLength = 0;
    YResult result = LinkageCluster(LinkageWard, distances.data(), static_cast<YInt32>(distances.size()), &pZ,
                                    &zLength, 1);
    numbers.assign(static_cast<size_t>(recordCount), 0);
    if (result >= 0) result = ClusterTreeCut(pZ, zLength, maxRecords, numbers.data(), recordCount);
    YMemFree(pZ);
    return result;
}

YResult generalizeClustered(YInt32 maxRecords, YInt32 recordCount, const HYFaceRecord* ppRecords,
                            HYFaceTemplate hTemplate)
{
    std::vector<YInt32> numbers;
    Y_RETURN_IF_FAILED(clusterNumbers(maxRecords, recordCount, ppRecords, numbers));
    const YInt32 clusterCount = *std::max_element(numbers.begin(), numbers.end());
    std::vector<HYFaceRecord> members;
    for (YInt32 c = 1; c <= clusterCount; ++c) {
        members.clear();
        for (YInt32 r = 0; r < recordCount; ++r) {
            if (numbers[static_cast<size_t>(r)] == c) members.push_back(ppRecords[r]);
        }
        if (members.empty()) continue;
        Y_RETURN_IF_FAILED(appendMerged(hTemplate, members.data(), static_cast<YInt32>(members.size())));
    }
    return Y_OK;
}

} // namespace

YResult GeneralizeFaceRecords(YInt32 maxRecords, YInt32 recordCount, const HYFaceRecord* ppRecords,
                              HYFaceTemplate hTemplate)
{
    const HeldFloatingPointExceptions held;
    if (recordCount <= 0 || recordCount > maxMergedRecordCount) return y::raiseOutOfRange(L"recordCount");
    Y_CHECK_NOT_NULL(ppRecords);
    Y_CHECK_HANDLE(hTemplate, YFaceTemplateTypeDescriptor());
    if (maxRecords < 1) return y::raiseOutOfRange(L"maxRecords");
    Y_RETURN_IF_FAILED(checkRecords(recordCount, ppRecords));
    if (maxRecords >= recordCount) {
        for (YInt32 r = 0; r < recordCount; ++r) {
            HYFaceRecord hCopy = nullptr;
            Y_RETURN_IF_FAILED(YFaceTemplateAddRecordCopy(hTemplate, ppRecords[r], &hCopy));
        }
        return Y_OK;
    }
    if (maxRecords == 1) return appendMerged(hTemplate, ppRecords, recordCount);
    try {
        return generalizeClustered(maxRecords, recordCount, ppRecords, hTemplate);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
}
