/*
 * Merges several saved records of one finger into a single record. The record that matched the
 * others best becomes the base, and the saved records are rebuilt from their bytes. Each minutia
 * is then followed through the records as a chain of indices; disputed and rare chains are dropped
 * and the rest are averaged in the base's frame. The indices of the kept chains are handed on, in
 * the order of the new minutiae, to the vote on ridge counts, so consolidation must come first.
 * Header fields and singular points come from the base alone.
 */
#include "biometrics/extractors/finger_iris/finger/Generalization.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/matchers/FingerGeometry.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"
#include "core/YList.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <new>

namespace y::finger {

namespace {

// Lets a unique_ptr own a record handle, so that early returns and exceptions free it. A
// unique_ptr does not call its deleter for null.
struct ObjectFree {
    void operator()(YObject* h) const { YObjectFree(h); }
};
using RecordHolder = std::unique_ptr<YObject, ObjectFree>;

// A minutia of one finger followed through the records: its index in each (-1 where
// missing), and whether the pairings it was built from agree.
struct MinutiaChain {
    // An invalid chain is kept in the list instead of being erased, so that later pairs touching
    // its minutiae still find it and are refused as well.
    bool valid = true;
    std::array<YInt32, maxGeneralizedRecords> index;
    MinutiaChain() { index.fill(-1); }
};

// The pairs of one kind of the comparison (probe, gallery); none when not compared.
struct Pairs {
    const YFingerMinutiaPair* pairs;
    YInt32 count;
};

// A missing pair list or a negative count gives a count of 0, so callers can loop without a check
// of their own.
Pairs pairsOf(const ComparisonTable& table, YInt32 probe, YInt32 gallery, YInt32 kind)
{
    const YFingerSubRecordMatchingDetails& slot = table.at(probe, gallery).subRecords[kind];
    return {slot.pairs, slot.pairs != nullptr ? std::max<YInt32>(slot.pairCount, 0) : 0};
}

// The first chain with index p at record j and the first with g at record k; -1 when
// none.
void findChains(const std::vector<MinutiaChain>& chains, YInt32 j, YInt32 p, YInt32 k, YInt32 g, int64_t* pAtJ,
                int64_t* pAtK)
{
    *pAtJ = *pAtK = -1;
    // Stops as soon as both are found. The two results may be the same chain, which means that the
    // pair is already known.
    for (size_t c = 0; c < chains.size() && (*pAtJ < 0 || *pAtK < 0); ++c) {
        if (*pAtJ < 0 && chains[c].index[size_t(j)] == p) *pAtJ = int64_t(c);
        if (*pAtK < 0 && chains[c].index[size_t(k)] == g) *pAtK = int64_t(c);
    }
}

// A record number of -1 leaves that side out, which gives a chain with a single minutia.
MinutiaChain chainWith(YInt32 r1, YInt32 i1, YInt32 r2, YInt32 i2, bool valid)
{
    MinutiaChain chain;
    chain.valid = valid;
    if (r1 >= 0) chain.index[size_t(r1)] = i1;
    if (r2 >= 0) chain.index[size_t(r2)] = i2;
    return chain;
}

// Adds one matched pair (p of record j, g of record k) to the chains.
void linkPair(std::vector<MinutiaChain>& chains, YInt32 n, YInt32 j, YInt32 p, YInt32 k, YInt32 g)
{
    int64_t atJ = -1, atK = -1;
    findChains(chains, j, p, k, g, &atJ, &atK);
    // Doubt spreads: a pair that touches one invalid chain makes the chain on its other side
    // invalid too, and adds nothing.
    if ((atJ >= 0 && !chains[size_t(atJ)].valid) || (atK >= 0 && !chains[size_t(atK)].valid)) {
        if (atJ >= 0) chains[size_t(atJ)].valid = false;
        if (atK >= 0) chains[size_t(atK)].valid = false;
        return;
    }
    if (atJ < 0 && atK < 0) {
        chains.push_back(chainWith(j, p, k, g, true));
    } else if (atJ < 0) {
        MinutiaChain& chain = chains[size_t(atK)];
        if (chain.index[size_t(j)] == -1) {
            chain.index[size_t(j)] = p;
        } else {
            // The chain already holds another minutia of record j, as no chain was found with p
            // there. The two claims cannot both be right, so the chain is given up, and p gets an
            // invalid chain of its own that keeps later pairs from starting a valid one with it.
            chain.valid = false;
            chains.push_back(chainWith(j, p, -1, 0, false));
        }
    } else if (atK < 0) {
        MinutiaChain& chain = chains[size_t(atJ)];
        if (chain.index[size_t(k)] == -1) {
            chain.index[size_t(k)] = g;
        } else {
            // The same conflict seen from the other side: record k already has a different minutia
            // in this chain.
            chain.valid = false;
            chains.push_back(chainWith(k, g, -1, 0, false));
        }
    } else if (atJ != atK) {
        const size_t first = size_t(std::min(atJ, atK)), second = size_t(std::max(atJ, atK));
        MinutiaChain& a = chains[first];
        MinutiaChain& b = chains[second];
        // Two chains can be joined only where they do not contradict each other. If one holds 7
        // and the other 8 at record 1, they conflict and both become invalid; a record missing
        // from either chain is no conflict.
        bool conflict = false;
        for (YInt32 r = 0; r < n; ++r)
            conflict = conflict || (a.index[size_t(r)] != -1 && b.index[size_t(r)] != -1 &&
                                    a.index[size_t(r)] != b.index[size_t(r)]);
        if (conflict) {
            a.valid = b.valid = false;
            return;
        }
        for (YInt32 r = 0; r < n; ++r)
            if (a.index[size_t(r)] == -1) a.index[size_t(r)] = b.index[size_t(r)];
        // The chain with the lower position survives, which keeps the base's minutiae at the
        // front. The erase comes last because it invalidates the reference b.
        chains.erase(chains.begin() + int64_t(second));
    }
}

// The sums over one chain's minutiae, each in the base's frame.
struct ChainSums {
    int64_t present = 0;
    int64_t x = 0, y = 0, sine = 0, cosine = 0;
    int64_t quality = 0, curvature = 0, g = 0;
    int64_t types[4] = {}; // 1, 2, 3, others
};

// Rounds a sum of zero or more to the nearest whole, halves up: a sum of 7 over 2 gives (2 + 14) /
// 4 = 4, and 4 over 3 gives (3 + 8) / 6 = 1. The count must not be 0.
int64_t roundedMean(int64_t sum, int64_t count) { return (count + 2 * sum) / (2 * count); }

ChainSums sumChain(const MinutiaChain& chain, YInt32 kind, const std::vector<YFingerRecord*>& records, YInt32 base,
                   const ComparisonTable& table)
{
    const YInt32* sines = matchers::sineCosineTable();
    ChainSums s;
    for (YInt32 r = 0; r < table.n; ++r) {
        const YInt32 index = chain.index[size_t(r)];
        const YFingerSubRecord& sub = records[size_t(r)]->subRecords[kind];
        // An index the record does not hold counts as missing.
        if (index < 0 || index >= sub.Minutiae.Count) continue;
        const YFingerMinutia& m = templates::minutiaeOf(sub)[index];
        int64_t x = m.x, y = m.y;
        YInt32 angle = m.angle;
        // Minutiae of other records are turned about the match's centre and then shifted, using
        // the comparison with the base as probe. The base's own are in the right frame already.
        if (r != base) {
            const YFingerSubRecordMatchingDetails& t = table.at(base, r).subRecords[kind];
            const int64_t dx = x - t.centerX, dy = y - t.centerY;
            const int64_t cosR = matchers::cosineOf(sines, t.rotation), sinR = matchers::sineOf(sines, t.rotation);
            // Half of the fixed-point unit, added so that the shift rounds to the nearest whole
            // instead of down.
            constexpr int64_t rounding = int64_t{1} << (matchers::sineShift - 1);
            x = ((dx * cosR - dy * sinR + rounding) >> matchers::sineShift) + t.centerX + t.translationX;
            y = ((dy * cosR + dx * sinR + rounding) >> matchers::sineShift) + t.centerY + t.translationY;
            // A full turn is 256 steps, so the mask wraps the sum: 250 + 10 becomes 4.
            angle = (angle + t.rotation) & 0xFF;
        }
        ++s.present;
        s.x += x;
        s.y += y;
        // Angles are summed as vectors because plain averaging fails at the wrap: 254 and 2 would
        // give 128, the opposite direction, while their vectors point to 0.
        s.sine += matchers::sineOf(sines, angle);
        s.cosine += matchers::cosineOf(sines, angle);
        s.quality += m.quality;
        s.curvature += m.curvature;
        s.g += m.g;
        ++s.types[m.type >= 1 && m.type <= 3 ? m.type - 1 : 3];
    }
    return s;
}

// Ties are settled by a fixed order. Type 0 wins if the other types are at least as many as the
// strongest of 1 to 3; after that 3 goes before 2 and 2 before 1. Two votes each for 1 and 2 give
// 2.
YInt32 votedType(const ChainSums& s)
{
    const int64_t most = std::max({s.types[0], s.types[1], s.types[2]});
    if (s.types[3] >= most) return 0;
    if (s.types[2] == most) return 3;
    if (s.types[1] == most) return 2;
    return 1;
}

bool insideRecord(const YFingerRecord& base, int64_t x, int64_t y)
{
    if (x < 0 || y < 0) return false;
    // Palm records are held to the coordinate limit alone, without a check against the image size.
    if (templates::isPalmRecord(base)) return x <= 16383 && y <= 16383;
    if (x > 2047 || y > 2047) return false;
    if (base.unboundedCoordinates) return true;
    // Scales the coordinate to image pixels by resolution / 500, rounded to nearest. At a
    // resolution of 1000 an x of 100 becomes 200 and needs a width of at least 201.
    return (int64_t{base.horzResolution} * x + 250) / 500 < base.width &&
           (int64_t{base.vertResolution} * y + 250) / 500 < base.height;
}

// The plain pointers in records point to objects owned by holders, so holders must live as long as
// records is used.
YResult rebuildRecords(const SavedRecord* saved, YInt32 n, std::vector<RecordHolder>& holders,
                       std::vector<YFingerRecord*>& records)
{
    for (YInt32 r = 0; r < n; ++r) {
        HYFingerRecord hRecord = nullptr;
        Y_RETURN_IF_FAILED(YFingerRecordCreateFromMemory(saved[r].data, saved[r].size, 0, nullptr, &hRecord));
        holders.emplace_back(hRecord);
        YFingerRecord* record = templates::fingerRecordOf(hRecord);
        Y_RETURN_IF_FAILED(templates::updateAllSubRecords(*record));
        records.push_back(record);
    }
    return Y_OK;
}

YResult copyBaseFields(const YFingerRecord& base, HYFingerRecord* pHRecord)
{
    Y_RETURN_IF_FAILED(CreateRecordWithHeaderOf(base, pHRecord));
    YFingerRecord& out = *templates::fingerRecordOf(*pHRecord);
    out.cbeffProductType = base.cbeffProductType;
    out.subRecordFlags = base.subRecordFlags;
    return Y_OK;
}


YResult generalize(const SavedRecord* saved, const ComparisonTable& table, YInt32 base, HYFingerRecord* pHRecord)
{
    std::vector<RecordHolder> holders;
    std::vector<YFingerRecord*> records;
    Y_RETURN_IF_FAILED(rebuildRecords(saved, table.n, holders, records));
    const YFingerRecord& baseRecord = *records[size_t(base)];
    HYFingerRecord hMade = nullptr;
    const YResult made = copyBaseFields(baseRecord, &hMade);
    // Takes ownership before the result is checked, because copyBaseFields can fail after the
    // record has been created.
    RecordHolder generalized(hMade);
    Y_RETURN_IF_FAILED(made);
    YFingerRecord& out = *templates::fingerRecordOf(hMade);
    // One list for each kind, kept past this loop because the vote on ridge counts needs it.
    std::vector<MinutiaIndices> indices(YFINGERR_SUB_RECORD_COUNT);
    for (YInt32 kind = 0; kind < YFINGERR_SUB_RECORD_COUNT; ++kind)
        Y_RETURN_IF_FAILED(ConsolidateMinutiae(kind, records, base, table, out, indices[size_t(kind)]));
    Y_RETURN_IF_FAILED(YFingerRecordSetRidgeCountsType(hMade, baseRecord.ridgeCountsType));
    for (YInt32 kind = 0; kind < YFINGERR_SUB_RECORD_COUNT; ++kind) {
        // Consolidation adds empty neighbour lists, so they have to be updated before the vote,
        // which reads the neighbour indices and replaces only the counts.
        Y_RETURN_IF_FAILED(templates::updateSubRecord(out, out.subRecords[kind]));
        VoteRidgeCounts(out.subRecords[kind], records, kind, indices[size_t(kind)]);
    }
    Y_RETURN_IF_FAILED(CopySingularPoints(baseRecord, out));
    *pHRecord = generalized.release();
    return Y_OK;
}

} // namespace

YResult CreateRecordWithHeaderOf(const YFingerRecord& base, HYFingerRecord* pHRecord)
{
    Y_RETURN_IF_FAILED(YFingerRecordCreateEx(templates::isPalmRecord(base) ? Y_TRUE : Y_FALSE, base.width, base.height,
                                             base.horzResolution, base.vertResolution, 0, pHRecord));
    YFingerRecord& out = *templates::fingerRecordOf(*pHRecord);
    out.position = base.position;
    out.impressionType = base.impressionType;
    out.patternClass = base.patternClass;
    out.minutiaFormat = base.minutiaFormat;
    out.g = base.g;
    out.quality = base.quality;
    return Y_OK;
}

// Appends to the target's lists, so a target that already has points keeps them in front. Block
// orientations are copied only if the source has them.
YResult CopySingularPoints(const YFingerRecord& source, YFingerRecord& target)
{
    for (YInt32 i = 0; i < source.Cores.Count; ++i)
        Y_RETURN_IF_FAILED(
            Y_LIST_ADD(target.Cores, YFingerCore, &static_cast<const YFingerCore*>(source.Cores.Items)[i]));
    for (YInt32 i = 0; i < source.Deltas.Count; ++i)
        Y_RETURN_IF_FAILED(
            Y_LIST_ADD(target.Deltas, YFingerDelta, &static_cast<const YFingerDelta*>(source.Deltas.Items)[i]));
    for (YInt32 i = 0; i < source.DoubleCores.Count; ++i)
        Y_RETURN_IF_FAILED(Y_LIST_ADD(target.DoubleCores, YFingerDoubleCore,
                                      &static_cast<const YFingerDoubleCore*>(source.DoubleCores.Items)[i]));
    const int64_t blockBytes = int64_t{source.boWidth} * source.boHeight;
    if (blockBytes > 0 && source.blockOrientations != nullptr) {
        // The space must be reserved before the copy writes to it; the dimensions are set only
        // once that has succeeded.
        Y_RETURN_IF_FAILED(templates::reserveBlockOrientations(target, YUInt32(blockBytes)));
        std::copy(source.blockOrientations, source.blockOrientations + blockBytes, target.blockOrientations);
        target.boWidth = source.boWidth;
        target.boHeight = source.boHeight;
    }
    return Y_OK;
}

// Adds each score to both records of the comparison and takes the highest sum. If records 0 and 1
// score 100 in both directions, 0 and 2 score 80, and 1 and 2 score 120, the sums are 360, 440 and
// 400 and record 1 is chosen. A single score of 0 between two different records gives -1 for the
// whole set.
YInt32 ChooseBaseRecord(const ComparisonTable& table)
{
    std::array<int64_t, maxGeneralizedRecords> sums{};
    for (YInt32 j = 0; j < table.n; ++j)
        for (YInt32 k = 0; k < table.n; ++k) {
            if (j == k) continue;
            const YInt32 score = table.at(j, k).score;
            if (score == 0) return -1;
            sums[size_t(j)] += score;
            sums[size_t(k)] += score;
        }
    YInt32 base = -1;
    // The strict comparison leaves a tie to the record with the lower index.
    for (YInt32 r = 0; r < table.n; ++r)
        if (sums[size_t(r)] > 0 && (base < 0 || sums[size_t(r)] > sums[size_t(base)])) base = r;
    return base;
}

YResult ConsolidateMinutiae(YInt32 kind, const std::vector<YFingerRecord*>& records, YInt32 base,
                            const ComparisonTable& table, YFingerRecord& generalized, MinutiaIndices& indices)
{
    const YInt32 n = table.n;
    const YFingerSubRecord& baseSub = records[size_t(base)]->subRecords[kind];
    YFingerSubRecord& out = generalized.subRecords[kind];
    out.quality = baseSub.quality;
    const YInt32 bmc = baseSub.Minutiae.Count;
    if (bmc < 0) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"bmc is less than zero", L"bmc");

