// A key/value hash kept as a list of pairs, in insertion order. A pair whose value is
// NULL counts as absent: it is skipped by iteration and counting and dropped when a
// lookup passes it.
#pragma once

#include "modules/mobotix/mxpeg/mxmList.h"
#include "modules/mobotix/mxpeg/mxmString.h"

class mxmPerlStyleHash : public mxmList {
public:
    class KeyValuePair : public mxmObject {
    public:
        KeyValuePair(const mxmString& pairKey, const mxmString& pairValue) : key(pairKey), value(pairValue) {}
        mxmString key;
        mxmString value;
    };

    class KeyValuePairDecider : public mxmDecider {
    public:
        bool accepts(const mxmObject* item) const override;
    };

    // Passes over the pairs that have a value.
    class Iterator {
    public:
        explicit Iterator(mxmPerlStyleHash& hash);
        bool valid() const { return it_.valid(); }
        void next();
        KeyValuePair& pair() const { return *static_cast<KeyValuePair*>(it_.current()); }

    private:
        void skipAbsent();
        mxmList::Iterator it_;
    };

    explicit mxmPerlStyleHash(bool caseInsensitiveKeys = false);

    // The value stored under the key, for reading and assigning; a missing key gets a
    // new pair with a NULL value at the end.
    mxmString& value(const mxmString& key);
    // Deletes the pair with that key.
    void remove(const mxmString& key);
    // Stores the pair's key and value and deletes the pair object; anything but a
    // KeyValuePair is a terminal failure ("type mismatch while adding.").
    void add(mxmObject* pair) override;
    // The pairs with a value.
    int count() const override;
    // key + keyValueSeparator + value for every pair with a value, joined by pairSeparator.
    mxmString join(const mxmString& pairSeparator, const mxmString& keyValueSeparator);

private:
    bool sameKey(const mxmString& a, const mxmString& b) const;

    bool caseInsensitive_;
};
