// A list that holds only strings.
#pragma once

#include "modules/mobotix/mxpeg/mxmList.h"
#include "modules/mobotix/mxpeg/mxmSmartHandle.h"
#include "modules/mobotix/mxpeg/mxmString.h"

#include <string>
#include <vector>

class mxmStringDecider : public mxmDecider {
public:
    bool accepts(const mxmObject* item) const override;
};

class mxmStringList : public mxmList {
public:
    mxmStringList();
    explicit mxmStringList(const mxmString& string);
    mxmStringList(const mxmString& first, const mxmString& second);

    // Replaces the destination's strings by copies of the source's, in order.
    static void copyInto(const mxmStringList& from, mxmStringList& to);
    // A new list: copies of the list's strings, then of the string.
    static mxm::smart<mxmStringList> copyWith(const mxmStringList& list, const mxmString& string);
    // The text cut at the separator characters, each piece trimmed of the trim characters
    // (when there are any), empty pieces dropped.
    static mxm::smart<mxmStringList> split(const mxmString& text, const mxmString& separators,
                                           const mxmString& trimCharacters);

    void addCopy(const mxmString& string);
    mxmString join(const mxmString& separator) const;
    bool contains(const mxmString& string) const;
    // How many of this list's strings the other contains.
    int countCommon(const mxmStringList& other) const;
    // Keeps the first of each run of equal strings, in order.
    void removeDuplicates();
    // The first string; an empty list first gets an empty string.
    mxmString& first();
    // The texts in order (NULL texts as empty ones).
    std::vector<std::string> texts() const;
};
