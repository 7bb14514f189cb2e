/*
 * Keeps key/value pairs in a list and searches it linearly, so every lookup costs time in
 * proportion to the number of pairs. Storing goes through value(), which hands out a reference to
 * assign to; add() and the lookup share that path. The nested Iterator hides pairs with a NULL
 * value from count() and join(), while value() deletes those it meets.
 */
#include "modules/mobotix/mxpeg/mxmPerlStyleHash.h"

#include "modules/mobotix/mxpeg/mxmException.h"

#include <string>

bool mxmPerlStyleHash::KeyValuePairDecider::accepts(const mxmObject* item) const
{
    return dynamic_cast<const KeyValuePair*>(item) != nullptr;
}

mxmPerlStyleHash::Iterator::Iterator(mxmPerlStyleHash& hash) : it_(hash)
{
    skipAbsent();
}

void mxmPerlStyleHash::Iterator::next()
{
    it_.next();
    skipAbsent();
}

void mxmPerlStyleHash::Iterator::skipAbsent()
{
    // Absent pairs are only stepped over, never deleted, so iterating leaves the list as it was.
    while (it_.valid() && static_cast<KeyValuePair*>(it_.current())->value.isNull()) {
        it_.next();
    }
}

mxmPerlStyleHash::mxmPerlStyleHash(bool caseInsensitiveKeys)
    : mxmList(new KeyValuePairDecider), caseInsensitive_(caseInsensitiveKeys)
{
}

bool mxmPerlStyleHash::sameKey(const mxmString& a, const mxmString& b) const
{
    return caseInsensitive_ ? a.equalsIgnoringCase(b) : a.equals(b);
}

// The reference lives as long as its pair. A new pair holds NULL until assigned, and a later
// lookup that passes it deletes it, so assign before looking up another key.
mxmString& mxmPerlStyleHash::value(const mxmString& key)
{
    mxmList::Iterator it(*this);
    while (it.valid()) {
        auto* pair = static_cast<KeyValuePair*>(it.current());
        if (pair->value.isNull()) {
            // Removing already moves the iterator to the following pair; calling next() as well
            // would skip one.
            delete it.remove();
            continue;
        }
        if (sameKey(pair->key, key)) {
            return pair->value;
        }
        it.next();
    }
    auto* pair = new KeyValuePair(key, mxmString(static_cast<const char*>(nullptr)));
    // This must be append(), since add() calls value() and would recurse.
    append(pair);
    return pair->value;
}

void mxmPerlStyleHash::remove(const mxmString& key)
{
    mxmList::Iterator it(*this);
    while (it.valid()) {
        if (sameKey(static_cast<KeyValuePair*>(it.current())->key, key)) {
            delete it.remove();
            return;
        }
        it.next();
    }
}

void mxmPerlStyleHash::add(mxmObject* item)
{
    auto* pair = dynamic_cast<KeyValuePair*>(item);
    if (pair == nullptr) {
        delete item;
        mxm::terminalFailure(this, "type mismatch while adding.");
    }
    // Removing the old pair first makes a stored key move to the end: adding a=3 to a=1, b=2 gives
    // b=2, a=3.
    remove(pair->key);
    value(pair->key) = pair->value;
    delete pair;
}

int mxmPerlStyleHash::count() const
{
    int present = 0;
    for (Iterator it(const_cast<mxmPerlStyleHash&>(*this)); it.valid(); it.next()) {
        ++present;
    }
    return present;
}

mxmString mxmPerlStyleHash::join(const mxmString& pairSeparator, const mxmString& keyValueSeparator)
{
    std::string joined;
    bool firstPair = true;
    for (Iterator it(*this); it.valid(); it.next()) {
        if (!firstPair) {
            joined += pairSeparator.str();
        }
        firstPair = false;
        joined += it.pair().key.str() + keyValueSeparator.str() + it.pair().value.str();
    }
    return mxmString(joined);
}
