/*
 * Stores each string as its own heap object, owned by the list, and lets the decider admit nothing
 * but strings, which is what makes the unchecked casts here valid. The reading methods work on the
 * copy that texts() makes, so they see NULL texts as empty ones and cost a copy of the whole list
 * per call.
 */
#include "modules/mobotix/mxpeg/mxmStringList.h"

bool mxmStringDecider::accepts(const mxmObject* item) const
{
    return dynamic_cast<const mxmString*>(item) != nullptr;
}

mxmStringList::mxmStringList() : mxmList(new mxmStringDecider) {}

mxmStringList::mxmStringList(const mxmString& string) : mxmStringList()
{
    addCopy(string);
}

mxmStringList::mxmStringList(const mxmString& first, const mxmString& second) : mxmStringList()
{
    addCopy(first);
    addCopy(second);
}

void mxmStringList::copyInto(const mxmStringList& from, mxmStringList& to)
{
    // Copying a list onto itself would otherwise clear the source before it is read.
    if (&from == &to) {
        return;
    }
    to.clear();
    for (const std::string& text : from.texts()) {
        to.addCopy(mxmString(text));
    }
}

mxm::smart<mxmStringList> mxmStringList::copyWith(const mxmStringList& list, const mxmString& string)
{
    mxm::smart<mxmStringList> copy(new mxmStringList);
    copyInto(list, *copy);
    copy->addCopy(string);
    return copy;
}

// The loop cuts one piece off the rest until no separator is left. "a, b,,c" cut at "," and
// trimmed of blanks gives "a", "b" and "c".
mxm::smart<mxmStringList> mxmStringList::split(const mxmString& text, const mxmString& separators,
                                               const mxmString& trimCharacters)
{
    mxm::smart<mxmStringList> pieces(new mxmStringList);
    mxmString rest = text;
    bool more = true;
    while (more) {
        mxmString head;
        mxmString tail;
        more = rest.splitAtFirstOf(separators, head, tail);
        head.trim(trimCharacters);
        // Tested after trimming, so a piece of nothing but trim characters is dropped too.
        if (head.length() > 0) {
            pieces->addCopy(head);
        }
        rest = tail;
    }
    return pieces;
}

void mxmStringList::addCopy(const mxmString& string)
{
    add(new mxmString(string));
}

mxmString mxmStringList::join(const mxmString& separator) const
{
    std::string joined;
    bool firstOne = true;
    for (const std::string& text : texts()) {
        if (!firstOne) {
            joined += separator.str();
        }
        joined += text;
        firstOne = false;
    }
    return mxmString(joined);
}

bool mxmStringList::contains(const mxmString& string) const
{
    for (const std::string& text : texts()) {
        if (string.equals(mxmString(text))) {
            return true;
        }
    }
    return false;
}

// Repeats in this list count each time, so the result depends on the side: a, a, b against a gives
// 2, the reverse gives 1.
int mxmStringList::countCommon(const mxmStringList& other) const
{
    int common = 0;
    for (const std::string& text : texts()) {
        common += other.contains(mxmString(text)) ? 1 : 0;
    }
    return common;
}

// Equal strings need not be adjacent: a, b, a becomes a, b. The list is emptied into a temporary
// one and refilled with the same objects, so references to the surviving strings stay valid.
void mxmStringList::removeDuplicates()
{
    mxmStringList kept;
    Iterator it(*this);
    while (it.valid()) {
        auto* string = static_cast<mxmString*>(it.remove());
        if (kept.contains(*string)) {
            delete string;
        } else {
            kept.add(string);
        }
    }
    while (mxmObject* item = kept.takeFirst()) {
        add(item);
    }
}

// The reference is to the stored string, so assigning to it changes the list.
mxmString& mxmStringList::first()
{
    if (count() == 0) {
        addCopy(mxmString());
    }
    return *static_cast<mxmString*>(Iterator(*this).current());
}

std::vector<std::string> mxmStringList::texts() const
{
    std::vector<std::string> all;
    Iterator it(const_cast<mxmStringList&>(*this));
    for (; it.valid(); it.next()) {
        all.push_back(static_cast<const mxmString*>(it.current())->str());
    }
    return all;
}