    // Starts with one chain for each base minutia, at the position of its index, so the base's own
    // pairs can be entered without a search.
    std::vector<MinutiaChain> chains(static_cast<size_t>(bmc));
    for (YInt32 m = 0; m < bmc; ++m) chains[size_t(m)].index[size_t(base)] = m;
    for (YInt32 r = 0; r < n; ++r) {
        if (r == base) continue;
        const Pairs pairs = pairsOf(table, base, r, kind);
        for (YInt32 i = 0; i < pairs.count; ++i) {
            const YInt32 p = pairs.pairs[i].probeIndex;
            if (p >= 0 && p < bmc) chains[size_t(p)].index[size_t(r)] = pairs.pairs[i].galleryIndex;
        }
    }
    // The base is left out as probe but not as gallery, so the pairs of the other records can
    // still extend or contest the chains started from it.
    for (YInt32 j = 0; j < n; ++j) {
        if (j == base) continue;
        for (YInt32 k = 0; k < n; ++k) {
            if (k == j) continue;
            const Pairs pairs = pairsOf(table, j, k, kind);
            for (YInt32 i = 0; i < pairs.count; ++i)
                linkPair(chains, n, j, pairs.pairs[i].probeIndex, k, pairs.pairs[i].galleryIndex);
        }
    }

