// The engine's watch list: the serialised face templates of the enrolled subjects, each
// under an opaque template id that the caller chose (compared by value, never
// dereferenced), in insertion order, with an index of the ids beside the list so that
// the duplicate check and removal do not walk it.
//
// One lock guards the list. Identification holds it for one whole identification, so
// adding, removing, listing and clearing wait for a running identification, and
// identifications by several threads run one after another.
//
// These functions leave the error record alone on success; the engine's entry points
// clear it.
#pragma once

#include "biometrics/matchers/YMatcher.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YErrors.h"
#include "core/YTypes.h"
#include "surveillance/YSurveillanceEventDetails.h"

#include <list>
#include <mutex>
#include <unordered_map>

struct WatchListNode {
    YByte* bytes = nullptr; // the list's own copy (core memory)
    YInt32 size = 0;
    void* templateId = nullptr;
};

struct WatchList {
    std::mutex lock;
    std::list<WatchListNode> nodes;
    std::unordered_map<void*, std::list<WatchListNode>::iterator> index;

    WatchList() = default;
    WatchList(const WatchList&) = delete;
    WatchList& operator=(const WatchList&) = delete;
    ~WatchList();
};

// Appends a copy of size bytes under templateId. -12 "size is less than zero", -11
// "pTemplate is NULL" (with a positive size), -11 "templateId cannot be NULL", -7
// "Template with the specified templateId already exists", -4; a failure changes nothing.
YResult WatchListAdd(WatchList* list, const void* pTemplate, YInt32 size, void* templateId);

// Removes the node of templateId; -10 (no message of its own) for NULL or an unknown id.
YResult WatchListRemove(WatchList* list, void* templateId);

// Empties the list.
YResult WatchListRemoveAll(WatchList* list);

// The number of nodes; with arTemplateIds (room for the count), first copies the ids in
// list order into it.
YResult WatchListGetTemplateIds(WatchList* list, void** arTemplateIds);

// Identifies probe against every template of the list with matcher, and puts the
// templates that scored above 0, highest first, at most maxMatches of them, into
// matches (room for maxMatches; the places after them are cleared), *pCount receiving
// how many. An empty list gives none and 0. No probe, a probe that cannot be serialised
// or a failed identification start gives its code and leaves matches and *pCount alone.
YResult WatchListIdentify(WatchList* list, HYMatcher matcher, HYFaceTemplate probe, YInt32 maxMatches,
                          YsedMatch* matches, YInt32* pCount);
