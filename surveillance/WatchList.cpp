/*
 * Keeps byte copies of face templates, each under a pointer the caller chooses as its id, and
 * scores a probe against all of them. The node list holds the copies in the order they were added,
 * while the index maps an id to its node's place in that list, so the two must change together.
 * One lock guards both: the public functions take it, and the helpers rely on it being held.
 * Identification saves the probe to bytes, scores it under the lock, then orders and copies out
 * the results after releasing it.
 */
#include "surveillance/WatchList.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Releases only the bytes; the node stays in the list until the caller erases it.
void freeNode(WatchListNode& node)
{
    YMemFree(node.bytes);
    node.bytes = nullptr;
}

void removeAllLocked(WatchList& list)
{
    for (WatchListNode& node : list.nodes) freeNode(node);
    list.nodes.clear();
    list.index.clear();
}

// The probe in its saved form, as the matcher reads it.
YResult serialise(HYFaceTemplate probe, std::vector<YByte>& bytes)
{
    if (probe == nullptr) return y::raiseNull(L"hTemplate");
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(YFaceTemplateGetSize(probe, 0, &size));
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    return YFaceTemplateSaveToMemory(probe, bytes.data(), size, 0, &size);
}

// Scores the probe against every node, in list order; the caller holds the lock.
YResult scoreAll(WatchList& list, HYMatcher matcher, const std::vector<YByte>& probe, std::vector<YsedMatch>& scored)
{
    try {
        // Each node adds at most one match, so with this room reserved push_back cannot throw
        // between the matcher's start and end.
        scored.reserve(list.nodes.size());
    } catch (const std::bad_alloc&) {
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    YMatchingDetails* details = nullptr;
    Y_RETURN_IF_FAILED(
        YMatcherIdentifyStart(matcher, probe.data(), static_cast<YInt32>(probe.size()), &details));
    for (const WatchListNode& node : list.nodes) {
        YInt32 score = 0;
        // A template the matcher cannot read scores 0, like one that does not match.
        if (YMatcherIdentifyNext(matcher, node.bytes, node.size, details, &score) < 0) score = 0;
        // Zero scores are left out, so a caller can get fewer matches than there are nodes.
        if (score != 0) scored.push_back(YsedMatch{score, node.templateId});
    }
    YMatcherIdentifyEnd(matcher);
    YMatchingDetailsFree(details);
    return 0;
}

} // namespace

// Takes no lock, so no other thread may still be using the list.
WatchList::~WatchList() { removeAllLocked(*this); }

YResult WatchListAdd(WatchList* list, const void* pTemplate, YInt32 size, void* templateId)
{
    Y_CHECK_NOT_NULL(list);
    // The size decides how many bytes are copied: it must describe the bytes given.
    if (size < 0) return y::raiseLessThanZero(L"size");
    // A null pointer is accepted only with size 0, which stores an empty template.
    if (pTemplate == nullptr && size > 0) return y::raiseNull(L"pTemplate");
    if (templateId == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL, L"templateId cannot be NULL");

    std::lock_guard guard(list->lock);
    if (list->index.contains(templateId))
        return y::raise(Y_ERROR_INVALID_OPERATION, L"Template with the specified templateId already exists");
    void* bytes = nullptr;
    // Size 0 still requests one byte, while the node records the true size.
    Y_RETURN_IF_FAILED(YMemAlloc(std::max<YSizeType>(static_cast<YSizeType>(size), 1), &bytes));
    if (size > 0) std::memcpy(bytes, pTemplate, static_cast<YSizeType>(size));
    try {
        list->nodes.push_back(WatchListNode{static_cast<YByte*>(bytes), size, templateId});
    } catch (const std::bad_alloc&) {
        YMemFree(bytes);
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    // If indexing fails, the node just added is taken out again, so the list and the index keep
    // the same ids.
    try {
        list->index.emplace(templateId, std::prev(list->nodes.end()));
    } catch (const std::bad_alloc&) {
        freeNode(list->nodes.back());
        list->nodes.pop_back();
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    }
    return 0;
}

YResult WatchListRemove(WatchList* list, void* templateId)
{
    Y_CHECK_NOT_NULL(list);
    std::lock_guard guard(list->lock);
    const auto found = list->index.find(templateId);
    if (templateId == nullptr || found == list->index.end()) return Y_ERROR_ARGUMENT;
    // The index entry goes last because found->second is still needed to reach the node.
    freeNode(*found->second);
    list->nodes.erase(found->second);
    list->index.erase(found);
    return 0;
}

YResult WatchListRemoveAll(WatchList* list)
{
    Y_CHECK_NOT_NULL(list);
    std::lock_guard guard(list->lock);
    removeAllLocked(*list);
    return 0;
}

// Returns the number of ids; a null array asks for the count alone. Otherwise the array needs room
// for every node, and the count can change between two calls because the lock is released.
YResult WatchListGetTemplateIds(WatchList* list, void** arTemplateIds)
{
    Y_CHECK_NOT_NULL(list);
    std::lock_guard guard(list->lock);
    if (arTemplateIds != nullptr) {
        for (const WatchListNode& node : list->nodes) *arTemplateIds++ = node.templateId;
    }
    return static_cast<YResult>(list->nodes.size());
}

YResult WatchListIdentify(WatchList* list, HYMatcher matcher, HYFaceTemplate probe, YInt32 maxMatches,
                          YsedMatch* matches, YInt32* pCount)
{
    Y_CHECK_NOT_NULL(list);
    Y_CHECK_NOT_NULL(pCount);
    if (maxMatches < 0) return y::raiseLessThanZero(L"maxMatches");
    if (maxMatches > 0) Y_CHECK_NOT_NULL(matches);

    std::vector<YsedMatch> scored;
    {
        // Held for the whole identification: the nodes' bytes stay put while they are read.
        std::lock_guard guard(list->lock);
        // With an empty list the probe is not examined, so even a null one gives success and no
        // matches.
        if (!list->nodes.empty()) {
            std::vector<YByte> saved;
            Y_RETURN_IF_FAILED(serialise(probe, saved));
            Y_RETURN_IF_FAILED(scoreAll(*list, matcher, saved, scored));
        }
    }
    // Only the best maxMatches are kept, so only they need ordering.
    const size_t kept = std::min(scored.size(), static_cast<size_t>(maxMatches));
    // With 5 scores and maxMatches 3, kept is 3 and only the top three are put in order; equal
    // scores come in no particular order.
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(),
                      [](const YsedMatch& a, const YsedMatch& b) { return a.Score > b.Score; });
    // Places beyond the matches found are zeroed: 2 scores with maxMatches 5 leave the last three
    // empty. With maxMatches 0 nothing is written, so matches may be null.
    std::fill_n(matches, maxMatches, YsedMatch{0, nullptr});
    std::copy_n(scored.begin(), kept, matches);
    *pCount = static_cast<YInt32>(kept);
    return 0;
}