    // A sub-record holds at most its kind's minutiae: the earlier chains stay.
    const YInt32 limit = templates::limitsOf(generalized).minutiae;
    const YFingerMinutiaNeighbors empty = templates::emptyNeighborList();
    for (const MinutiaChain& chain : chains) {
        if (!chain.valid) continue;
        if (out.Minutiae.Count >= limit) break;
        const ChainSums s = sumChain(chain, kind, records, base, table);
        // Keeps a chain found in at least two thirds of the records: both of 2, 2 of 3, 3 of 4, or
        // 4 of 5. This also drops chains with no minutia present, which would otherwise divide by
        // 0 below.
        if (3 * s.present < 2 * int64_t{n}) continue;
        const int64_t x = roundedMean(s.x, s.present), y = roundedMean(s.y, s.present);
        if (!insideRecord(*records[size_t(base)], x, y)) continue;
        const YFingerMinutia minutia{YUInt16(x),
                                     YUInt16(y),
                                     votedType(s),
                                     YByte(ridges::DirectionOf(s.cosine, s.sine, false)),
                                     YByte(roundedMean(s.quality, s.present)),
                                     YByte(roundedMean(s.curvature, s.present)),
                                     YByte(roundedMean(s.g, s.present))};
        Y_RETURN_IF_FAILED(Y_LIST_ADD(out.Minutiae, YFingerMinutia, &minutia));
        // Minutiae, neighbour lists and indices each grow by one entry here; the vote relies on
        // the same position meaning the same minutia in all three.
        Y_RETURN_IF_FAILED(Y_LIST_ADD(out.MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty));
        indices.emplace_back(chain.index.begin(), chain.index.begin() + n);
    }
    return Y_OK;
}

void VoteRidgeCounts(YFingerSubRecord& generalized, const std::vector<YFingerRecord*>& records, YInt32 kind,
                     const MinutiaIndices& indices)
{
    YFingerMinutiaNeighbors* lists = templates::neighborListsOf(generalized);
    const YInt32 count = std::min<YInt32>(generalized.MinutiaeNeighbors.Count, YInt32(indices.size()));
    for (YInt32 i = 0; i < count; ++i) {
        for (YInt32 s = 0; s < YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT; ++s) {
            YFingerMinutiaNeighbor& slot = lists[i].entries[s];
            const YInt32 q = templates::plainNeighborIndex(slot.index);
            // The slot has no neighbour, or one for which no source indices are known.
            if (q < 0 || q >= YInt32(indices.size())) continue;
            std::map<YInt32, YInt32> votes;
            for (size_t r = 0; r < records.size(); ++r) {
                const YInt32 gi = indices[size_t(i)][r], gq = indices[size_t(q)][r];
                if (gi < 0 || gq < 0) continue;
                const YFingerSubRecord& sub = records[r]->subRecords[kind];
                if (gi >= sub.MinutiaeNeighbors.Count) continue;
                const YFingerMinutiaNeighbor& theirs = templates::neighborListsOf(sub)[gi].entries[s];
                // A record votes only if its minutia has the same neighbour in the same slot and
                // the ridge count there is known.
                if (templates::plainNeighborIndex(theirs.index) == gq && theirs.ridgeCount != templates::unknownRidgeCount)
                    ++votes[theirs.ridgeCount];
            }
            // The map runs through the counts in rising order and only a larger number of votes
            // replaces the best, so a tie goes to the smaller count: two votes each for 3 and 5
            // give 3. Without votes the slot keeps the count it had.
            YInt32 best = -1, bestVotes = 0;
            for (const auto& [ridgeCount, n] : votes)
                if (n > bestVotes) best = ridgeCount, bestVotes = n;
            if (best >= 0) slot.ridgeCount = YByte(best);
        }
    }
}

// The outputs are checked and cleared first, so a later failure leaves a null record and -1.
YResult GeneralizeFingerRecords(const SavedRecord* records, const ComparisonTable& table, HYFingerRecord* pHRecord,
                                YInt32* pBaseIndex)
{
    Y_CHECK_NOT_NULL(pHRecord);
    Y_CHECK_NOT_NULL(pBaseIndex);
    *pHRecord = nullptr;
    *pBaseIndex = -1;
    Y_CHECK_NOT_NULL(records);
    if (table.n < minGeneralizedRecords || table.n > maxGeneralizedRecords) return raiseOutOfRange(L"n");
    const YInt32 base = ChooseBaseRecord(table);
    // Finding no base is not an error: the call succeeds with a null record and index -1, and the
    // caller has to look at the outputs to tell this from a merged record.
    if (base < 0) return Y_OK;
    try {
        Y_RETURN_IF_FAILED(generalize(records, table, base, pHRecord));
    } catch (const std::bad_alloc&) {
        return raise(Y_ERROR_OUT_OF_MEMORY);
    }
    *pBaseIndex = base;
    return Y_OK;
}

} // namespace y::finger
